#include "TaskInstancer.h"

#include "AlarmChecker.h"
#include "Clock.h"
#include "FailureNotice.h"
#include "LocalService.h"
#include "Paths.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "ProcessLock.h"
#include "SqliteConnector.h"
#include "StoreSideFiles.h"
#include "TavixLog.h"

#include <QTimer>

#include <malloc.h>

const QByteArray TaskInstancer::Command = QByteArrayLiteral("START_TASK_INSTANCING\r\n");

namespace {

const int SendTimeoutMs = 2000;
// The failure of instancing, whatever keeps the store from it.
const QString RecurrencesCause = QStringLiteral("recurrences");
const char* const HeldByMainProgram = "The store is held by the main program; the recurrences are instanced a little later.";

} // namespace

TaskInstancer::TaskInstancer(QObject* parent)
    : QObject(parent)
    , timer(new QTimer(this))
    , retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(RetryDelayMs);
    connect(retry, &QTimer::timeout, this, &TaskInstancer::instanceTasks);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &TaskInstancer::dayCheck);
    instanceTasks();
    armForMidnight();
}

TaskInstancer::~TaskInstancer() = default;

int TaskInstancer::sleepMs() const
{
    return timer->isActive() ? timer->remainingTime() : -1;
}

void TaskInstancer::dayCheck()
{
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    // A clock set back by a day or more also makes a run. A run still to be retried
    // comes with the retry.
    if (!retry->isActive()
        && (!lastRun.isValid() || lastRun.toLocalTime().date() != now.toLocalTime().date()
            || qAbs(lastRun.secsTo(now)) >= RunIntervalSecs))
        instanceTasks();
    armForMidnight();
}

void TaskInstancer::armForMidnight()
{
    const QDateTime now = Tavix::Clock::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A little past it, so that the date has changed when the timer comes; never a short
    // round of timers, whatever the zone makes of midnight.
    const qint64 wait = midnight.isValid() ? now.msecsTo(midnight) + 5 : MaxSleepMs;
    timer->start(int(qBound<qint64>(1000, wait, MaxSleepMs)));
}

void TaskInstancer::instanceTasks()
{
    const QDateTime startedAt = Tavix::Clock::currentDateTimeUtc();
    if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs) || instanceInOwnPool()) {
        retry->stop();
        lastRun = startedAt;
        emit instanced();
        return;
    }
    retry->start();
}

bool TaskInstancer::instanceInOwnPool()
{
    // Held from the load's end until the pool is gone, so that its last write is in the
    // file before a main program may load it.
    Tavix::PoolOwnerLock lock;
    const Tavix::ProcessLock::State owner = Tavix::ProcessLock::probe(Tavix::Paths::poolOwnerLockFile());
    if (owner != Tavix::ProcessLock::State::Free) {
        if (owner == Tavix::ProcessLock::State::Held)
            tInfo() << HeldByMainProgram;
        else
            lock.tryLock(0); // tells, once, what keeps the lock file from use
        return false;
    }
    // A file that keeps the store closed is told by the alarm checker, once: the pool would
    // say it again at each try.
    QString blocked;
    const bool openable = Tavix::StoreSideFiles::vet(Tavix::Paths::databaseFile(), &blocked);
    Tavix::Pool* pool = openable ? Tavix::Pool::instance() : nullptr;
    // The store is read and instanced without the lock: a main program starting meanwhile
    // takes it and loads the store beside this read instead of waiting for the whole run.
    // The result is written only under the lock, and only over the very store it came
    // from; anything else leaves the run to whoever holds the store now, or to the retry.
    const qint64 readVersion = pool ? pool->connector->changesByOthers() : -1;
    if (pool)
        tInfo() << "The service reads the store to instance the recurrences.";
    bool done = pool && pool->start();
    bool deferred = false;
    if (done) {
        // The main program owns the file's upkeep: the service never compacts it.
        pool->connector->setVacuumOnClose(false);
        pool->instanceNextTodo(nullptr);
        if (!lock.tryLock(0)) {
            if (lock.heldByAnother())
                tInfo() << HeldByMainProgram;
            deferred = true;
        } else if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs)) {
            // A main program runs beside the lock (it could not take its file): it instances.
            pool->unsynchronized->clear();
        } else if (readVersion < 0 || pool->connector->changesByOthers() != readVersion) {
            tInfo() << "The store changed while the service read it; the recurrences are instanced a little later.";
            deferred = true;
        } else {
            done = pool->synchronizeToDatabase();
        }
        if (deferred) {
            // Nothing of a run read from a store that is no longer the same reaches the file.
            pool->unsynchronized->clear();
            done = false;
        }
    }
    if (done)
        Tavix::FailureNotice::ended(RecurrencesCause, QStringLiteral("The recurrences are instanced again."));
    else if (!deferred)
        Tavix::FailureNotice::failed(RecurrencesCause, QString(),
                                     QStringLiteral("The recurrences could not be instanced; the service tries "
                                                    "again later."));
    delete pool;
    // The pool's heap is free now; the idle service gives it back to the system.
    malloc_trim(0);
    return done;
}
