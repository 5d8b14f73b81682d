#ifndef TAVIX_LOCALDAY_H
#define TAVIX_LOCALDAY_H

#include <QDate>
#include <QDateTime>

// One calendar day of the local time zone as an interval of UTC instants, so that stored
// UTC dates can be tested against it without a local-time conversion per date.
class LocalDay
{
public:
    explicit LocalDay(const QDate& date);

    // The first instant of the local day, in UTC. When local midnight does not exist
    // (a daylight-saving gap), the day starts at its first existing minute.
    static QDateTime startOf(const QDate& date);

    QDate date() const { return m_date; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; } // the next day's start, excluded

    // Whether the instant (any time spec) falls on this day.
    bool contains(const QDateTime& instant) const;

private:
    QDate m_date;
    QDateTime m_start;
    QDateTime m_end;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
};

#endif
