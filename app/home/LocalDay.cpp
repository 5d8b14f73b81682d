#include "LocalDay.h"

namespace {

const int MinutesPerDay = 24 * 60;

} // namespace

LocalDay::LocalDay(const QDate& date)
    : m_date(date)
    , m_start(startOf(date))
    , m_end(startOf(date.addDays(1)))
    , m_startMs(m_start.toMSecsSinceEpoch())
    , m_endMs(m_end.toMSecsSinceEpoch())
{
}

QDateTime LocalDay::startOf(const QDate& date)
{
    // A local time inside a daylight-saving gap is invalid; gaps are at most a few hours,
    // so the first valid minute of the day is found quickly.
    for (int minute = 0; minute < MinutesPerDay; ++minute) {
        const QDateTime local(date, QTime(minute / 60, minute % 60), Qt::LocalTime);
        if (local.isValid())
            return local.toUTC();
    }
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

bool LocalDay::contains(const QDateTime& instant) const
{
    if (!instant.isValid())
        return false;
    const qint64 ms = instant.toMSecsSinceEpoch();
    return ms >= m_startMs && ms < m_endMs;
}
