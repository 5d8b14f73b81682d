#ifndef TAVIX_TEST_SOCKETCROWD_H
#define TAVIX_TEST_SOCKETCROWD_H

#include <QList>
#include <QString>

// Silent clients of a local socket on raw, non-blocking descriptors: they connect and
// never write. fill() connects until the server's backlog is full (the server does not
// take them: stopped or busy); join() connects a number of them, waiting a little when
// the backlog is full for a moment. All are closed with the object.
class SocketCrowd
{
public:
    SocketCrowd() = default;
    ~SocketCrowd();

    SocketCrowd(const SocketCrowd&) = delete;
    SocketCrowd& operator=(const SocketCrowd&) = delete;

    // Connects until the backlog refuses one ("try again"); true when it did.
    bool fill(const QString& path, int most = 4096);
    // Connects count clients; how many got in.
    int join(const QString& path, int count);
    int size() const { return m_fds.size(); }
    void clear();

    // Raises this process's limit of open files to its hard limit, so that a crowd fits.
    static void raiseOpenFileLimit();

private:
    // 1 connected, 0 backlog full, -1 failed otherwise.
    int connectOne(const QString& path);

    QList<int> m_fds;
};

#endif
