#include "TaskSpan.h"

#include "Entity.h"
#include "Todo.h"

namespace {

// From a day's 00:00 to its 23:59 is a whole day.
const qint64 WholeDaySeconds = 24 * 3600 - 60;

QDateTime midnightOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// A task without dates ends at 1990-01-01 00:00 of the device's zone. Making a local time
// reads the zone rules (with TZ unset, the zone file): worked out again only when the
// device's zone changes.
QDateTime noDate()
{
    static QString zone;
    static QDateTime value;
    const QString now = Tavix::Entity::currentZoneText();
    if (!value.isValid() || now != zone) {
        value = QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime).toUTC();
        zone = now;
    }
    return value;
}

qint64 millisecondsOf(const QDateTime& value)
{
    return value.isValid() ? value.toMSecsSinceEpoch() : 0;
}

void setTimes(TaskSpan& span, const QDateTime& start, const QDateTime& end)
{
    span.start = start;
    span.end = end;
    span.startMs = millisecondsOf(start);
    span.endMs = millisecondsOf(end);
}

// The wall time of an instant at a zone's offset (a UTC-labelled value), its milliseconds
// and its day, worked out from the instant's milliseconds alone.
QDateTime wallTime(const QDateTime& instant, int offsetSeconds, qint64& ms, QDate& day)
{
    if (!instant.isValid()) {
        ms = 0;
        day = QDate();
        return QDateTime();
    }
    const qint64 msPerDay = 24 * 3600 * 1000;
    ms = instant.toMSecsSinceEpoch() + offsetSeconds * qint64(1000);
    const qint64 days = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    day = QDate::fromJulianDay(days + 2440588); // 1970-01-01
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

bool TaskSpan::inBand() const
{
    if (undated)
        return true;
    if (!start.isValid() || !end.isValid())
        return false;
    return (endMs - startMs) / 1000 >= WholeDaySeconds;
}

bool TaskSpan::hasPartOn(const QDate& day) const
{
    // Most tasks lie within one day: no instants need comparing.
    if (startDay == day && endDay == day)
        return true;
    if (start == end)
        return startDay == day;
    return start < midnightOf(day.addDays(1)) && end > midnightOf(day);
}

TaskSpan TaskSpan::partOn(const QDate& day) const
{
    if (startDay == day && endDay == day)
        return *this;
    TaskSpan part = *this;
    setTimes(part, qMax(start, midnightOf(day)), start == end ? end : qMin(end, midnightOf(day.addDays(1))));
    part.startDay = day;
    part.endDay = day;
    return part;
}

QVector<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list)
{
    QVector<TaskSpan> spans;
    if (!list)
        return spans;
    const QDateTime undatedEnd = noDate();
    spans.reserve(list->size());
    for (Tavix::Todo* todo : *list) {
        if (!todo)
            continue;
        TaskSpan span;
        span.todo = todo;
        const int offset = Tavix::Entity::zoneOffset(todo->time_zone);
        span.start = wallTime(todo->start_date, offset, span.startMs, span.startDay);
        span.end = wallTime(todo->end_date, offset, span.endMs, span.endDay);
        span.undated = todo->end_date == undatedEnd;
        spans.append(span);
    }
    return spans;
}
