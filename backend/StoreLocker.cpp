#include "StoreLocker.h"

#include "Pool.h"

#include <QRecursiveMutex>

#if defined(__SANITIZE_THREAD__)
// Qt's mutexes sit on raw futexes, which ThreadSanitizer cannot see; tell it about the
// store lock by hand so that what the lock orders is not reported as a race.
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define TAVIX_TSAN_ACQUIRE(address) __tsan_acquire(address)
#define TAVIX_TSAN_RELEASE(address) __tsan_release(address)
#else
#define TAVIX_TSAN_ACQUIRE(address)
#define TAVIX_TSAN_RELEASE(address)
#endif

namespace Tavix {

StoreLocker::StoreLocker()
    : mutex(Pool::storeLock())
{
    relock();
}

StoreLocker::StoreLocker(TryTag)
    : mutex(Pool::storeLock())
{
    if (mutex->tryLock()) {
        TAVIX_TSAN_ACQUIRE(mutex);
        locked = true;
    }
}

StoreLocker::~StoreLocker()
{
    unlock();
}

void StoreLocker::unlock()
{
    if (locked) {
        TAVIX_TSAN_RELEASE(mutex);
        mutex->unlock();
        locked = false;
    }
}

void StoreLocker::relock()
{
    if (!locked) {
        mutex->lock();
        TAVIX_TSAN_ACQUIRE(mutex);
        locked = true;
    }
}

} // namespace Tavix
