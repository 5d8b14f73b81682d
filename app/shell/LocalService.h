#ifndef TAVIX_LOCALSERVICE_H
#define TAVIX_LOCALSERVICE_H

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;
struct LocalServicePrivate;

// A local-socket server for one-line text commands. Each connection sends one line
// (ended by CR LF, by closing, or by a short pause); only the first line counts and
// must match a command exactly:
//
//   SHOW_MAIN_WINDOW            showMainWindowCommand()
//   UPDATE_TODO_ALARM <todo> <alarm> <done> <active> <time>
//                               Pool::updateTodoAlarm(...), written at once, then
//                               updateTodoAlarmCommand(...)
//   START_TASK_INSTANCING       Pool::instanceNextTodo(nullptr), written at once, then
//                               startTaskInstancingCommand()
//   SHUTDOWN                    shutdownCommand()
//
// The store commands act on the process's pool, under the store lock, only when that
// pool exists and is loaded; otherwise they are logged and dropped (a command never
// opens the database). Their signals come after the change, so that screens refresh.
//
// Connections are read without blocking: a client that says nothing is dropped after
// a short time and never delays another.
class LocalService : public QObject
{
    Q_OBJECT

public:
    // Longest accepted first line, in bytes, and how long a connection may stay silent.
    static const int MaxCommandBytes = 1024;
    static const int ReadTimeoutMs = 3000;

    static LocalService* instance();

    explicit LocalService(QObject* parent = nullptr);
    ~LocalService() override;

    // Listens on name, only for this user. A socket file left by a dead server is
    // removed; a name another live server holds is refused (false, logged).
    bool start(const QString& name);
    void stop();
    bool isRunning() const;
    QString serviceName() const;

signals:
    void showMainWindowCommand();
    void openSmartPageForContact(uint contactId); // reserved; never emitted
    void shutdownCommand();
    // An alarm's state changed elsewhere and the pool took it: its task, the alarm, the
    // task's done flag, the alarm's active flag and its time in seconds since 1970 (UTC).
    void updateTodoAlarmCommand(int todoId, int alarmId, int done, int active, uint alarmTime);
    // Every recurrence got its next instance and the store was saved.
    void startTaskInstancingCommand();

private slots:
    void localServerConnection();

private:
    void readSocket(QLocalSocket* socket);
    void finishSocket(QLocalSocket* socket);
    void obey(const QString& line);

    std::unique_ptr<LocalServicePrivate> d;
};

#endif
