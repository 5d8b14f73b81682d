#ifndef TAVIX_CRASHHANDLER_H
#define TAVIX_CRASHHANDLER_H

// The last words of a process that hit a segmentation fault: log the fault with a short
// backtrace, write the task store's pending changes, and end with status 255.
//
// The handler never destroys the task store (its destruction notifies the GUI, which must
// not run inside a signal handler) and never creates one. A watchdog ends the process with
// status 255 as well when the write does not finish in time, for example because another
// thread holds the store lock for good.
class CrashHandler
{
public:
    // Frames printed at most.
    static constexpr int MaxFrames = 15;
    // Seconds that the handler may spend writing the store, by default.
    static constexpr int DefaultWatchdogSeconds = 10;

    // Installs handleSigSegv for SIGSEGV; the handler resets itself to the default action
    // when it runs, so a fault inside it ends the process at once.
    static void install(int watchdogSeconds = DefaultWatchdogSeconds);

    // Writes the frames as one quoted debug string to fd: "[", then "<n>: <symbol>" for
    // each of the first MaxFrames addresses, then "]", each on a line of its own. It
    // neither allocates nor takes a lock of the logger, so a handler may call it.
    static void writeFrames(int fd, void* const* addresses, int collected);
};

// The SIGSEGV handler: runs on the faulting thread and never returns.
void handleSigSegv(int signalNumber);

#endif
