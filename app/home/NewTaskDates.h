#ifndef TAVIX_NEWTASKDATES_H
#define TAVIX_NEWTASKDATES_H

#include <QDateTime>

namespace Tavix {
class Todo;
}

// The dates a new task starts with, shared by the task lists' "New" and the new-task
// chooser. "Now" is read once, so a task made across midnight still spans one day.
namespace NewTaskDates {

enum Mode {
    NoDate,   // start and end at the no-date value
    Today,    // today 00:00 to 23:59
    Slot      // start and end at the given instant; the title shows the date only
};

// 1990-01-01 00:00 local time: the start and end of a task without dates.
QDateTime noDate();

// Whether the value is the no-date value of any zone it was made in.
bool isNoDate(const QDateTime& value);

// Sets the task's start, then its end, for the mode. now gives today's date; slot is
// used by Slot only.
void apply(Tavix::Todo* task, Mode mode, const QDateTime& now, const QDateTime& slot = QDateTime());

} // namespace NewTaskDates

#endif
