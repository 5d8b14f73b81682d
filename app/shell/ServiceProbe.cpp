#include "ServiceProbe.h"

#include "Clock.h"
#include "Paths.h"
#include "UserFile.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>

const QString ServiceProbe::ServiceName = QStringLiteral("TavixDaemonService");
const QByteArray ServiceProbe::HelloLine = QByteArrayLiteral("HELLO\r\n");

bool ServiceProbe::connectWaiting(QLocalSocket* socket, int timeoutMs)
{
    socket->abort();
    const QString path = Tavix::Paths::socketPath(ServiceName);
    if (path.isEmpty())
        return false;
    socket->connectToServer(path, QIODevice::ReadWrite);
    if (!socket->waitForConnected(timeoutMs))
        return false;
    socket->write(HelloLine);
    socket->flush();
    return true;
}

bool ServiceProbe::holdsItsLock()
{
    // QLockFile reads a lock it cannot take: never a pipe or another user's file.
    if (!Tavix::UserFile(Tavix::Paths::daemonLockFile()).vet())
        return false;
    QLockFile lock(Tavix::Paths::daemonLockFile());
    // Only a live holder counts: the lock of a service that died is stale.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

bool ServiceProbe::startService(QString* why, qint64* pid)
{
    QProcess service;
    service.setProgram(Tavix::Paths::daemonProgram());
    // A process whose clock was set at its start hands the service the time it has now, so
    // that both programs agree on what is due.
    if (qEnvironmentVariableIsSet("TAVIX_CLOCK_START")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"),
                           Tavix::Clock::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        service.setProcessEnvironment(environment);
    }
    if (service.startDetached(pid))
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(Tavix::Paths::daemonProgram(), service.errorString());
    return false;
}
