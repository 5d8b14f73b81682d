#ifndef TAVIX_STORELOCKER_H
#define TAVIX_STORELOCKER_H

class QRecursiveMutex;

namespace Tavix {

// Holds the store lock (Pool::storeLock()) for its lifetime. A background job that
// reads or writes the pool or the database makes one for its whole run; GUI-thread
// code makes one around each group of changes to records. The lock is recursive.
// Prefer it to locking Pool::storeLock() directly: it also makes the lock visible to
// ThreadSanitizer builds.
class StoreLocker
{
public:
    StoreLocker();
    // Takes the lock only when it is free now (or this thread holds it): see isLocked().
    enum TryTag { Try };
    explicit StoreLocker(TryTag);
    ~StoreLocker();

    StoreLocker(const StoreLocker&) = delete;
    StoreLocker& operator=(const StoreLocker&) = delete;

    void unlock();
    void relock();
    bool isLocked() const { return locked; }

private:
    QRecursiveMutex* mutex;
    bool locked = false;
};

} // namespace Tavix

#endif
