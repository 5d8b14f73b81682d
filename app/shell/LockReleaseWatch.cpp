/*
 * Turns the end of a blocking wait on a process lock into a Qt signal. watch() starts a detached
 * thread that sleeps on the lock and then writes to an eventfd; the socket notifier sees it
 * readable and calls woken(), which emits released().
 */
#include "LockReleaseWatch.h"

#include "ProcessLock.h"
#include "TavixLog.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

// The eventfd the waiting thread writes to; it stays open while the watch or a thread
// still holds it.
struct LockReleaseWatch::Wake {
    Wake()
        : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~Wake()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;
    const int fd;
};

LockReleaseWatch::LockReleaseWatch(QObject* parent)
    : QObject(parent)
    , wake(std::make_shared<Wake>())
{
    if (wake->fd < 0) {
        tWarning() << "A lock cannot be watched: no event descriptor is left.";
        return;
    }
    notifier = new QSocketNotifier(wake->fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &LockReleaseWatch::woken);
}

LockReleaseWatch::~LockReleaseWatch() = default;

bool LockReleaseWatch::watch(const QString& path)
{
    if (watching)
        return true;
    if (!notifier)
        return false;
    watching = true;
    // The thread captures a share of the Wake and a copy of the path, not the watch, so the
    // descriptor stays valid if the watch goes first.
    std::thread([shared = wake, path] {
        Tavix::ProcessLock::waitUntilFree(path);
        const std::uint64_t one = 1;
        if (::write(shared->fd, &one, sizeof one) != ssize_t(sizeof one)) {
            // The counter cannot overflow from one write per wait.
        }
    }).detach();
    return true;
}

void LockReleaseWatch::woken()
{
    std::uint64_t count = 0;
    // Reading resets the counter to zero; otherwise the notifier would keep firing.
    if (::read(wake->fd, &count, sizeof count) != ssize_t(sizeof count))
        return;
    // Cleared before the signal so that a slot on released() can start the next wait.
    watching = false;
    emit released();
}
