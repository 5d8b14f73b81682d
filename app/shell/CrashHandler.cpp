#include "CrashHandler.h"

#include "Pool.h"
#include "SignalAction.h"
#include "StoreLocker.h"
#include "TavixLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

const int MaxCollectedFrames = 256;

int watchdogSeconds = CrashHandler::DefaultWatchdogSeconds;

// The handler's log lines, made before any fault. The fault may come while this very
// thread is inside the logger or the C library's allocator, holding their locks: the
// handler only writes these bytes, never formats or allocates its own lines.
struct PreparedLine
{
    char bytes[256];
    size_t length = 0;

    void set(const QByteArray& line)
    {
        length = size_t(qMin(line.size(), int(sizeof bytes)));
        std::memcpy(bytes, line.constData(), length);
    }
};

PreparedLine watchdogLine;
PreparedLine faultLine;
PreparedLine exitingLine;

void writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        length -= size_t(written);
    }
}

void writeLine(const PreparedLine& line)
{
    writeAll(STDERR_FILENO, line.bytes, line.length);
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, int number)
{
    char digits[12];
    int at = int(sizeof digits);
    do {
        digits[--at] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 && at > 0);
    writeAll(fd, digits + at, size_t(int(sizeof digits) - at));
}

void watchdogExpired(int)
{
    writeLine(watchdogLine);
    _exit(255);
}

QByteArray taggedText(const char* word, Tavix::LogColour colour, const char* text)
{
    return Tavix::levelTag(word, colour) + ' ' + text + '\n';
}

void prepareLines()
{
    watchdogLine.set(taggedText("ERROR", Tavix::LogColour::Red,
                                "Writing the task store after the crash took too long; changes since the last "
                                "write are lost."));
    faultLine.set(taggedText("ERROR", Tavix::LogColour::Red, "Critical system error (Segmentation Fault)"));
    exitingLine.set(taggedText("INFO", Tavix::LogColour::Blue, "Exiting..."));
    // The first backtrace loads the unwinder; a handler must not be the one to load it.
    void* frame[1];
    backtrace(frame, 1);
}

} // namespace

void CrashHandler::writeFrames(int fd, void* const* addresses, int collected)
{
    writeText(fd, "\"[\n");
    for (int i = 0; i < qMin(collected, MaxFrames); ++i) {
        writeNumber(fd, i);
        writeText(fd, ": ");
        // The symbol is looked up and written as it is, without the heap.
        backtrace_symbols_fd(addresses + i, 1, fd);
    }
    writeText(fd, "]\n\"\n");
}

void CrashHandler::install(int seconds)
{
    watchdogSeconds = seconds > 0 ? seconds : DefaultWatchdogSeconds;
    prepareLines();
    setSignalAction(SIGSEGV, handleSigSegv, SA_RESETHAND);
}

void handleSigSegv(int)
{
    // Bound everything that follows: the store lock may be held by a thread that never
    // lets go, and the fault may have left a lock of the C library taken.
    setSignalAction(SIGALRM, watchdogExpired, SA_RESETHAND);
    alarm(unsigned(watchdogSeconds));

    writeLine(faultLine);
    void* addresses[MaxCollectedFrames];
    CrashHandler::writeFrames(STDERR_FILENO, addresses, backtrace(addresses, MaxCollectedFrames));

    {
        // Under the store lock no other thread can be half way through a change or
        // destroying the pool. Never create a pool here: after a fault before the store
        // was opened, or after it was destroyed, that would open the database.
        Tavix::StoreLocker locker;
        if (Tavix::Pool::exists())
            Tavix::Pool::instance()->synchronizeToDatabase(Tavix::Pool::Wait::Full);
    }

    writeLine(exitingLine);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(255);
}
