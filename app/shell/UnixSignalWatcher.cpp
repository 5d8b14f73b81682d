/*
 * Carries signal numbers from the handler to the event loop through a process-wide socket pair.
 * Handlers go in last and come out first, so that they never write to an end not yet open or
 * already closed.
 */
#include "UnixSignalWatcher.h"

#include "SignalAction.h"
#include "TavixLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the handler, [1] read by the event loop.
int pipeEnds[2] = {-1, -1};

void signalArrived(int signalNumber)
{
    // The interrupted code may be about to read errno from its own failed call.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    ssize_t written;
    do {
        // The socket does not block: with its buffer full the write fails and the handler returns
        // instead of stalling the thread.
        written = ::write(pipeEnds[0], &number, 1);
    } while (written < 0 && errno == EINTR);
    errno = savedErrno;
}

} // namespace

UnixSignalWatcher::UnixSignalWatcher(const QList<int>& signalNumbers, QObject* parent)
    : QObject(parent)
    , m_signals(signalNumbers)
{
    if (pipeEnds[0] >= 0) {
        tError() << "Unix signals are watched already; a second watcher is ignored.";
        m_signals.clear();
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        tError() << "Cannot watch Unix signals:" << std::strerror(errno);
        pipeEnds[0] = pipeEnds[1] = -1;
        m_signals.clear();
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readPipe);
    for (int signalNumber : qAsConst(m_signals))
        setSignalAction(signalNumber, signalArrived, SA_RESTART);
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    // A watcher that was refused or failed has no notifier, and must not touch the handlers and
    // pipe of the working one.
    if (!m_notifier)
        return;
    for (int signalNumber : qAsConst(m_signals))
        setSignalAction(signalNumber, SIG_DFL, 0);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

bool UnixSignalWatcher::isWatching() const
{
    return m_notifier != nullptr;
}

void UnixSignalWatcher::readPipe()
{
    unsigned char numbers[32];
    ssize_t count;
    // Drains up to 32 numbers a time until the read finds nothing more, so signals that came close
    // together are each emitted.
    while ((count = ::read(pipeEnds[1], numbers, sizeof(numbers))) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(int(numbers[i]));
    }
}
