#ifndef TAVIX_MONTHWEEKS_H
#define TAVIX_MONTHWEEKS_H

#include <QDateTime>
#include <QList>

// The weeks that have at least one day in a month: one for the 1st and one for each first
// day of a week (by the week-start setting) later in the month. Each is given by that
// day, with the time of day of the date-time asked for.
class MonthWeeks
{
public:
    static QList<QDateTime> of(const QDateTime& anyDayOfMonth, bool weekStartsOnMonday);
};

#endif
