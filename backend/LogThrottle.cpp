#include "LogThrottle.h"

#include "Clock.h"

namespace Tavix {

LogThrottle::LogThrottle(int intervalSeconds)
    : m_intervalMs(qint64(intervalSeconds) * 1000)
{
}

bool LogThrottle::pass()
{
    const qint64 now = Clock::currentDateTimeUtc().toMSecsSinceEpoch();
    // A clock set back counts as time gone by, so that it cannot silence the line for long.
    if (m_written && now >= m_lastMs && now - m_lastMs < m_intervalMs) {
        ++m_held;
        return false;
    }
    m_written = true;
    m_lastMs = now;
    m_heldBefore = m_held;
    m_held = 0;
    return true;
}

int LogThrottle::heldBack() const
{
    return m_heldBefore;
}

} // namespace Tavix
