#include "InstancingRun.h"

#include "AlarmChecker.h"
#include "LocalService.h"
#include "Paths.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "ProcessLock.h"
#include "SqliteConnector.h"
#include "TavixLog.h"
#include "TaskInstancer.h"

#include <cstdio>
#include <memory>

const char* const InstancingRun::Argument = "--instance-recurrences";
const QByteArray InstancingRun::Writing = QByteArrayLiteral("writing\n");

namespace {

const int AskTimeoutMs = 2000;

bool mainProgramHoldsTheStore()
{
    return Tavix::ProcessLock::probe(Tavix::Paths::poolOwnerLockFile()) == Tavix::ProcessLock::State::Held;
}

} // namespace

InstancingRun::Outcome InstancingRun::run()
{
    if (mainProgramHoldsTheStore())
        return LeftToMainProgram;
    // Taken only for the write, and held from there until the pool is gone, so that its
    // last write is in the file before a main program may load it.
    Tavix::PoolOwnerLock lock;
    const std::unique_ptr<Tavix::Pool> pool(Tavix::Pool::instance());
    const qint64 readVersion = pool->connector->changesByOthers();
    tInfo() << "The service reads the store to instance the recurrences.";
    if (!pool->start())
        return Failed;
    // The main program owns the file's upkeep: the service never compacts it.
    pool->connector->setVacuumOnClose(false);
    // Taken during the read: the work is the main program's now, before any of it is done.
    if (mainProgramHoldsTheStore())
        return LeftToMainProgram;
    pool->instanceNextTodo(nullptr);
    std::fwrite(Writing.constData(), 1, size_t(Writing.size()), stdout);
    std::fflush(stdout);
    Outcome outcome = Instanced;
    if (!lock.tryLock(0))
        outcome = lock.heldByAnother() ? LeftToMainProgram : Failed;
    else if (LocalService::sendCommand(AlarmChecker::LocalServiceName, TaskInstancer::Command, AskTimeoutMs))
        outcome = Instanced; // a main program runs beside the lock (it could not take its file): it instances
    else if (readVersion < 0 || pool->connector->changesByOthers() != readVersion)
        outcome = StoreChanged;
    else
        return pool->synchronizeToDatabase() ? Instanced : Failed;
    // Nothing of a run read from a store that is no longer the same reaches the file.
    pool->unsynchronized->clear();
    return outcome;
}
