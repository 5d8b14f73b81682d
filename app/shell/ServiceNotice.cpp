#include "ServiceNotice.h"

#include "Paths.h"
#include "Pool.h"
#include "ServiceProbe.h"

#include <QLocalSocket>
#include <QTimer>

const QByteArray ServiceNotice::Command = QByteArrayLiteral("ALARMS_CHANGED\r\n");

ServiceNotice::ServiceNotice(Tavix::Pool* pool, QObject* parent)
    : QObject(parent)
{
    if (pool)
        connect(pool, &Tavix::Pool::alarmsWritten, this, &ServiceNotice::tell, Qt::QueuedConnection);
}

ServiceNotice::~ServiceNotice() = default;

void ServiceNotice::tell()
{
    if (socket) {
        again = true;
        return;
    }
    again = false;
    auto* notice = new QLocalSocket(this);
    socket = notice;
    connect(notice, &QLocalSocket::connected, this, [notice] {
        notice->write(Command);
        notice->disconnectFromServer();
    });
    // The socket is let go only after it has finished its own handling of the signal: a
    // socket aborted inside its own error signal keeps no line it is given later.
    const auto over = [this, notice] {
        QMetaObject::invokeMethod(this, [this, notice] { finish(notice); }, Qt::QueuedConnection);
    };
    connect(notice, &QLocalSocket::disconnected, this, over);
    connect(notice, &QLocalSocket::errorOccurred, this, over);
    QTimer::singleShot(TimeoutMs, notice, [this, notice] {
        if (notice->state() == QLocalSocket::ConnectingState)
            finish(notice);
    });
    notice->connectToServer(Tavix::Paths::socketPath(ServiceProbe::ServiceName));
}

void ServiceNotice::finish(QLocalSocket* notice)
{
    if (notice != socket)
        return; // already over
    socket = nullptr;
    notice->disconnect(this);
    // A line still on its way is written out first; a connect still pending is given up.
    if (notice->state() == QLocalSocket::ConnectingState)
        notice->abort();
    notice->deleteLater();
    if (again)
        QTimer::singleShot(0, this, &ServiceNotice::tell);
}
