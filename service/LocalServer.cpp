#include "LocalServer.h"

#include "LocalService.h"
#include "Paths.h"
#include "TavixLog.h"
#include "UserFile.h"

#include <QDir>
#include <QLockFile>

const QString LocalServer::ServiceName = QStringLiteral("TavixDaemonService");
const QByteArray LocalServer::AlarmsChangedLine = QByteArrayLiteral("ALARMS_CHANGED");

LocalServer::LocalServer(QObject* parent)
    : QObject(parent)
    , server(new LocalService(LocalService::Commands::Ignore, this))
    , lockFile(new QLockFile(Tavix::Paths::daemonLockFile()))
{
    Tavix::Paths::makePrivateFolder(Tavix::Paths::userDataDir());
    // The lock is held for the life of the service; a dead holder's lock is taken over.
    lockFile->setStaleLockTime(0);
    connect(server, &LocalService::lineHeard, this, [this](const QByteArray& line) {
        if (line == AlarmsChangedLine)
            emit alarmsChanged();
    });
    // QLockFile reads a lock it cannot take: never a pipe or another user's file.
    if (!Tavix::UserFile(Tavix::Paths::daemonLockFile()).vet()) {
        alreadyRunning = true;
        tError() << "TavixDaemon cannot take its lock file and does not run.";
        return;
    }
    if (!lockFile->tryLock(ProbeTimeoutMs)) {
        alreadyRunning = true;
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
