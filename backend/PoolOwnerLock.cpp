#include "PoolOwnerLock.h"

#include "Paths.h"
#include "TavixLog.h"
#include "UserFile.h"

#include <QDir>
#include <QLockFile>

namespace Tavix {

PoolOwnerLock::PoolOwnerLock()
    : file(new QLockFile(Paths::poolOwnerLockFile()))
{
    // A live owner holds the store for as long as it runs: never treat its lock as stale.
    file->setStaleLockTime(0);
}

PoolOwnerLock::~PoolOwnerLock() = default;

bool PoolOwnerLock::tryLock(int timeoutMs)
{
    if (file->isLocked())
        return true;
    QDir().mkpath(Paths::userDataDir());
    // QLockFile reads a lock it cannot take: never a pipe or another user's file.
    if (!UserFile(Paths::poolOwnerLockFile()).vet())
        return false;
    if (file->tryLock(timeoutMs))
        return true;
    if (file->error() == QLockFile::PermissionError || file->error() == QLockFile::UnknownError)
        tWarning() << "Cannot take the store's lock file" << Paths::poolOwnerLockFile();
    return false;
}

void PoolOwnerLock::unlock()
{
    if (file->isLocked())
        file->unlock();
}

bool PoolOwnerLock::heldByAnother() const
{
    return !file->isLocked() && file->error() == QLockFile::LockFailedError;
}

bool PoolOwnerLock::isLocked() const
{
    return file->isLocked();
}

} // namespace Tavix
