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
static_assert(sizeof(QDateTime) == sizeof(quintptr), "a date is compared as one word");
quintptr bitsOf(const QDateTime& value)
{
    quintptr bits;
    std::memcpy(&bits, static_cast<const void*>(&value), sizeof(bits));
    return bits;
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
    if (!list || list->isEmpty())
        return spans;
    const qint64 undatedEnd = noDate().toMSecsSinceEpoch();
    // Written in place: a crowded hour's tens of thousands of spans cost no append each.
    const int count = list->size();
    spans.resize(count);
    TaskSpan* out = spans.data();
    // A list of pointers holds them side by side: walked as an array.
    Tavix::Todo* const* todos = &list->at(0);
    // Most tasks of a list share a zone: its offset is read again only where it changes.
    QString zone;
    int offset = 0;
    bool zoneRead = false;
    // The span worked out last, and the bytes of the dates and the zone's text it was
    // worked out from: the tasks of a crowded hour share their dates, and a task whose
    // dates and zone are those bytes again takes its times unconverted.
    const TaskSpan* previous = nullptr;
    quintptr previousStart = 0;
    quintptr previousEnd = 0;
    const QChar* previousZone = nullptr;
    // Whether every span so far is a block of less than a whole day with its start before
    // its end, and the earliest start and latest end among them.
    bool blocks = true;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = NoTime;
    // A large list does not fit the cache: each task's dates are fetched a little ahead.
    constexpr int ahead = 32;
    const int prefetched = count - ahead;
    int i = 0;
    while (i < count) {
        if (previous) {
            // The run of tasks at the dates and zone of the span before: each is that span
            // with its own task.
            const TaskSpan same = *previous;
            for (; i < count; ++i) {
                if (i < prefetched && todos[i + ahead])
                    __builtin_prefetch(&todos[i + ahead]->start_date, 0, 3);
                Tavix::Todo* todo = todos[i];
                if (!todo)
                    continue;
                if (todo->time_zone.constData() != previousZone || bitsOf(todo->start_date) != previousStart
                    || bitsOf(todo->end_date) != previousEnd)
                    break;
                *out = same;
                out->todo = todo;
                ++out;
            }
            if (i == count)
                break;
        }
        if (i < prefetched && todos[i + ahead])
            __builtin_prefetch(&todos[i + ahead]->start_date, 0, 3);
        Tavix::Todo* todo = todos[i++];
        if (!todo)
            continue;
        // Zones read from the store share their text: most look-ups end at the pointer.
        if (!zoneRead || (todo->time_zone.constData() != zone.constData() && todo->time_zone != zone)) {
            zone = todo->time_zone;
            offset = Tavix::Entity::zoneOffset(zone);
            zoneRead = true;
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
        previousStart = bitsOf(todo->start_date);
        previousEnd = bitsOf(todo->end_date);
        previousZone = todo->time_zone.constData();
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
