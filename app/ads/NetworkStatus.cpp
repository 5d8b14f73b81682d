#include "NetworkStatus.h"

#include "DeviceNetwork.h"
#include "FrameworkSettings.h"

#include <QTcpSocket>
#include <QTimer>

namespace BannerAdFramework {

NetworkStatus::NetworkStatus(QObject* parent)
    : QObject(parent)
{
}

NetworkStatus::~NetworkStatus() = default;

bool NetworkStatus::isDeviceOnline()
{
    return Tavix::DeviceNetwork::isOnline();
}

bool NetworkStatus::isProbing() const
{
    return probeState != 0;
}

void NetworkStatus::checkConnection()
{
    if (probeState != 0)
        return;
    probeState = 1;
    if (!isDeviceOnline()) {
        // Through the event loop like every other result: the watch makes its first probe
        // while it is being built, before anyone could connect to what it announces.
        QMetaObject::invokeMethod(this, &NetworkStatus::reportNoNetwork, Qt::QueuedConnection);
        return;
    }
    if (!socket) {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::stateChanged, this, &NetworkStatus::socketStateChanged);
        probeTimer = new QTimer(this);
        probeTimer->setObjectName(QStringLiteral("probeTimer"));
        probeTimer->setSingleShot(true);
        connect(probeTimer, &QTimer::timeout, this, &NetworkStatus::probeTimedOut);
    }
    const FrameworkSettings& settings = FrameworkSettings::instance();
    probeTimer->start(settings.probeTimeoutMs());
    socket->connectToHost(settings.host(), settings.port(), QIODevice::ReadWrite);
}

void NetworkStatus::socketStateChanged(QAbstractSocket::SocketState newState)
{
    if (probeState != 1)
        return;
    if (newState == QAbstractSocket::ConnectedState) {
        probeState = 0;
        socket->disconnectFromHost();
        finishProbe(Reachable);
    } else if (newState == QAbstractSocket::UnconnectedState) {
        // Every failure ends the probe, whatever the socket's error: a probe that never
        // ended would block every later one.
        finishProbe(Unreachable);
    }
}

void NetworkStatus::probeTimedOut()
{
    if (probeState != 1)
        return;
    probeState = 0;
    socket->abort();
    emit pingCheckFinished(Unreachable);
}

void NetworkStatus::reportNoNetwork()
{
    if (probeState != 1)
        return;
    probeState = 0;
    emit pingCheckFinished(Unreachable);
}

void NetworkStatus::finishProbe(int result)
{
    probeState = 0;
    probeTimer->stop();
    emit pingCheckFinished(result);
}

} // namespace BannerAdFramework
