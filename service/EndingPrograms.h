#ifndef TAVIX_ENDINGPROGRAMS_H
#define TAVIX_ENDINGPROGRAMS_H

#include <functional>

class QObject;
class QProcess;

// Helper programs let go of: their input is closed so that they end by themselves, and one
// that takes longer than its grace is killed. Nobody waits for them, but whoever wants to
// know can be told once they all have ended.
class EndingPrograms
{
public:
    // Takes the process over (it is deleted once it has ended).
    static void letGo(QProcess* process, int graceMs);
    // Calls done once every program let go has ended, at once when none is still ending
    // (unless context is gone by then).
    static void whenAllEnded(QObject* context, const std::function<void()>& done);
};

#endif
