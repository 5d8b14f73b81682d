#include "NewTaskDates.h"

#include "LocalDay.h"
#include "Todo.h"

namespace {

const QDate NoDateDay(1990, 1, 1);

} // namespace

namespace NewTaskDates {

QDateTime noDate()
{
    return QDateTime(NoDateDay, QTime(0, 0), Qt::LocalTime);
}

bool isNoDate(const QDateTime& value)
{
    // Stored in UTC, the value moves with the zone the task was made in; every zone lies
    // within 14 hours of UTC, so a value this close to the day is the no-date value.
    const qint64 distance = qAbs(value.toMSecsSinceEpoch()
                                 - QDateTime(NoDateDay, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    return value.isValid() && distance <= qint64(14) * 3600 * 1000;
}

void apply(Tavix::Todo* task, Mode mode, const QDateTime& now, const QDateTime& slot)
{
    switch (mode) {
    case Today: {
        const QDate today = now.toLocalTime().date();
        const QDateTime start = LocalDay::startOf(today);
        task->setStartDate(start);
        task->setEndDate(QDateTime(today, QTime(23, 59), Qt::LocalTime));
        break;
    }
    case Slot:
        task->format_string = QStringLiteral("%-1%");
        task->modified();
        task->setStartDate(slot);
        task->setEndDate(slot);
        break;
    case NoDate:
        task->setStartDate(noDate());
        task->setEndDate(noDate());
        break;
    }
}

} // namespace NewTaskDates
