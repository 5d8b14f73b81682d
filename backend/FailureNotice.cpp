#include "FailureNotice.h"

#include "Clock.h"
#include "TavixLog.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QThread>

namespace Tavix {

namespace {

struct Cause {
    qint64 loggedMs = 0;
    int heldBack = 0;
    bool shown = false; // whether its start was told on screen
};

struct State {
    QMutex mutex;
    FailureNotice::Teller teller;
    QMap<QString, Cause> failing;
};

State& state()
{
    static State instance;
    return instance;
}

void tell(const FailureNotice::Teller& teller, const QString& text)
{
    if (!teller || text.isEmpty())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        teller(text);
    else
        QMetaObject::invokeMethod(application, [teller, text] { teller(text); }, Qt::QueuedConnection);
}

} // namespace

void FailureNotice::setTeller(const Teller& teller)
{
    QMutexLocker locker(&state().mutex);
    state().teller = teller;
}

void FailureNotice::failed(const QString& cause, const QString& told, const QString& logged)
{
    const qint64 now = Clock::currentDateTimeUtc().toMSecsSinceEpoch();
    QMutexLocker locker(&state().mutex);
    const auto found = state().failing.find(cause);
    if (found == state().failing.end()) {
        state().failing.insert(cause, Cause{now, 0, !told.isEmpty()});
        const Teller teller = state().teller;
        locker.unlock();
        tError().noquote() << logged;
        tell(teller, told);
        return;
    }
    // A clock set back counts as time gone by, so that it cannot silence the line for long.
    if (now >= found->loggedMs && now - found->loggedMs < qint64(LogIntervalSecs) * 1000) {
        ++found->heldBack;
        return;
    }
    const int heldBack = found->heldBack;
    found->loggedMs = now;
    found->heldBack = 0;
    locker.unlock();
    tError().noquote() << QStringLiteral("%1 (still; %2 more times since it was last logged)").arg(logged).arg(heldBack);
}

void FailureNotice::ended(const QString& cause, const QString& told)
{
    QMutexLocker locker(&state().mutex);
    const auto found = state().failing.find(cause);
    if (found == state().failing.end())
        return;
    const bool shown = found->shown;
    state().failing.erase(found);
    const Teller teller = state().teller;
    locker.unlock();
    if (!told.isEmpty())
        tInfo().noquote() << told;
    if (shown)
        tell(teller, told);
}

bool FailureNotice::isFailing(const QString& cause)
{
    QMutexLocker locker(&state().mutex);
    return state().failing.contains(cause);
}

} // namespace Tavix
