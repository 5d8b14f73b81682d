#ifndef TAVIX_LOCALCONNECTION_H
#define TAVIX_LOCALCONNECTION_H

#include <QIODevice>
#include <QString>

class QLocalSocket;

// The client's connect to a local socket, waited for in the kernel. A server whose backlog
// is full (stopped, or too busy to take its connections) gives no sign that a poll could
// wait for, so QLocalSocket::waitForConnected() tries again and again without a pause;
// here one connect sleeps until the server takes a connection or the time is up.
class LocalConnection
{
public:
    // Connects socket to the server at path, waiting at most timeoutMs; true when it is
    // connected (in mode). A socket that was connected before is aborted first. listening
    // says whether a server listens there, connected or with its backlog full to the end.
    static bool open(QLocalSocket* socket, const QString& path, int timeoutMs,
                     QIODevice::OpenMode mode = QIODevice::ReadWrite, bool* listening = nullptr);
};

#endif
