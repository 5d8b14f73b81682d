/*
 * Reaches the background service through its socket or its lock file, and launches it as a
 * detached process; no state is kept between calls.
 */
#include "ServiceProbe.h"

#include "Clock.h"
#include "LocalConnection.h"
#include "Paths.h"
#include "ProcessLock.h"

#include <QLocalSocket>
#include <QProcess>

const QString ServiceProbe::ServiceName = QStringLiteral("TavixDaemonService");
const QByteArray ServiceProbe::HelloLine = QByteArrayLiteral("HELLO\r\n");

bool ServiceProbe::connectWaiting(QLocalSocket* socket, int timeoutMs)
{
    // Drops what an earlier attempt left, so that a caller can retry with the same socket.
    socket->abort();
    const QString path = Tavix::Paths::socketPath(ServiceName);
    if (path.isEmpty())
        return false;
    if (!LocalConnection::open(socket, path, timeoutMs))
        return false;
    // Neither result is checked: true means the connection opened, not that the line arrived.
    socket->write(HelloLine);
    socket->flush();
    return true;
}

bool ServiceProbe::holdsItsLock()
{
    // A Blocked lock file counts as not held; lockState() tells the two apart.
    return lockState() == Tavix::ProcessLock::State::Held;
}

Tavix::ProcessLock::State ServiceProbe::lockState(QString* problem)
{
    return Tavix::ProcessLock::probe(Tavix::Paths::daemonLockFile(), problem);
}

bool ServiceProbe::startService(QString* why, qint64* pid)
{
    QProcess service;
    service.setProgram(Tavix::Paths::daemonProgram());
    // Both programs agree on what is due.
    service.setProcessEnvironment(Tavix::Clock::childEnvironment());
    // Success means the process was launched, not that it already listens or holds its lock.
    if (service.startDetached(pid))
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(Tavix::Paths::daemonProgram(), service.errorString());
    return false;
}
