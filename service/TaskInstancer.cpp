#include "TaskInstancer.h"

#include "AlarmChecker.h"
#include "Clock.h"
#include "LocalService.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "SqliteConnector.h"
#include "TavixLog.h"

#include <QTimer>

const QByteArray TaskInstancer::Command = QByteArrayLiteral("START_TASK_INSTANCING\r\n");

namespace {

const int SendTimeoutMs = 2000;

} // namespace

TaskInstancer::TaskInstancer(QObject* parent)
    : QObject(parent)
    , timer(new QTimer(this))
    , retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(RetryDelayMs);
    connect(retry, &QTimer::timeout, this, &TaskInstancer::instanceTasks);
    timer->setInterval(TickIntervalMs);
    connect(timer, &QTimer::timeout, this, &TaskInstancer::instancerTimerTick);
    timer->start();
    instanceTasks();
}

TaskInstancer::~TaskInstancer() = default;

void TaskInstancer::instancerTimerTick()
{
    if (--tickCountdown != 0)
        return;
    tickCountdown = TicksPerCheck;
    // A clock set back by more than a day also makes a run.
    if (!lastRun.isValid() || qAbs(lastRun.secsTo(Tavix::Clock::currentDateTimeUtc())) >= RunIntervalSecs)
        instanceTasks();
}

void TaskInstancer::instanceTasks()
{
    const QDateTime startedAt = Tavix::Clock::currentDateTimeUtc();
    if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs) || instanceInOwnPool()) {
        retry->stop();
        lastRun = startedAt;
        return;
    }
    retry->start();
}

bool TaskInstancer::instanceInOwnPool()
{
    Tavix::PoolOwnerLock lock;
    if (!lock.tryLock(0)) {
        tInfo() << "The store is held by the main program; the recurrences are instanced a little later.";
        return false;
    }
    // The main program may have started just before the lock was taken.
    if (LocalService::sendCommand(AlarmChecker::LocalServiceName, Command, SendTimeoutMs))
        return true;
    Tavix::Pool* pool = Tavix::Pool::instance();
    pool->connector->setVacuumOnClose(false);
    bool done = pool->start();
    if (done) {
        pool->instanceNextTodo(nullptr);
        done = pool->synchronizeToDatabase();
    }
    if (!done)
        tWarning() << "The recurrences could not be instanced; the service tries again later.";
    // Freed before the lock is given up, so that its last write is in the file by then.
    delete pool;
    return done;
}
