/*
 * Keeps a process-wide map of the causes that are failing now, guarded by one mutex. failed()
 * enters a cause and ended() takes it out; both copy what they need under the lock, then log and
 * call the teller without it. Presence in the map is what isFailing() reports, so a failed() after
 * an ended() is a new start with a new throttle.
 */
#include "FailureNotice.h"

#include "LogThrottle.h"
#include "TavixLog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <map>

namespace Tavix {

namespace {

struct Cause {
    explicit Cause(bool shown)
        : log(FailureNotice::LogIntervalSecs)
        , shown(shown)
    {
    }
    LogThrottle log;
    bool shown; // whether its start was told on screen
};

struct State {
    QMutex mutex;
    FailureNotice::CauseTeller teller;
    std::map<QString, Cause> failing;
};

State& state()
{
    static State instance;
    return instance;
}

void tell(const FailureNotice::CauseTeller& teller, const QString& cause, const QString& text)
{
    if (!teller || text.isEmpty())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no thread to hand over to, so the teller runs on the
    // caller's. The queued call holds copies, because the caller's strings may be gone when it
    // runs.
    if (!application || QThread::currentThread() == application->thread())
        teller(cause, text);
    else
        QMetaObject::invokeMethod(application, [teller, cause, text] { teller(cause, text); }, Qt::QueuedConnection);
}

} // namespace

void FailureNotice::setTeller(const Teller& teller)
{
    // An empty teller must stay empty: wrapped in the lambda it would pass the test in tell() and
    // throw when called.
    setCauseTeller(teller ? CauseTeller([teller](const QString&, const QString& text) { teller(text); })
                          : CauseTeller());
}

void FailureNotice::setCauseTeller(const CauseTeller& teller)
{
    QMutexLocker locker(&state().mutex);
    state().teller = teller;
}

void FailureNotice::failed(const QString& cause, const QString& told, const QString& logged)
{
    QMutexLocker locker(&state().mutex);
    // An entry already there is left as it is, so shown keeps its value from the start: a failure
    // that began with an empty told stays unshown even if a repeat brings a text.
    const auto [found, started] = state().failing.try_emplace(cause, !told.isEmpty());
    if (!found->second.log.pass())
        return;
    const int heldBack = found->second.log.heldBack();
    const CauseTeller teller = state().teller;
    // The teller may run right here and call back into this class, which would deadlock on the
    // mutex if it were still held.
    locker.unlock();
    if (started) {
        tError().noquote() << logged;
        tell(teller, cause, told);
    } else {
        tError().noquote() << QStringLiteral("%1 (still; %2 more times since it was last logged)").arg(logged).arg(heldBack);
    }
}

void FailureNotice::ended(const QString& cause, const QString& told)
{
    QMutexLocker locker(&state().mutex);
    const auto found = state().failing.find(cause);
    if (found == state().failing.end())
        return;
    // Read before erase(), which destroys the entry.
    const bool shown = found->second.shown;
    state().failing.erase(found);
    const CauseTeller teller = state().teller;
    locker.unlock();
    if (!told.isEmpty())
        tInfo().noquote() << told;
    if (shown)
        tell(teller, cause, told);
}

bool FailureNotice::isFailing(const QString& cause)
{
    QMutexLocker locker(&state().mutex);
    return state().failing.count(cause) > 0;
}

} // namespace Tavix
