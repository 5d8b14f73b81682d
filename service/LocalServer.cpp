#include "LocalServer.h"

#include "LocalService.h"
#include "Paths.h"
#include "ProcessLock.h"
#include "TavixLog.h"

#include <QDir>

const QString LocalServer::ServiceName = QStringLiteral("TavixDaemonService");
const QByteArray LocalServer::AlarmsChangedLine = QByteArrayLiteral("ALARMS_CHANGED");

LocalServer::LocalServer(QObject* parent)
    : QObject(parent)
    , server(new LocalService(LocalService::Commands::Ignore, this))
    , lockFile(new Tavix::ProcessLock(Tavix::Paths::daemonLockFile()))
{
    Tavix::Paths::makePrivateFolder(Tavix::Paths::userDataDir());
    connect(server, &LocalService::lineHeard, this, [this](const QByteArray& line) {
        if (line == AlarmsChangedLine)
            emit alarmsChanged();
    });
    // Held for the life of the service and let go by the system when it ends, however it
    // ends: a service that died never keeps the next one out.
    if (!lockFile->tryLock(ProbeTimeoutMs)) {
        alreadyRunning = true;
        if (lockFile->state() == Tavix::ProcessLock::State::Blocked)
            tError().noquote() << QStringLiteral("TavixDaemon cannot take its lock file %1 (%2) and does not run.")
                                      .arg(lockFile->path(), lockFile->problem());
        else
            tWarning() << "Another TavixDaemon instance is already running.";
        return;
    }
    if (server->start(ServiceName))
        return;
    if (server->takenByAnother()) {
        // A server without the lock answers there: it is left alone, and so is the lock.
        alreadyRunning = true;
        lockFile->unlock();
        tWarning() << "Another TavixDaemon instance is already running.";
        return;
    }
    tError() << "The background service cannot listen on" << ServiceName
             << "- it rings alarms without it and keeps trying";
}

LocalServer::~LocalServer()
{
    server->stop();
}

bool LocalServer::isAlreadyRunning() const
{
    return alreadyRunning;
}

bool LocalServer::isListening() const
{
    return server->isRunning();
}
