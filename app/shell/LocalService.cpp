#include "LocalService.h"

#include "Pool.h"
#include "StoreLocker.h"
#include "TavixLog.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <array>

struct LocalServicePrivate {
    QLocalServer* server = nullptr;
    QString name;
};

namespace {

// Bytes received so far and whether the connection was handled, kept on the socket.
const char* const BufferProperty = "tavixCommandBuffer";
const char* const DoneProperty = "tavixCommandDone";
const QString TimerName = QStringLiteral("tavixCommandTimer");
// Once a client has sent something without a line end, this much quiet ends its line.
const int QuietAfterDataMs = 250;
// How long a probe waits for a server that may hold the name.
const int ProbeTimeoutMs = 500;

const QLatin1String LineEnd("\r\n");

QRegularExpression exact(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Whether a live server answers on name.
bool serverAnswers(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool answers = probe.waitForConnected(ProbeTimeoutMs);
    probe.abort();
    return answers;
}

// Reads what the socket holds into its buffer, never beyond one byte over the cap.
QByteArray appendAvailable(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(BufferProperty).toByteArray();
    if (buffer.size() <= LocalService::MaxCommandBytes && socket->bytesAvailable() > 0) {
        buffer += socket->read(LocalService::MaxCommandBytes + 1 - buffer.size());
        socket->setProperty(BufferProperty, buffer);
    }
    return buffer;
}

// The process's task store when it is loaded, else null (logged). Never creates a pool:
// a command from another process must not open the database. The caller holds the
// store lock.
Tavix::Pool* startedPool(const QString& line)
{
    if (Tavix::Pool::exists()) {
        Tavix::Pool* pool = Tavix::Pool::instance();
        if (pool->started)
            return pool;
    }
    tWarning() << "No task store loaded; command ignored:" << line;
    return nullptr;
}

} // namespace

LocalService* LocalService::instance()
{
    static LocalService* service = nullptr;
    if (!service)
        service = new LocalService;
    return service;
}

LocalService::LocalService(QObject* parent)
    : QObject(parent)
    , d(new LocalServicePrivate)
{
    d->server = new QLocalServer(this);
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(d->server, &QLocalServer::newConnection, this, &LocalService::localServerConnection);
}

LocalService::~LocalService() = default;

bool LocalService::start(const QString& name)
{
    // A second start moves the service to the new name.
    if (isRunning())
        stop();
    d->name = name;
    // Listening replaces a socket file of the same name, so first make sure no live
    // server holds it; a file nobody answers on was left by a server that died.
    bool listening = false;
    if (!serverAnswers(name)) {
        if (!QLocalServer::removeServer(name))
            tWarning() << "Cannot remove previous service.";
        listening = d->server->listen(name);
    }
    if (!listening) {
        tWarning() << "Cannot start listening on" << name;
        return false;
    }
    return true;
}

void LocalService::stop()
{
    if (d->server->isListening())
        d->server->close(); // closing removes the socket file this server made
}

bool LocalService::isRunning() const
{
    return !d->name.isEmpty() && d->server->isListening();
}

QString LocalService::serviceName() const
{
    return d->name;
}

void LocalService::localServerConnection()
{
    while (d->server->hasPendingConnections()) {
        QLocalSocket* socket = d->server->nextPendingConnection();
        if (!socket) {
            tWarning() << "NULL socket:" << socket;
            continue;
        }
        auto* timer = new QTimer(socket);
        timer->setObjectName(TimerName);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [this, socket] { finishSocket(socket); });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readSocket(socket); });
        connect(socket, &QLocalSocket::readChannelFinished, socket, [this, socket] { finishSocket(socket); });
        timer->start(ReadTimeoutMs);
        // Bytes may already be waiting.
        if (socket->bytesAvailable() > 0)
            readSocket(socket);
    }
}

void LocalService::readSocket(QLocalSocket* socket)
{
    const QByteArray buffer = appendAvailable(socket);
    if (buffer.contains(LineEnd.data()) || buffer.contains('\0') || buffer.size() > MaxCommandBytes) {
        finishSocket(socket);
        return;
    }
    // A client that stops sending without a line end has said its line.
    if (auto* timer = socket->findChild<QTimer*>(TimerName, Qt::FindDirectChildrenOnly))
        timer->start(QuietAfterDataMs);
}

void LocalService::finishSocket(QLocalSocket* socket)
{
    if (socket->property(DoneProperty).toBool())
        return;
    socket->setProperty(DoneProperty, true);
    QByteArray bytes = appendAvailable(socket);
    socket->abort();
    socket->deleteLater();

    if (bytes.isEmpty()) {
        tWarning() << "No data received from socket:" << socket;
        return;
    }
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const int end = bytes.indexOf(LineEnd.data());
    if (end < 0 && bytes.size() > MaxCommandBytes) {
        tWarning() << "Command longer than" << MaxCommandBytes << "bytes dropped from socket:" << socket;
        return;
    }
    obey(QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes));
}

void LocalService::obey(const QString& line)
{
    static const QRegularExpression showMainWindow = exact(QStringLiteral("SHOW_MAIN_WINDOW"));
    static const QRegularExpression updateTodoAlarm =
        exact(QStringLiteral("UPDATE_TODO_ALARM ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)"));
    static const QRegularExpression startTaskInstancing = exact(QStringLiteral("START_TASK_INSTANCING"));
    static const QRegularExpression shutdown = exact(QStringLiteral("SHUTDOWN"));

    if (showMainWindow.match(line).hasMatch()) {
        emit showMainWindowCommand();
        return;
    }
    const QRegularExpressionMatch alarm = updateTodoAlarm.match(line);
    if (alarm.hasMatch()) {
        std::array<int, 4> ids{};
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            ids[i] = alarm.captured(i + 1).toInt(&ok);
        const uint alarmTime = ok ? alarm.captured(5).toUInt(&ok) : 0;
        if (!ok) {
            tWarning() << "Out-of-range number in alarm command ignored:" << line;
            return;
        }
        {
            Tavix::StoreLocker locker;
            Tavix::Pool* pool = startedPool(line);
            if (!pool)
                return;
            pool->updateTodoAlarm(ids[0], ids[1], ids[2], ids[3], alarmTime);
            pool->synchronizeToDatabase(); // logs what it could not write
        }
        emit updateTodoAlarmCommand(ids[0], ids[1], ids[2], ids[3], alarmTime);
        return;
    }
    if (line.startsWith(QLatin1String("UPDATE_TODO_ALARM"))) {
        tWarning() << "Malformed alarm command ignored:" << line;
        return;
    }
    if (startTaskInstancing.match(line).hasMatch()) {
        {
            Tavix::StoreLocker locker;
            Tavix::Pool* pool = startedPool(line);
            if (!pool)
                return;
            pool->instanceNextTodo(nullptr);
            pool->synchronizeToDatabase();
        }
        emit startTaskInstancingCommand();
        return;
    }
    if (shutdown.match(line).hasMatch())
        emit shutdownCommand();
}
