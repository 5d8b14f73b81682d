#ifndef TAVIX_CALENDARMODE_H
#define TAVIX_CALENDARMODE_H

// What the calendar shows: one day with its hours, seven day columns with their hours,
// or the weeks of one month. The calendar starts in MonthMode.
enum CalendarMode {
    DayMode = 0,
    WeekMode = 1,
    MonthMode = 2
};

#endif
