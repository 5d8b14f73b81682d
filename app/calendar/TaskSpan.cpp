#include "TaskSpan.h"

#include "Entity.h"
#include "Todo.h"

namespace {

// From a day's 00:00 to its 23:59 is a whole day.
const qint64 WholeDaySeconds = 24 * 3600 - 60;

const qint64 MsPerDay = 24 * 3600 * 1000;
// The Julian day of 1970-01-01.
const qint64 EpochJulianDay = 2440588;

qint64 midnightOf(const QDate& day)
{
    return (day.toJulianDay() - EpochJulianDay) * MsPerDay;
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

// The wall time of an instant at a zone's offset, in milliseconds (and the instant
// itself, in milliseconds).
qint64 wallTime(const QDateTime& instant, int offsetSeconds, qint64* instantMs = nullptr)
{
    if (!instant.isValid())
        return TaskSpan::NoTime;
    const qint64 at = instant.toMSecsSinceEpoch();
    if (instantMs)
        *instantMs = at;
    return at + offsetSeconds * qint64(1000);
}

} // namespace

bool TaskSpan::inBand() const
{
    if (undated)
        return true;
    if (startMs == NoTime || endMs == NoTime)
        return false;
    return (endMs - startMs) / 1000 >= WholeDaySeconds;
}

bool TaskSpan::hasPartOn(const QDate& day) const
{
    // Most tasks lie within one day: no instants need comparing.
    const QDate start = startDay();
    if (start == day && endDay() == day)
        return true;
    if (startMs == endMs)
        return start == day;
    return startMs < midnightOf(day.addDays(1)) && endMs > midnightOf(day);
}

TaskSpan TaskSpan::partOn(const QDate& day) const
{
    if (startDay() == day && endDay() == day)
        return *this;
    // A part cut at the next midnight ends on the next day.
    TaskSpan part = *this;
    part.startMs = qMax(startMs, midnightOf(day));
    part.endMs = startMs == endMs ? endMs : qMin(endMs, midnightOf(day.addDays(1)));
    return part;
}

QVector<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list)
{
    QVector<TaskSpan> spans;
    if (!list)
        return spans;
    const qint64 undatedEnd = noDate().toMSecsSinceEpoch();
    spans.reserve(list->size());
    // Most tasks of a list share a zone: its offset is read again only where it changes.
    QString zone;
    int offset = 0;
    bool zoneRead = false;
    for (Tavix::Todo* todo : *list) {
        if (!todo)
            continue;
        TaskSpan span;
        span.todo = todo;
        // Zones read from the store share their text: most look-ups end at the pointer.
        if (!zoneRead || (todo->time_zone.constData() != zone.constData() && todo->time_zone != zone)) {
            zone = todo->time_zone;
            offset = Tavix::Entity::zoneOffset(zone);
            zoneRead = true;
        }
        qint64 endInstant = 0;
        span.startMs = wallTime(todo->start_date, offset);
        span.endMs = wallTime(todo->end_date, offset, &endInstant);
        span.undated = span.endMs != TaskSpan::NoTime && endInstant == undatedEnd;
        spans.append(span);
    }
    return spans;
}

QTime TaskSpan::startTimeOfDay() const
{
    if (startMs == NoTime)
        return QTime(0, 0);
    return QTime::fromMSecsSinceStartOfDay(int(((startMs % MsPerDay) + MsPerDay) % MsPerDay));
}
