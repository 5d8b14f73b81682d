#ifndef TAVIX_LOCALSERVICE_H
#define TAVIX_LOCALSERVICE_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;
struct LocalServicePrivate;

// A local-socket server for one-line text commands. Each connection sends one line,
// ended by CR LF or by closing the connection; only the first line counts and must
// match a command exactly:
//
//   SHOW_MAIN_WINDOW            showMainWindowCommand()
//   UPDATE_TODO_ALARM <todo> <alarm> <done> <active> <time>
//                               Pool::updateTodoAlarm(...), written at once, then
//                               updateTodoAlarmCommand(...). The word may follow other
//                               text; the values are read after it. Done and active
//                               are 0 or 1. Ended by a close rather than CR LF, it must
//                               carry every field whole (CommandFields).
//   START_TASK_INSTANCING       every series caught up (SeriesInstancing) from the event
//                               loop: taskInstancesMade() once the pool holds them, then
//                               startTaskInstancingCommand() once they are written
//   SHUTDOWN                    shutdownCommand()
//   OPEN_PAGE_QCONTACTLOCALID:<id>
//                               openSmartPageForContact(id): the service asks for the
//                               caller's tasks after a call
//
// A first line holding any byte other than printable ASCII is malformed and dropped,
// logged. The store commands act on the process's pool, under the store lock, only when
// that pool exists and is loaded; otherwise they are logged and dropped (a command never
// opens the database). Their signals come after the change, so that screens refresh.
//
// Connections are read without blocking: a client that neither ends its line nor closes
// within ReadTimeoutMs is dropped unheard and never delays another. At most
// MaxConnections are served at once; a new one beyond that drops the oldest silent one.
// The socket lives in the user's runtime folder (Tavix::Paths::socketPath). When the
// server stops listening on its own (for example, out of file descriptors: noticed as its
// connections end) or its socket file goes (the file is followed), it is logged, and
// listening starts again, tried every WatchIntervalMs until it succeeds; a server that
// listens wakes for nothing else. Only a socket file is ever replaced there: a folder, a
// plain file or a FIFO in its place is left as it is, logged, and listening is tried
// again every WatchIntervalMs until the path is free.
//
// A server made with Commands::Ignore (the background service's liveness socket) serves
// its clients by the same rules but carries out nothing: a line proves that the server
// runs, and a whole printable one is handed on through lineHeard() to whoever listens.
class SeriesInstancing;

class LocalService : public QObject
{
    Q_OBJECT

public:
    // Longest accepted first line, in bytes, and how long a connection may take to send it.
    static constexpr int MaxCommandBytes = 1024;
    static constexpr int ReadTimeoutMs = 3000;
    // Connections served at once; after the server ran out of resources it serves fewer,
    // never below MinConnections.
    static constexpr int MaxConnections = 64;
    static constexpr int MinConnections = 4;
    static constexpr int WatchIntervalMs = 1000;
    // Connections that bring no command are reported at most once in this many seconds.
    static constexpr int SilentReportSeconds = 10;

    enum class Commands { Obey, Ignore };

    static LocalService* instance();

    explicit LocalService(QObject* parent = nullptr);
    explicit LocalService(Commands commands, QObject* parent = nullptr);
    ~LocalService() override;

    // Listens on name in the user's runtime folder, only for this user. A socket file
    // left by a dead server is replaced; a name that a live server holds, even one too
    // busy to take another connection, is refused (false, logged, takenByAnother()).
    // Any other failure (false, logged) leaves the server trying again in the background.
    bool start(const QString& name);
    void stop();
    // Whether the server listens right now.
    bool isRunning() const;
    // Whether the last start() found a live server on the name.
    bool takenByAnother() const;
    QString serviceName() const;

    // The client side, for every program that talks to a service: connects to the
    // service of the given name, waiting up to timeoutMs, writes message as it is and
    // closes once it is written. False when no service answers or the write failed.
    static bool sendCommand(const QString& name, const QByteArray& message, int timeoutMs = 2000);
    // A command that must be heard: sends line with its CR LF and waits, at most timeoutMs
    // in all, until the service has read it, which it shows by closing the connection.
    // False when no service answers, also when one is connected but stopped or too busy to
    // read (the system takes connections to a listening socket on the process's behalf);
    // listening tells those, and one whose backlog stays full, apart from a name that
    // nobody listens on. A full backlog is waited for without spinning (LocalConnection).
    static bool deliverCommand(const QString& name, const QByteArray& line, int timeoutMs,
                               bool* listening = nullptr);

signals:
    void showMainWindowCommand();
    void openSmartPageForContact(uint contactId);
    void shutdownCommand();
    // An alarm's state changed elsewhere and the pool took it: its task, the alarm, the
    // task's done flag, the alarm's active flag and its time in seconds since 1970 (UTC).
    void updateTodoAlarmCommand(int todoId, int alarmId, int done, int active, uint alarmTime);
    // Every recurrence got its due instances; they may still wait to be written.
    void taskInstancesMade();
    // Every recurrence got its due instances and the store was saved.
    void startTaskInstancingCommand();
    // Commands::Ignore only: a whole first line came, without its line end.
    void lineHeard(const QByteArray& line);

private slots:
    void localServerConnection();
    // Instances every series of the started pool, series by series.
    void instanceSeries();

private:
    // The run of START_TASK_INSTANCING, made at the first.
    SeriesInstancing* instancing = nullptr;
    enum class Listening { Started, Taken, Failed };
    Listening listen(QString* reason);
    void watchServer();
    void armWatch();
    void readSocket(QLocalSocket* socket);
    void socketClosed(QLocalSocket* socket);
    void socketTimedOut(QLocalSocket* socket);
    void finish(QLocalSocket* socket, bool closed, bool timedOut);
    void drop(int index);
    void makeRoom(int limit);
    void reportSilent(QLocalSocket* socket);
    void obey(const QByteArray& line);
    void obeyAlarmUpdate(const QString& line, const QString& command);
    // One INFO line for every command that was carried out.
    static void reportObeyed(const QString& command);

    std::unique_ptr<LocalServicePrivate> d;
};

#endif
