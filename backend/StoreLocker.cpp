#include "StoreLocker.h"

#include "Pool.h"

#include <QRecursiveMutex>

namespace Tavix {

StoreLocker::StoreLocker()
    : mutex(Pool::storeLock())
{
    relock();
}

StoreLocker::~StoreLocker()
{
    unlock();
}

void StoreLocker::unlock()
{
    if (locked) {
        mutex->unlock();
        locked = false;
    }
}

void StoreLocker::relock()
{
    if (!locked) {
        mutex->lock();
        locked = true;
    }
}

} // namespace Tavix
