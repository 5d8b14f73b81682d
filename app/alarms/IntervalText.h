#ifndef TAVIX_INTERVALTEXT_H
#define TAVIX_INTERVALTEXT_H

#include <QString>

class QDateTime;

namespace Tavix {
class Todo;
}

namespace IntervalText {

// "1 minute", "5 minutes", "2 hours", "1 day", "2 weeks": the whole count of the largest
// unit that fits, the remainder dropped.
QString text(int seconds);

// A stored UTC instant as the wall time of the task's zone, in the form
// "Sun Mar 27 02:30:00 2011". Works on the fixed offset of the zone, so a wall time that
// the device's own zone skips is shown as it is.
QString wallTimeText(const Tavix::Todo* task, const QDateTime& utc);

} // namespace IntervalText

#endif
