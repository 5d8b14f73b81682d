#include "LocalService.h"
#include "SeriesInstancing.h"

#include "CommandFields.h"
#include "FileWatch.h"
#include "LocalConnection.h"
#include "LogThrottle.h"
#include "Paths.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TavixLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One client: its socket and the bytes it sent so far.
struct Connection {
    QLocalSocket* socket = nullptr;
    QByteArray bytes;
};

// Which file a path names, told apart from a file put in its place.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

// The socket file at path, or nothing.
std::optional<FileId> socketFileId(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// What kind of file other than a socket is at path ("a folder", "a plain file", ...);
// empty for a socket or nothing.
QString otherFileKind(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISSOCK(info.st_mode))
        return QString();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("a plain file");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("a device file");
}

} // namespace

struct LocalServicePrivate {
    QLocalServer* server = nullptr;
    LocalService::Commands commands = LocalService::Commands::Obey;
    bool taken = false;
    QString name;
    QString path;
    // Listening was asked for and not stopped since: the watch brings the server back.
    bool wanted = false;
    // A failed attempt to listen again was reported; the next ones stay quiet.
    bool relistenReported = false;
    int maxConnections = LocalService::MaxConnections;
    QList<Connection> connections; // oldest first
    QTimer* watch = nullptr;
    // The socket file itself: its removal or replacement is heard of here, and nothing else
    // done in its folder (the user's runtime folder, busy with other programs' files)
    // wakes the server.
    FileWatch* socketWatch = nullptr;
    Tavix::LogThrottle silentReports{LocalService::SilentReportSeconds};
    Tavix::LogThrottle crowdReports{LocalService::SilentReportSeconds};

    // The socket file the server made.
    std::optional<FileId> socketFile;

    // Whether the server listens on its socket file. A server that failed to take a
    // connection closes its socket and deletes its file on its own, but still calls
    // itself listening (and must not be asked for its descriptor then); a file deleted
    // or replaced by someone else leaves it unreachable all the same.
    bool serverListens() const { return server->isListening() && socketFile && socketFileId(path) == socketFile; }

    int indexOf(const QLocalSocket* socket) const
    {
        for (int i = 0; i < connections.size(); ++i) {
            if (connections.at(i).socket == socket)
                return i;
        }
        return -1;
    }
};

namespace {

const QByteArray LineEnd("\r\n");
const QLatin1String AlarmWord("UPDATE_TODO_ALARM");
// Bytes read from one client at most: the longest line and its CR LF.
const int ReadLimit = LocalService::MaxCommandBytes + 2;

// What a socket path holds.
enum class Probe { Dead, Alive, Unknown };

// Whether a server listens on path, told apart without blocking. Only a refused
// connection or a missing file mean that nobody does: a server whose backlog is full
// answers "try again" and is alive.
Probe probe(const QString& path, int* error)
{
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= int(sizeof(address.sun_path))) {
        *error = ENAMETOOLONG;
        return Probe::Unknown;
    }
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return Probe::Unknown;
    }
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    *error = result == 0 ? 0 : errno;
    ::close(fd);
    if (result == 0 || *error == EAGAIN || *error == EINPROGRESS)
        return Probe::Alive;
    if (*error == ECONNREFUSED || *error == ENOENT)
        return Probe::Dead;
    return Probe::Unknown;
}

// What the bytes received so far make of the first line.
enum class Line { Waiting, Complete, Malformed, TooLong };

// closed: the client has closed, so a line without CR LF is complete. A CR that ends
// the bytes of an open connection may begin the line end, so it waits for the next byte.
Line firstLine(const QByteArray& bytes, bool closed, QByteArray* line)
{
    const int end = bytes.indexOf(LineEnd);
    const QByteArray first = end >= 0 ? bytes.left(end) : bytes;
    const bool open = end < 0 && !closed;
    const int last = first.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const uchar c = uchar(first.at(i));
        if (c >= 0x20 && c <= 0x7e)
            continue;
        if (c == '\r' && i == last && open)
            continue;
        return Line::Malformed;
    }
    const int length = open && first.endsWith('\r') ? last : first.size();
    if (length > LocalService::MaxCommandBytes)
        return Line::TooLong;
    if (open)
        return Line::Waiting;
    *line = first;
    return Line::Complete;
}

