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

} // namespace

bool TaskSpan::inBand() const
{
    return undated || start.secsTo(end) >= WholeDaySeconds;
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
    part.start = qMax(start, midnightOf(day));
    part.end = start == end ? end : qMin(end, midnightOf(day.addDays(1)));
    part.startDay = day;
    part.endDay = day;
    return part;
}

QVector<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list)
{
    QVector<TaskSpan> spans;
    if (!list)
        return spans;
    // A task without dates ends at 1990-01-01 00:00 of the device's zone.
    const QDateTime noDate = QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime).toUTC();
    spans.reserve(list->size());
    for (Tavix::Todo* todo : *list) {
        if (!todo)
            continue;
        TaskSpan span;
        span.todo = todo;
        const int offset = Tavix::Entity::zoneOffset(todo->time_zone);
        span.start = todo->start_date.toUTC().addSecs(offset);
        span.end = todo->end_date.toUTC().addSecs(offset);
        span.undated = todo->end_date == noDate;
        span.startDay = span.start.date();
        span.endDay = span.end.date();
        spans.append(span);
    }
    return spans;
}
