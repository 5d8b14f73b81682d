#ifndef TAVIX_LOCALSERVER_H
#define TAVIX_LOCALSERVER_H

#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// The background service's single-instance guard and liveness listener on the local
// socket "TavixDaemonService". The constructor takes the service's lock file in ".tavix",
// then probes the socket: an instance that answers, or one that holds the lock file,
// makes this one step aside (isAlreadyRunning()). Otherwise it replaces a socket left by
// a dead instance (only while it holds the lock) and listens, for this user alone.
// What a client writes is read and ignored; a connection only proves that the service
// runs. Connections are served without blocking.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    static const QString ServiceName;
    // How long a client may stay connected without writing.
    static const int ReadTimeoutMs = 30000;
    static const int ProbeTimeoutMs = 2000;

    explicit LocalServer(QObject* parent = nullptr);
    ~LocalServer() override;

    bool isAlreadyRunning() const;

private slots:
    void localServerConnectionHandler();

private:
    void finish(QLocalSocket* socket);

    QLocalServer* server;
    bool alreadyRunning = false;
    std::unique_ptr<QLockFile> lockFile;
};

#endif
