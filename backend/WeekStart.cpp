/*
 * Finds the day a week starts on by stepping back from a date within it.
 */
#include "WeekStart.h"

namespace Tavix {

QDate WeekStart::firstDayOfWeek(const QDate& date, bool weekStartsOnMonday)
{
    if (!date.isValid())
        return date;
    // Qt numbers Monday 1 to Sunday 7, so a Sunday goes back 6 days or 0.
    const int back = weekStartsOnMonday ? date.dayOfWeek() - 1 : date.dayOfWeek() % 7;
    return date.addDays(-back);
}

} // namespace Tavix
