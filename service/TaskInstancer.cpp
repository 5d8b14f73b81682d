#include "TaskInstancer.h"

#include "AlarmChecker.h"
#include "Clock.h"
#include "FailureNotice.h"
#include "LocalService.h"
#include "Paths.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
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
    Tavix::PoolOwnerLock lock;
    if (!lock.tryLock(0)) {
        // A lock file that cannot be used is told by the lock itself.
        if (lock.heldByAnother())
            tInfo() << "The store is held by the main program; the recurrences are instanced a little later.";
        return false;
    }
    // The main program may have started just before the lock was taken.
    if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs))
        return true;
    // A file that keeps the store closed is told by the alarm checker, once: the pool would
    // say it again at each try.
    QString blocked;
    const bool openable = Tavix::StoreSideFiles::vet(Tavix::Paths::databaseFile(), &blocked);
    Tavix::Pool* pool = openable ? Tavix::Pool::instance() : nullptr;
    bool done = pool != nullptr;
    if (pool) {
        pool->connector->setVacuumOnClose(false);
        done = pool->start();
    }
    if (done) {
        pool->instanceNextTodo(nullptr);
        done = pool->synchronizeToDatabase();
    }
    if (done)
        Tavix::FailureNotice::ended(RecurrencesCause, QStringLiteral("The recurrences are instanced again."));
    else
        Tavix::FailureNotice::failed(RecurrencesCause, QString(),
                                     QStringLiteral("The recurrences could not be instanced; the service tries "
                                                    "again later."));
    // Freed before the lock is given up, so that its last write is in the file by then.
    delete pool;
    // The pool's heap is free now; the idle service gives it back to the system.
    malloc_trim(0);
    return done;
}
