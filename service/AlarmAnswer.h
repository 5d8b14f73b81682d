#ifndef TAVIX_ALARMANSWER_H
#define TAVIX_ALARMANSWER_H

#include <QByteArray>

namespace Tavix {
class Alarm;
class Todo;
} // namespace Tavix

class ServiceSettings;

// What an answer to a ringing alarm changes in memory, in one place for the alarm window
// and the service that hears its answer: Done ends the alarm and the task, Disable ends the
// alarm, Later moves it on by its own snooze interval or, for an alarm without one, by the
// given default; Later without any interval disables it. The snooze counts from the alarm's
// own time, but never from before the answer (in whole seconds, as the main program hears
// of it): one tap silences a late alarm for a whole interval too.
class AlarmAnswer
{
public:
    enum Kind { Done, Disable, Later };

    // Changes the task and the alarm, and says what was done (Later may disable).
    static Kind apply(Kind kind, Tavix::Todo* todo, Tavix::Alarm* alarm, int defaultSnoozeSecs);
    // The shortest of the alarm settings' intervals (seconds, 0 for none).
    static int defaultSnoozeSecs(ServiceSettings* settings);

    // The answer's word on a line ("done", "disable", "later"), and back.
    static QByteArray word(Kind kind);
    static bool fromWord(const QByteArray& word, Kind* kind);
};

#endif
