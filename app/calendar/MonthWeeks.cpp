/*
 * Walks the month day by day and keeps the 1st and each later day that starts its own week; an
 * invalid date gives an empty list.
 */
#include "MonthWeeks.h"

#include "WeekStart.h"

QList<QDateTime> MonthWeeks::of(const QDateTime& anyDayOfMonth, bool weekStartsOnMonday)
{
    QList<QDateTime> weeks;
    const QDate date = anyDayOfMonth.date();
    if (!date.isValid())
        return weeks;
    // From the 17th this steps 1 - 17 = -16 days.
    const QDateTime first = anyDayOfMonth.addDays(1 - date.day());
    for (int k = 0; k < date.daysInMonth(); ++k) {
        const QDateTime day = first.addDays(k);
        if (k == 0 || Tavix::WeekStart::firstDayOfWeek(day.date(), weekStartsOnMonday) == day.date())
            weeks.append(day);
    }
    return weeks;
}
