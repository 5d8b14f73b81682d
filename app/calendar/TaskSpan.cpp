#include "TaskSpan.h"

#include "Entity.h"
#include "TitleMemo.h"
#include "Todo.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool TaskSpan::namesTimeOfDay(const QString& title)
{
    const int n = title.size();
    for (int i = title.indexOf(QLatin1Char(' ')); i >= 0 && i + 4 < n; i = title.indexOf(QLatin1Char(' '), i + 1)) {
        int k = i + 1;
        while (k < n && k - i <= 2 && isDigit(title.at(k)))
            ++k;
        if (k > i + 1 && k + 2 < n && title.at(k) == QLatin1Char(':') && isDigit(title.at(k + 1))
            && isDigit(title.at(k + 2)))
            return true;
    }
    return false;
}

QVector<TaskSpan> TaskSpan::of(const QList<Tavix::Todo*>* list, bool checkTitles)
{
    QVector<TaskSpan> spans;
    if (!list)
        return spans;
    // A task without dates ends at 1990-01-01 00:00 of the device's zone.
    const QDateTime noDate = QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime).toUTC();
    spans.reserve(list->size());
    TitleMemo titles;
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
        if (checkTitles && span.startDay == span.endDay) {
            span.title = titles.titleOf(todo);
            span.titleNamesTime = namesTimeOfDay(span.title);
        }
        spans.append(span);
    }
    return spans;
}
