#ifndef TAVIX_SERVICEPROBE_H
#define TAVIX_SERVICEPROBE_H

#include "ProcessLock.h"

#include <QByteArray>
#include <QString>

class QLocalSocket;

// Whether the background service runs, and its start. The launcher asks once on the
// service's socket "TavixDaemonService" and waits; the main program, which keeps watching
// while it runs, asks the service's lock file only, so that the sleeping service is never
// woken to prove that it lives. Both start the service the same way: detached, as the
// installed program, with the clock of this process carried over when the clock was set
// at start (TAVIX_CLOCK_START).
class ServiceProbe
{
public:
    static const QString ServiceName;
    // What a probe says once connected: a line the service reads and lets go, so that it
    // has no silent client to report.
    static const QByteArray HelloLine;

    // Connects the socket to the service and waits at most timeoutMs; true when it
    // answered. The hello line is sent then; the connection stays open for the caller.
    static bool connectWaiting(QLocalSocket* socket, int timeoutMs);
    // Whether a live service holds its lock file: one that runs, answering or not. A
    // service that died holds nothing. Asked without taking the lock, so a service starting
    // meanwhile is never turned away; costs the service nothing.
    static bool holdsItsLock();
    // The same look, telling a lock file that no service can take (Blocked, with problem
    // saying what stands there) from a free one.
    static Tavix::ProcessLock::State lockState(QString* problem = nullptr);
    // Starts the installed service detached; false, with the reason in why, when it
    // cannot start. The started process's id goes to pid.
    static bool startService(QString* why = nullptr, qint64* pid = nullptr);
};

#endif
