#include "TaskSpan.h"

#include "Entity.h"
#include "Todo.h"

#include <QRegularExpression>

QList<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list, bool checkTitles)
{
    QList<TaskSpan> spans;
    if (!list)
        return spans;
    static const QRegularExpression timeOfDay(QStringLiteral(" [0-9]{1,2}:[0-9]{2}"));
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
        if (checkTitles && span.start.date() == span.end.date()) {
            span.title = todo->readableFormatString();
            span.titleNamesTime = timeOfDay.match(span.title).hasMatch();
        }
        spans.append(span);
    }
    return spans;
}
