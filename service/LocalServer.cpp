#include "LocalServer.h"

#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

const QString LocalServer::ServiceName = QStringLiteral("TavixDaemonService");

namespace {

bool anotherInstanceAnswers(const QString& path)
{
    QLocalSocket probe;
    probe.connectToServer(path, QIODevice::ReadWrite);
    return probe.waitForConnected(LocalServer::ProbeTimeoutMs);
}

} // namespace

LocalServer::LocalServer(QObject* parent)
    : QObject(parent)
    , server(new QLocalServer(this))
    , lockFile(new QLockFile(Tavix::Paths::daemonLockFile()))
{
    const QString path = Tavix::Paths::socketPath(ServiceName);
    QDir().mkpath(Tavix::Paths::userDataDir());
    // The lock is held for the life of the service; a dead holder's lock is taken over.
    lockFile->setStaleLockTime(0);
    const bool locked = lockFile->tryLock(ProbeTimeoutMs);
    alreadyRunning = !locked || path.isEmpty() || anotherInstanceAnswers(path);
    if (alreadyRunning) {
        if (locked)
            lockFile->unlock();
        tWarning() << "Another TavixDaemon instance is already running.";
        return;
    }
    // Holding the lock, a socket file that nobody answers on is left by a dead instance.
    QLocalServer::removeServer(path);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        qFatal("Local server cannot start listening");
    connect(server, &QLocalServer::newConnection, this, &LocalServer::localServerConnectionHandler);
}

LocalServer::~LocalServer()
{
    server->close();
}

bool LocalServer::isAlreadyRunning() const
{
    return alreadyRunning;
}

void LocalServer::localServerConnectionHandler()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QTimer* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [this, socket] { finish(socket); });
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            const QString text = QString::fromUtf8(socket->readAll());
            if (text.isEmpty())
                tWarning() << "Packet length invalid";
            socket->close();
        });
        connect(socket, &QLocalSocket::disconnected, socket, [this, socket] { finish(socket); });
        timeout->start(ReadTimeoutMs);
        if (socket->bytesAvailable() > 0)
            emit socket->readyRead();
    }
}

void LocalServer::finish(QLocalSocket* socket)
{
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
