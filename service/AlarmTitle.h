#ifndef TAVIX_ALARMTITLE_H
#define TAVIX_ALARMTITLE_H

#include <QString>

namespace Tavix {
class Todo;
} // namespace Tavix

// The text on the alarm window's banner, worked out by whoever knows the task: its title
// with its date as it reads at ringing time, as the lists show it, or the stored note for a
// task without one, fitted to the banner.
class AlarmTitle
{
public:
    static constexpr int LongestNote = 200;

    static QString of(const Tavix::Todo* todo);
    // "%NEW TASK%" reads "New Task"; a note longer than LongestNote keeps its first
    // LongestNote - 3 characters and "...". A fitted text stays as it is.
    static QString fitted(const QString& note);
};

#endif
