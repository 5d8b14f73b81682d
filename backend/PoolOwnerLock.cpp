/*
 * Takes and releases the store's owner lock through one ProcessLock, which keeps the descriptor
 * and the outcome of the last try that the queries read.
 */
#include "PoolOwnerLock.h"

#include "Paths.h"
#include "ProcessLock.h"
#include "TavixLog.h"

#include <QDir>

#include <utility>

namespace Tavix {

PoolOwnerLock::PoolOwnerLock()
    : file(new ProcessLock(Paths::poolOwnerLockFile()))
{
}

// Defined here, where ProcessLock is complete; destroying it also releases a held lock.
PoolOwnerLock::~PoolOwnerLock() = default;

bool PoolOwnerLock::tryLock(int timeoutMs)
{
    if (file->isLocked())
        return true;
    QDir().mkpath(Paths::userDataDir());
    // A lock file that cannot be used is told once, not at every try.
    static bool blockedReported = false;
    if (file->tryLock(timeoutMs)) {
        blockedReported = false;
        return true;
    }
    // A Held result short-circuits before the exchange, so blocked, held, blocked warns once; only
    // success rearms the warning.
    if (file->state() == ProcessLock::State::Blocked && !std::exchange(blockedReported, true))
        tWarning().noquote() << QStringLiteral("Cannot take the store's lock file %1: %2")
                                    .arg(Paths::poolOwnerLockFile(), file->problem());
    return false;
}

void PoolOwnerLock::unlock()
{
    file->unlock();
}

bool PoolOwnerLock::heldByAnother() const
{
    // A remembered result, not a new probe: false before the first try.
    return !file->isLocked() && file->state() == ProcessLock::State::Held;
}

bool PoolOwnerLock::isLocked() const
{
    return file->isLocked();
}

} // namespace Tavix
