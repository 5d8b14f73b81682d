/*
 * Opens client connections one at a time and keeps each connected descriptor in m_fds until
 * clear() or the destructor closes it. fill() and join() differ in how they take a 0 from
 * connectOne(): the first stops with success, the second tries again.
 */
#include "SocketCrowd.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

SocketCrowd::~SocketCrowd()
{
    clear();
}

void SocketCrowd::clear()
{
    for (int fd : qAsConst(m_fds))
        ::close(fd);
    m_fds.clear();
}

int SocketCrowd::connectOne(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        m_fds.append(fd);
        return 1;
    }
    // Read before close(), which may change errno. A non-blocking Unix socket gets EAGAIN when the
    // backlog is full.
    const bool full = errno == EAGAIN;
    ::close(fd);
    return full ? 0 : -1;
}

bool SocketCrowd::fill(const QString& path, int most)
{
    for (int i = 0; i < most; ++i) {
        const int result = connectOne(path);
        if (result <= 0)
            return result == 0;
    }
    return false;
}

int SocketCrowd::join(const QString& path, int count)
{
    int joined = 0;
    for (int i = 0; i < count; ++i) {
        int result = 0;
        // A 0 is tried again for up to 2000 ms; 1 or -1 ends the wait at once, and only 1 is
        // counted.
        if (!QTest::qWaitFor([&] { return (result = connectOne(path)) != 0; }, 2000))
            continue;
        joined += result > 0 ? 1 : 0;
    }
    return joined;
}

void SocketCrowd::raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
