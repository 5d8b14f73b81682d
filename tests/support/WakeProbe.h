#ifndef TAVIX_TEST_WAKEPROBE_H
#define TAVIX_TEST_WAKEPROBE_H

class QObject;

// What would wake the test's own process from its sleep, looked at without running its
// event loop: the kernel queues a file's change on the process's inotify instances as the
// change is made, and a timer is due while it is registered.
class WakeProbe
{
public:
    // The process's inotify instances.
    static int fileWatchInstances();
    // Whether any of them holds a change that nobody has read yet.
    static bool fileChangeWaiting();
    // The timers of root and of every object under it, and the single-shot timers that
    // QTimer::singleShot keeps for a receiver (they outlive a receiver that is gone).
    static int timers(const QObject* root);
};

#endif
