#ifndef TAVIX_RECURRENCERULE_H
#define TAVIX_RECURRENCERULE_H

#include <QDate>

namespace Tavix {

class Recurrence;

// The repeat rule of a recurrence, read once and stepped on calendar dates. Dates are
// wall dates of the sample's zone; the time of day never takes part, so stepping needs
// no zone rules at all.
//
// Every step yields a strictly later date, or an invalid one when the series ends (a
// rule that Recurrence::checkRepeats() refuses, a kind that does not repeat, or a date
// beyond the calendar's range).
class RecurrenceRule
{
public:
    explicit RecurrenceRule(const Recurrence& recurrence);

    // False for a rule that yields no dates at all.
    bool isValid() const { return m_kind != NoSteps; }

    // The first date of the series after the given one; invalid when there is none, also
    // beyond the last day of the year 9999.
    QDate next(const QDate& date) const;

    // A date of the series, given one of its dates: the latest one that is not after
    // target, found without stepping through the dates in between where the rule allows
    // it. Returns occurrence itself when it cannot skip (or target is not later).
    QDate skipTowards(const QDate& occurrence, const QDate& target) const;

private:
    enum Kind { NoSteps, EveryDays, EveryWeeks, MonthDays, MonthWeek, MonthLastWeek, MonthLastDay, EveryYears };

    bool isWeekdayFlagged(const QDate& date) const { return m_weekdays & (1u << date.dayOfWeek()); }
    // The first flagged weekday among the seven days from start on.
    QDate firstFlaggedFrom(const QDate& start) const;

    // The first date of a MonthWeek, MonthLastWeek or MonthLastDay series in the month of
    // the given day; invalid for the other kinds.
    QDate firstInMonth(const QDate& anyDay) const;

    QDate step(const QDate& date) const;
    QDate nextWeekly(const QDate& date) const;
    QDate nextMonthDay(const QDate& date) const;
    QDate nextMonthWeek(const QDate& date) const;
    QDate nextMonthLastWeek(const QDate& date) const;
    QDate nextMonthLastDay(const QDate& date) const;

    Kind m_kind = NoSteps;
    int m_every = 1;
    int m_week = 0;            // week of the month, 1 to 4, of a MonthWeek rule
    unsigned m_weekdays = 0;   // bit d set: weekday d (Monday 1) is flagged
    unsigned m_monthDays = 0;  // bit k set: day k (1 to 28) is flagged
};

} // namespace Tavix

#endif
