#ifndef TAVIX_LOGTHROTTLE_H
#define TAVIX_LOGTHROTTLE_H

#include <QtGlobal>

namespace Tavix {

// Lets a repeated log line through at most once per interval, so that a flood of the
// same event (a client that connects and says nothing, again and again) costs one line
// and a count instead of thousands of lines. Time comes from Tavix::Clock.
class LogThrottle
{
public:
    explicit LogThrottle(int intervalSeconds);

    // Whether the line of an event that happens now may be written. When it may,
    // heldBack() tells how many lines were held back since the last one written.
    bool pass();
    int heldBack() const;

private:
    const qint64 m_intervalMs;
    qint64 m_lastMs = 0;
    bool m_written = false;
    int m_held = 0;
    int m_heldBefore = 0;
};

} // namespace Tavix

#endif