// Reads what the socket holds into the connection's bytes, never beyond ReadLimit.
void readAvailable(Connection& connection)
{
    const qint64 room = ReadLimit - connection.bytes.size();
    if (room > 0 && connection.socket->bytesAvailable() > 0)
        connection.bytes += connection.socket->read(room);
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
    : LocalService(Commands::Obey, parent)
{
}

LocalService::LocalService(Commands commands, QObject* parent)
    : QObject(parent)
    , d(new LocalServicePrivate)
{
    d->commands = commands;
    d->server = new QLocalServer(this);
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(d->server, &QLocalServer::newConnection, this, &LocalService::localServerConnection);
    d->watch = new QTimer(this);
    d->watch->setInterval(WatchIntervalMs);
    connect(d->watch, &QTimer::timeout, this, &LocalService::watchServer);
    d->socketWatch = new FileWatch(this);
    connect(d->socketWatch, &FileWatch::changed, this, &LocalService::watchServer);
}

LocalService::~LocalService()
{
    // The open connections go with the server; nothing they still report is read.
    d->connections.clear();
    delete d->server;
}

bool LocalService::start(const QString& name)
{
    // A second start moves the service to the new name.
    stop();
    d->name = name;
    d->path.clear();
    QString reason;
    Listening outcome = Listening::Failed;
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        reason = QStringLiteral("not a plain socket name");
    } else {
        d->path = Tavix::Paths::socketPath(name);
        if (d->path.isEmpty())
            reason = QStringLiteral("no private folder for the socket");
        else
            outcome = listen(&reason);
    }
    d->taken = outcome == Listening::Taken;
    if (outcome != Listening::Started) {
        tWarning() << "Cannot start listening on" << name << qPrintable(reason);
        if (outcome == Listening::Failed && !d->path.isEmpty()) {
            // Whatever is in the way may go: the watch keeps trying, quietly.
            d->wanted = true;
            d->relistenReported = true;
            d->watch->start();
        }
        return false;
    }
    d->wanted = true;
    d->relistenReported = false;
    armWatch();
    tInfo() << "Listening for commands on" << d->path;
    return true;
}

void LocalService::armWatch()
{
    // While the server listens it sleeps: its socket file tells of its removal, and a
    // server that ran out of descriptors is noticed as its connections end. Only where the
    // file cannot be followed, or while listening fails, the watch looks every second.
    // Followed again each time: a socket file made anew is a node of its own.
    const bool fileWatched = d->serverListens() && d->socketWatch->addPath(d->path);
    if (d->wanted && d->serverListens() && fileWatched)
        d->watch->stop();
    else if (d->wanted && !d->watch->isActive())
        d->watch->start();
}

LocalService::Listening LocalService::listen(QString* reason)
{
    // Listening replaces a socket file of the same name, so first make sure no live
    // server holds it; a file nobody answers on was left by a server that died. Any
    // other kind of file there is not ours to delete.
    const QString other = otherFileKind(d->path);
    if (!other.isEmpty()) {
        *reason = QStringLiteral("(%1 is in the way; it is left as it is)").arg(other);
        return Listening::Failed;
    }
    int error = 0;
    switch (probe(d->path, &error)) {
    case Probe::Alive:
        *reason = QStringLiteral("(another server answers there)");
        return Listening::Taken;
    case Probe::Unknown:
        *reason = QStringLiteral("(%1)").arg(QString::fromLocal8Bit(::strerror(error)));
        return Listening::Failed;
    case Probe::Dead:
        break;
    }
    if (socketFileId(d->path) && !QLocalServer::removeServer(d->path))
        tWarning() << "Cannot remove previous service.";
    if (!d->server->listen(d->path)) {
        *reason = QStringLiteral("(%1)").arg(d->server->errorString());
        return Listening::Failed;
    }
    d->socketFile = socketFileId(d->path);
    return Listening::Started;
}

void LocalService::stop()
{
    d->wanted = false;
    d->watch->stop();
    if (!d->path.isEmpty())
        d->socketWatch->removePath(d->path);
    if (d->server->isListening())
        d->server->close(); // closing removes the socket file this server made
}

bool LocalService::isRunning() const
{
    return !d->name.isEmpty() && d->serverListens();
}

bool LocalService::takenByAnother() const
{
    return d->taken;
}

QString LocalService::serviceName() const
{
    return d->name;
}

