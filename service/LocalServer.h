#ifndef TAVIX_LOCALSERVER_H
#define TAVIX_LOCALSERVER_H

#include <QObject>

#include <memory>

class LocalService;
namespace Tavix {
class ProcessLock;
}

// The background service's single-instance guard and liveness listener on the local
// socket "TavixDaemonService". The service's lock on its file in ".tavix" decides
// (Tavix::ProcessLock, which ends with its holder): an instance that cannot take it,
// because a live instance holds it (even one too busy to answer) or because something else
// than the user's own file stands there, steps aside (isAlreadyRunning()). The holder listens through the same server as the
// main program's command service (LocalService): whole lines, a cap on connections,
// silent clients dropped, listening again after the socket is lost. A connection proves
// that the service runs; the one line acted on is AlarmsChangedLine, the main program's
// notice that the store's alarms changed (alarmsChanged()). Anything else is read and
// ignored. A socket that
// cannot be made (a folder or another file in the way, a path too long) is logged and
// tried again in the background; the service runs on without it.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    static const QString ServiceName;
    static const QByteArray AlarmsChangedLine;
    // The longest wait for the lock file of an instance that is just ending.
    static constexpr int ProbeTimeoutMs = 2000;

    explicit LocalServer(QObject* parent = nullptr);
    ~LocalServer() override;

    bool isAlreadyRunning() const;
    // Whether the liveness socket listens right now.
    bool isListening() const;

signals:
    void alarmsChanged();

private:
    LocalService* server;
    bool alreadyRunning = false;
    std::unique_ptr<Tavix::ProcessLock> lockFile;
};

#endif
