#include "CrashHandler.h"

#include "Pool.h"
#include "SignalAction.h"
#include "StoreLocker.h"
#include "TavixLog.h"

#include <QDebug>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

const int MaxCollectedFrames = 256;

int watchdogSeconds = CrashHandler::DefaultWatchdogSeconds;
// The watchdog's log line, made before any fault: its handler may only write bytes.
char watchdogLine[256];
size_t watchdogLineLength = 0;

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

void watchdogExpired(int)
{
    writeAll(STDERR_FILENO, watchdogLine, watchdogLineLength);
    _exit(255);
}

void prepareWatchdogLine()
{
    const QByteArray line = Tavix::levelTag("ERROR", Tavix::LogColour::Red)
        + " Writing the task store after the crash took too long; changes since the last write are lost.\n";
    watchdogLineLength = size_t(qMin(line.size(), int(sizeof(watchdogLine))));
    std::memcpy(watchdogLine, line.constData(), watchdogLineLength);
}

} // namespace

void CrashHandler::install(int seconds)
{
    watchdogSeconds = seconds > 0 ? seconds : DefaultWatchdogSeconds;
    prepareWatchdogLine();
    setSignalAction(SIGSEGV, handleSigSegv, SA_RESETHAND);
}

QString CrashHandler::framesText(const QStringList& symbols)
{
    QString text = QStringLiteral("[\n");
    const int shown = qMin(symbols.size(), MaxFrames);
    for (int i = 0; i < shown; ++i)
        text += QString::number(i) + QStringLiteral(": ") + symbols.at(i) + QLatin1Char('\n');
    text += QStringLiteral("]\n");
    return text;
}

void handleSigSegv(int)
{
    // Bound everything that follows: the store lock may be held by a thread that never
    // lets go, and the fault may have left a lock of the C library taken.
    setSignalAction(SIGALRM, watchdogExpired, SA_RESETHAND);
    alarm(unsigned(watchdogSeconds));

    tError() << "Critical system error (Segmentation Fault)";

    void* addresses[MaxCollectedFrames];
    const int collected = backtrace(addresses, MaxCollectedFrames);
    char** symbols = backtrace_symbols(addresses, collected);
    QStringList frames;
    for (int i = 0; symbols && i < qMin(collected, CrashHandler::MaxFrames); ++i)
        frames.append(QString::fromLocal8Bit(symbols[i]));
    // One string, in double quotes, its frames on lines of their own.
    qDebug().noquote() << QLatin1Char('"') + CrashHandler::framesText(frames) + QLatin1Char('"');
    std::free(symbols);

    {
        // Under the store lock no other thread can be half way through a change or
        // destroying the pool. Never create a pool here: after a fault before the store
        // was opened, or after it was destroyed, that would open the database.
        Tavix::StoreLocker locker;
        if (Tavix::Pool::exists())
            Tavix::Pool::instance()->synchronizeToDatabase(Tavix::Pool::Wait::Full);
    }

    tInfo() << "Exiting...";
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(255);
}