void LocalService::watchServer()
{
    if (!d->wanted)
        return;
    if (d->serverListens()) {
        armWatch();
        return;
    }
    if (!d->relistenReported) {
        int error = 0;
        if (probe(d->path, &error) == Probe::Alive) {
            // Another server answers on the name now; it is left alone.
            tError() << "Another server took over" << d->path << "- no longer serving commands there";
            d->wanted = false;
            d->watch->stop();
            return;
        }
        // The server closes itself when it cannot take a connection, typically when the
        // process has no file descriptor left: then it serves fewer clients from now on.
        const QString failure = d->server->errorString();
        tError() << "The command service stopped listening on" << d->path
                 << qPrintable(QStringLiteral("(%1);").arg(failure.isEmpty() ? QStringLiteral("socket file gone")
                                                                            : failure))
                 << d->connections.size() << "connections open";
        const int keep = qMax(int(MinConnections), d->connections.size() / 2);
        if (!failure.isEmpty() && keep < d->maxConnections) {
            d->maxConnections = keep;
            tWarning() << "Serving at most" << keep << "connections at once from now on";
            makeRoom(keep);
        }
        d->server->close(); // resets the server; its socket file is gone already
    }
    QString reason;
    switch (listen(&reason)) {
    case Listening::Started:
        tInfo() << "Listening for commands again on" << d->path;
        d->relistenReported = false;
        armWatch();
        return;
    case Listening::Taken:
        tError() << "Stopped serving commands on" << d->path << qPrintable(reason);
        stop();
        return;
    case Listening::Failed:
        if (!d->relistenReported)
            tWarning() << "Cannot listen again on" << d->path << qPrintable(reason) << "- trying again";
        d->relistenReported = true;
        if (!d->watch->isActive())
            d->watch->start();
        return;
    }
}

void LocalService::localServerConnection()
{
    while (d->server->hasPendingConnections()) {
        QLocalSocket* socket = d->server->nextPendingConnection();
        if (!socket) {
            tWarning() << "NULL socket:" << socket;
            continue;
        }
        makeRoom(d->maxConnections - 1);
        d->connections.append(Connection{socket, QByteArray()});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readSocket(socket); });
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] { socketClosed(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { socketClosed(socket); });
        // The socket's own timer: it goes with the connection, and a server whose clients
        // are gone sleeps on.
        auto* readTimeout = new QTimer(socket);
        readTimeout->setSingleShot(true);
        connect(readTimeout, &QTimer::timeout, this, [this, socket] { socketTimedOut(socket); });
        readTimeout->start(ReadTimeoutMs);
        // Bytes, or the end, may already be there.
        if (socket->bytesAvailable() > 0)
            readSocket(socket);
        else if (socket->state() != QLocalSocket::ConnectedState)
            socketClosed(socket);
    }
}

void LocalService::readSocket(QLocalSocket* socket)
{
    finish(socket, false, false);
}

void LocalService::socketClosed(QLocalSocket* socket)
{
    finish(socket, true, false);
}

void LocalService::socketTimedOut(QLocalSocket* socket)
{
    finish(socket, false, true);
}

void LocalService::finish(QLocalSocket* socket, bool closed, bool timedOut)
{
    const int index = d->indexOf(socket);
    if (index < 0)
        return; // already handled
    Connection& connection = d->connections[index];
    readAvailable(connection);
    QByteArray line;
    const Line state = firstLine(connection.bytes, closed, &line);
    if (state == Line::Waiting && !timedOut)
        return;
    const QByteArray bytes = connection.bytes;
    drop(index);

    if (bytes.isEmpty()) {
        reportSilent(socket);
        return;
    }
    if (d->commands == Commands::Ignore) {
        // Whatever came, the connection proved that the server runs.
        if (state == Line::Complete)
            emit lineHeard(line);
        return;
    }
    switch (state) {
    case Line::Complete:
        if (!bytes.contains(LineEnd) && !CommandFields::whole(line)) {
            tWarning() << "Incomplete alarm command dropped, its sender closed before the line end:" << line;
            return;
        }
        obey(line);
        return;
    case Line::Waiting:
        tWarning() << "Command without line end dropped after" << ReadTimeoutMs << "ms from socket:" << socket
                   << bytes.left(80);
        return;
    case Line::Malformed:
        tWarning() << "Malformed command dropped from socket:" << socket << bytes.left(80);
        return;
    case Line::TooLong:
        tWarning() << "Command longer than" << MaxCommandBytes << "bytes dropped from socket:" << socket;
        return;
    }
}

void LocalService::drop(int index)
{
    QLocalSocket* socket = d->connections.takeAt(index).socket;
    socket->abort();
    socket->deleteLater();
    // A server that closed itself for want of descriptors listens again once some are free.
    if (d->wanted && !d->watch->isActive() && !d->serverListens())
        QTimer::singleShot(0, this, &LocalService::watchServer);
}

void LocalService::makeRoom(int limit)
{
    while (d->connections.size() > qMax(0, limit)) {
        int oldest = 0;
        for (int i = 0; i < d->connections.size(); ++i) {
            if (d->connections.at(i).bytes.isEmpty()) {
                oldest = i;
                break;
            }
        }
        if (d->crowdReports.pass()) {
            QDebug line = tWarning();
            line << "Too many connections; dropped the oldest waiting one:" << d->connections.at(oldest).socket;
            if (d->crowdReports.heldBack() > 0)
                line << "and" << d->crowdReports.heldBack() << "more since the last report";
        }
        drop(oldest);
    }
}

