#ifndef TAVIX_POOLOWNERLOCK_H
#define TAVIX_POOLOWNERLOCK_H

#include <memory>


namespace Tavix {

class ProcessLock;

// The lock file of the process whose pool holds the whole store (Paths::poolOwnerLockFile).
// The main program takes it before its pool loads and keeps it until its last write; the
// background service writes the recurrences it instanced in a pool of its own only while it
// holds it, and only over the store as it read it, so that two pools never instance the
// same recurrence. The lock ends with its holder
// (Tavix::ProcessLock): one left by a process that died is free, full disk or not.
class PoolOwnerLock
{
public:
    PoolOwnerLock();
    ~PoolOwnerLock();

    PoolOwnerLock(const PoolOwnerLock&) = delete;
    PoolOwnerLock& operator=(const PoolOwnerLock&) = delete;

    // Tries for up to timeoutMs (0: once, -1: until it is free); true when held.
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const;
    // Whether the last tryLock() failed because a live process holds the lock (not
    // because the file could not be made or read).
    bool heldByAnother() const;

private:
    std::unique_ptr<ProcessLock> file;
};

} // namespace Tavix

#endif
