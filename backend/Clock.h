#ifndef TAVIX_CLOCK_H
#define TAVIX_CLOCK_H

#include <QDateTime>
#include <QProcessEnvironment>

#include <functional>

namespace Tavix {

// The one source of "now" for behaviour that tests must pin. A process started with
// TAVIX_CLOCK_START (ISO 8601, local time without a zone) begins at that instant and runs
// on from there; setFixed() stops the clock.
class Clock
{
public:
    static QDateTime currentDateTimeUtc();
    static QDateTime currentDateTime(); // local time
    static QDate currentDate();         // local date

    // Fixes the clock at the given instant (any time spec); an invalid value frees it.
    static void setFixed(const QDateTime& now);
    static bool isFixed();
    // Moves the running clock: from now on it runs from the given instant, as in a process
    // started with TAVIX_CLOCK_START set to it. An invalid value gives the real clock back.
    static void runFrom(const QDateTime& instant);

    // The environment of a program this process starts: its clock runs on from this
    // process's now (TAVIX_CLOCK_START) when this process's clock is not the system's.
    static QProcessEnvironment childEnvironment();

    // Whoever sleeps until an instant hears of every move of the clock through setFixed()
    // or runFrom(), on the mover's thread; the id removes the listener again.
    static int addMoveListener(std::function<void()> listener);
    static void removeMoveListener(int id);

    // While one lives on a thread, that thread's now stands at the instant the outermost
    // was made: the many records a batch makes at once (a series' occurrences) share one
    // time, and the clock, slow to read on some machines, is read once for them.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    static void tellMoved();
};

} // namespace Tavix

#endif