void LocalService::reportSilent(QLocalSocket* socket)
{
    if (!d->silentReports.pass())
        return;
    QDebug line = tWarning();
    line << "No data received from socket:" << socket;
    if (d->silentReports.heldBack() > 0)
        line << "and" << d->silentReports.heldBack() << "more since the last report";
}

void LocalService::obey(const QByteArray& bytes)
{
    // Only printable ASCII gets here.
    const QString line = QString::fromLatin1(bytes);
    if (line == QLatin1String("SHOW_MAIN_WINDOW")) {
        reportObeyed(line);
        emit showMainWindowCommand();
        return;
    }
    const int word = line.indexOf(AlarmWord);
    if (word >= 0) {
        obeyAlarmUpdate(line, line.mid(word));
        return;
    }
    if (line == QLatin1String("START_TASK_INSTANCING")) {
        // Asked while the store still loads (the service asks as soon as the program
        // answers): the run follows the load.
        if (Tavix::Pool::exists() && !Tavix::Pool::instance()->started) {
            connect(Tavix::Pool::instance(), &Tavix::Pool::poolStarted, this, &LocalService::instanceSeries,
                    Qt::UniqueConnection);
            return;
        }
        if (startedPool(line))
            instanceSeries();
        return;
    }
    if (line == QLatin1String("SHUTDOWN")) {
        reportObeyed(line);
        emit shutdownCommand();
        return;
    }
    static const QRegularExpression contactPage(
        QRegularExpression::anchoredPattern(QStringLiteral("OPEN_PAGE_QCONTACTLOCALID:([1-9][0-9]{0,8})")));
    const QRegularExpressionMatch contact = contactPage.match(line);
    if (contact.hasMatch()) {
        reportObeyed(line);
        emit openSmartPageForContact(contact.captured(1).toUInt());
    }
}

void LocalService::reportObeyed(const QString& command)
{
    tInfo().noquote() << QStringLiteral("Applied the command \"%1\"").arg(command);
}

// command: the line from the command word on; whatever stands before it is not read.
void LocalService::obeyAlarmUpdate(const QString& line, const QString& command)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("UPDATE_TODO_ALARM ([0-9]+) ([0-9]+) ([01]) ([01]) ([0-9]+)")));
    const QRegularExpressionMatch values = pattern.match(command);
    if (!values.hasMatch()) {
        tWarning() << "Malformed alarm command ignored:" << line;
        return;
    }
    std::array<int, 4> ids{};
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ids[i] = values.captured(i + 1).toInt(&ok);
    const uint alarmTime = ok ? values.captured(5).toUInt(&ok) : 0;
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
    reportObeyed(command);
    emit updateTodoAlarmCommand(ids[0], ids[1], ids[2], ids[3], alarmTime);
}

void LocalService::instanceSeries()
{
    if (Tavix::Pool::exists())
        disconnect(Tavix::Pool::instance(), &Tavix::Pool::poolStarted, this, &LocalService::instanceSeries);
    // Series by series from the event loop: the screen answers meanwhile.
    if (!instancing) {
        instancing = new SeriesInstancing(this);
        connect(instancing, &SeriesInstancing::made, this, &LocalService::taskInstancesMade);
        connect(instancing, &SeriesInstancing::finished, this, [this] {
            reportObeyed(QStringLiteral("START_TASK_INSTANCING"));
            emit startTaskInstancingCommand();
        });
    }
    instancing->start();
}

bool LocalService::sendCommand(const QString& name, const QByteArray& message, int timeoutMs)
{
    const QString path = Tavix::Paths::socketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    if (!LocalConnection::open(&socket, path, timeoutMs, QIODevice::WriteOnly))
        return false;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            tWarning() << "Cannot send a command to" << name << qPrintable(socket.errorString());
            socket.abort();
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

bool LocalService::deliverCommand(const QString& name, const QByteArray& line, int timeoutMs, bool* listening)
{
    if (listening)
        *listening = false;
    const QString path = Tavix::Paths::socketPath(name);
    if (path.isEmpty())
        return false;
    QElapsedTimer waited;
    waited.start();
    const auto left = [&waited, timeoutMs] { return qMax(0, timeoutMs - int(waited.elapsed())); };
    QLocalSocket socket;
    if (!LocalConnection::open(&socket, path, timeoutMs, QIODevice::ReadWrite, listening))
        return false;
    socket.write(line + LineEnd);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(left())) {
            socket.abort();
            return false;
        }
    }
    // The service closes each connection once it has its line; nothing else is ever sent back.
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(left())
        && socket.state() != QLocalSocket::UnconnectedState) {
        socket.abort();
        return false;
    }
    return true;
}
