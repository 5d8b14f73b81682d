#ifndef TAVIX_WEEKSTART_H
#define TAVIX_WEEKSTART_H

#include <QDate>

namespace Tavix {

// Where a week begins, shared by every screen that groups days into weeks. A week starts
// on Monday or, by the user's setting, on Sunday; either way a date belongs to the week
// that starts on or before it.
class WeekStart
{
public:
    // The first day of the week that holds date: date - (dayOfWeek - 1) for weeks from
    // Monday, date - (dayOfWeek mod 7) for weeks from Sunday. An invalid date stays invalid.
    static QDate firstDayOfWeek(const QDate& date, bool weekStartsOnMonday);
};

} // namespace Tavix

#endif
