#include "LocalConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a blocking call on fd may wait, at least 1 ms (0 would mean for ever).
void setSendLimit(int fd, qint64 milliseconds)
{
    timeval limit{};
    limit.tv_sec = time_t(milliseconds / 1000);
    limit.tv_usec = suseconds_t((milliseconds % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

} // namespace

bool LocalConnection::open(QLocalSocket* socket, const QString& path, int timeoutMs, QIODevice::OpenMode mode,
                           bool* listening)
{
    if (listening)
        *listening = false;
    socket->abort();
    sockaddr_un address{};
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    bool connected = false;
    for (;;) {
        // A blocking connect to a server whose backlog is full sleeps until the server
        // takes a connection, for at most the send time limit.
        setSendLimit(fd, qMax<qint64>(1, timeoutMs - waited.elapsed()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            connected = true;
            break;
        }
        // Only a signal that broke the sleep is tried again; the backlog still full when
        // the time is up (EAGAIN), nobody listening or no socket file ends it.
        if (errno != EINTR || waited.elapsed() >= timeoutMs)
            break;
    }
    if (listening)
        *listening = connected || errno == EAGAIN;
    if (!connected) {
        ::close(fd);
        return false;
    }
    // From here on the socket works as any other: no time limit (0), and not blocking.
    timeval none{};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof(none));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, mode)) {
        ::close(fd);
        return false;
    }
    return true;
}
