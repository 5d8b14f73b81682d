#include "ServiceNotice.h"

#include "Paths.h"
#include "Pool.h"
#include "ServiceProbe.h"

#include <QLocalSocket>
#include <QTimer>

const QByteArray ServiceNotice::Command = QByteArrayLiteral("ALARMS_CHANGED\r\n");

ServiceNotice::ServiceNotice(Tavix::Pool* pool, QObject* parent)
    : QObject(parent)
    , socket(new QLocalSocket(this))
{
    if (pool)
        connect(pool, &Tavix::Pool::alarmsWritten, this, &ServiceNotice::tell, Qt::QueuedConnection);
    connect(socket, &QLocalSocket::connected, this, [this] {
        socket->write(Command);
        socket->disconnectFromServer();
    });
    connect(socket, &QLocalSocket::disconnected, this, &ServiceNotice::finish);
    connect(socket, &QLocalSocket::errorOccurred, this, [this] { finish(); });
}

ServiceNotice::~ServiceNotice() = default;

void ServiceNotice::tell()
{
    if (socket->state() != QLocalSocket::UnconnectedState) {
        again = true;
        return;
    }
    again = false;
    socket->connectToServer(Tavix::Paths::socketPath(ServiceProbe::ServiceName));
    QTimer::singleShot(TimeoutMs, socket, [this] {
        if (socket->state() == QLocalSocket::ConnectingState)
            socket->abort();
    });
}

void ServiceNotice::finish()
{
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->abort();
    if (again)
        QTimer::singleShot(0, this, &ServiceNotice::tell);
}
