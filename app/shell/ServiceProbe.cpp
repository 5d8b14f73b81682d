#include "ServiceProbe.h"

#include "Clock.h"
#include "Paths.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

const QString ServiceProbe::ServiceName = QStringLiteral("TavixDaemonService");

ServiceProbe::ServiceProbe(QObject* parent)
    : QObject(parent)
    , socket(new QLocalSocket(this))
    , timeout(new QTimer(this))
{
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this] { finish(false); });
    connect(socket, &QLocalSocket::connected, this, [this] { finish(true); });
    connect(socket, &QLocalSocket::errorOccurred, this, [this] {
        if (timeout->isActive())
            finish(false);
    });
}

ServiceProbe::~ServiceProbe() = default;

bool ServiceProbe::connectWaiting(QLocalSocket* socket, int timeoutMs)
{
    socket->abort();
    const QString path = Tavix::Paths::socketPath(ServiceName);
    if (path.isEmpty())
        return false;
    socket->connectToServer(path, QIODevice::ReadWrite);
    return socket->waitForConnected(timeoutMs);
}

bool ServiceProbe::startService(QString* why)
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
    if (service.startDetached())
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(Tavix::Paths::daemonProgram(), service.errorString());
    return false;
}

void ServiceProbe::probe(int timeoutMs)
{
    socket->abort();
    const QString path = Tavix::Paths::socketPath(ServiceName);
    timeout->start(timeoutMs);
    if (path.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    socket->connectToServer(path, QIODevice::ReadWrite);
}

bool ServiceProbe::isProbing() const
{
    return timeout->isActive();
}

void ServiceProbe::finish(bool running)
{
    if (!timeout->isActive())
        return;
    timeout->stop();
    socket->abort();
    emit answered(running);
}
