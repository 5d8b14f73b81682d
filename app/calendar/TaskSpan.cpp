#include "TaskSpan.h"

#include "Entity.h"
#include "Todo.h"

#include <cstring>

namespace {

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

// Dates held in the same bytes (one value held inline, or one shared value) are the same
// date: telling so costs no conversion.
bool sameDate(const QDateTime& a, const QDateTime& b)
{
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QDateTime)) == 0;
}

} // namespace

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

QVector<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list, qint64* onlyDay)
{
    QVector<TaskSpan> spans;
    if (onlyDay)
        *onlyDay = NoTime;
    if (!list)
        return spans;
    const qint64 undatedEnd = noDate().toMSecsSinceEpoch();
    // Written in place: a crowded hour's tens of thousands of spans cost no append each.
    spans.resize(list->size());
    TaskSpan* out = spans.data();
    // Most tasks of a list share a zone: its offset is read again only where it changes.
    QString zone;
    int offset = 0;
    bool zoneRead = false;
    const TaskSpan* previous = nullptr;
    // Whether every span so far is a block of less than a whole day with its start before
    // its end, and the earliest start and latest end among them.
    bool blocks = true;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = NoTime;
    // A large list does not fit the cache: each task's dates are fetched a little ahead.
    constexpr int ahead = 32;
    const int count = list->size();
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count && list->at(i + ahead))
            __builtin_prefetch(&list->at(i + ahead)->start_date, 0, 3);
        Tavix::Todo* todo = list->at(i);
        if (!todo)
            continue;
        // Zones read from the store share their text: most look-ups end at the pointer.
        if (!zoneRead || (todo->time_zone.constData() != zone.constData() && todo->time_zone != zone)) {
            zone = todo->time_zone;
            offset = Tavix::Entity::zoneOffset(zone);
            zoneRead = true;
            previous = nullptr;
        }
        // The tasks of a crowded hour share their dates: a task whose dates are those of
        // the task before, bit for bit, in the same zone, takes its times unconverted.
        if (previous && sameDate(todo->start_date, previous->todo->start_date)
            && sameDate(todo->end_date, previous->todo->end_date)) {
            *out = *previous;
            out->todo = todo;
            previous = out++;
            continue;
        }
        out->todo = todo;
        qint64 endInstant = 0;
        out->startMs = wallTime(todo->start_date, offset);
        out->endMs = wallTime(todo->end_date, offset, &endInstant);
        out->undated = out->endMs != TaskSpan::NoTime && endInstant == undatedEnd;
        blocks = blocks && out->startMs != NoTime && !out->undated && out->endMs >= out->startMs
            && out->endMs - out->startMs < WholeDaySeconds * 1000;
        first = qMin(first, out->startMs);
        last = qMax(last, out->endMs);
        previous = out++;
    }
    spans.resize(int(out - spans.constData()));
    if (onlyDay && blocks && !spans.isEmpty() && julianDayOf(first) == julianDayOf(last))
        *onlyDay = julianDayOf(first);
    return spans;
}

QTime TaskSpan::startTimeOfDay() const
{
    if (startMs == NoTime)
        return QTime(0, 0);
    return QTime::fromMSecsSinceStartOfDay(int(((startMs % MsPerDay) + MsPerDay) % MsPerDay));
}
