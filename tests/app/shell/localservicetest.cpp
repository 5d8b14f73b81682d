/*
 * Drives a LocalService through real local sockets and checks which command lines it obeys, what
 * reaches the task database and how it treats clients that misbehave. The service is created in
 * the test's own thread, so the waits have to run the event loop for it to answer. A typical test
 * sets up its signal spies, sends bytes with sendAndWait and then compares signals, objects in the
 * pool and rows in the file. LoadedStore holds the process-wide pool for one test and deletes it
 * at the end, because other tests depend on there being none.
 */
#include "Alarm.h"
#include "Clock.h"
#include "DateText.h"
#include "LocalService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "Pool.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Name = QStringLiteral("TavixTestService");

// A client that has connected and written its bytes.
QLocalSocket* sendBytes(const QByteArray& bytes, QObject* parent)
{
    // The parent owns the client, also when the connection fails and null is returned, so callers
    // must not delete it.
    auto* client = new QLocalSocket(parent);
    client->connectToServer(Name);
    if (!client->waitForConnected(2000))
        return nullptr;
    // Empty bytes give a client that is connected but silent. The flush hands the bytes to the
    // socket now, without waiting for the event loop.
    if (!bytes.isEmpty()) {
        client->write(bytes);
        client->flush();
    }
    return client;
}

// Sends bytes and waits until the service has handled them and closed the connection.
bool sendAndWait(const QByteArray& bytes)
{
    // Being on the stack, the owner deletes the client on every way out of this function.
    QObject owner;
    QLocalSocket* client = sendBytes(bytes, &owner);
    if (!client)
        return false;
    // The service closing its end is the sign that it is done with the line. A service that keeps
    // the connection open makes this return false after 5 seconds.
    return QTest::qWaitFor([client] { return client->state() == QLocalSocket::UnconnectedState; }, 5000);
}

// The process's pool on the per-user database of the test's own home, loaded, with
// one task that has one alarm, both written.
class LoadedStore
{
public:
    // The pool is one per process, so two stores at the same time would share it and both delete
    // it.
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Todo* task = nullptr;
    Tavix::Alarm* alarm = nullptr;
    const QDateTime alarmTime{QDate(2011, 3, 1), QTime(9, 0), Qt::UTC};

    LoadedStore()
    {
        pool->start();
        task = pool->newTodo();
        alarm = pool->newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(alarmTime);
        alarm->is_active = true;
        alarm->modified();
        // The rows have to be in the file before a command arrives, since the tests look them up
        // there by id afterwards.
        pool->synchronizeToDatabase();
    }

    ~LoadedStore()
    {
        // The clock is static and would keep the moment a test fixed after the store is gone.
        Tavix::Clock::setFixed(QDateTime());
        delete pool;
    }

    // A daily series that began three days and two hours before now, written.
    Tavix::Recurrence* dailySeries(const QDateTime& now)
    {
        // With now at 16 March 12:00 the series starts on 13 March at 10:00, so the occurrences of
        // the 14th, 15th and 16th at 10:00 have all passed as well.
        const QDateTime start = now.addDays(-3).addSecs(-2 * 3600);
        Tavix::Todo* sample = pool->newSample();
        sample->setTimeZone(QStringLiteral("+00:00"));
        sample->setStartDate(start);
        sample->setEndDate(start.addSecs(1800));
        Tavix::Recurrence* rule = pool->newRecurrence();
        rule->is_active = true;
        rule->repeats = Tavix::Daily;
        rule->repeats_every = 1;
        rule->setSample(sample);
        rule->range_start = start;
        rule->range_end = start.addYears(1);
        pool->synchronizeToDatabase();
        return rule;
    }
};

// The rows of the database file as another reader sees them.
class StoredRows
{
public:
    StoredRows()
    {
        // A connection of its own reads the file apart from the pool, so it sees what was written
        // and not what the pool merely holds in memory.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(Tavix::Paths::databaseFile());
        db.open();
    }

    // Qt wants no database or query object left on a connection that is removed; the ones used
    // here are locals of the constructor and of row() and are gone by now.
    ~StoredRows() { QSqlDatabase::removeDatabase(Connection); }

    // The values of the first row the statement gives (empty when none).
    QVariantList row(const QString& sql) const
    {
        // A statement that fails gives an empty list too, so the caller's comparison fails and no
        // value is read from a missing row.
        QSqlQuery query(QSqlDatabase::database(Connection));
        QVariantList values;
        if (query.exec(sql) && query.next()) {
            for (int column = 0; column < query.record().count(); ++column)
                values.append(query.value(column));
        }
        return values;
    }

private:
    // The name is fixed, and adding a connection under a name in use replaces the old one, so let
    // one reader go before making the next.
    const QString Connection = QStringLiteral("localservicecheck");
};

} // namespace

class LocalServiceTest : public QObject
{
    Q_OBJECT

private:
    LocalService* service = nullptr;

private slots:
    void init()
    {
        service = new LocalService;
        // Spies in the tests attach to this running service, so it must listen before any client
        // connects.
        QVERIFY(service->start(Name));
        QVERIFY(service->isRunning());
        QCOMPARE(service->serviceName(), Name);
    }

    void cleanup()
    {
        delete service;
        service = nullptr;
    }

    void shouldObeyAWholeLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        // There is no line end here and the client does not hang up, yet the word must count as a
        // whole line.
        QTest::newRow("bare word") << QByteArray("SHOW_MAIN_WINDOW") << true;
        QTest::newRow("with CR LF") << QByteArray("SHOW_MAIN_WINDOW\r\n") << true;
        // The length is given because the text alone would end at the zero byte: 16 letters, the
        // zero and 4 more make 21. What follows the zero must not spoil the command.
        QTest::newRow("with a zero byte") << QByteArray("SHOW_MAIN_WINDOW\0junk", 21) << true;
        QTest::newRow("trailing blank") << QByteArray("SHOW_MAIN_WINDOW ") << false;
        QTest::newRow("lower case") << QByteArray("show_main_window") << false;
        // The empty line is the first line and uses up the connection's one command, so the valid
        // word after it is not obeyed.
        QTest::newRow("empty first line") << QByteArray("\r\nSHOW_MAIN_WINDOW") << false;
        QTest::newRow("only the first line counts") << QByteArray("SHUTDOWN\r\nSHOW_MAIN_WINDOW\r\n") << false;
    }

    void shouldObeyAWholeLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        // The spy has to exist before the bytes go out, or it would miss the signal.
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), shown ? 1 : 0);
    }

    void shouldApplyAnAlarmUpdateAndWriteIt_data()
    {
        QTest::addColumn<bool>("knownTask");
        QTest::addColumn<bool>("knownAlarm");
        QTest::newRow("both known") << true << true;
        QTest::newRow("unknown alarm") << true << false;
        QTest::newRow("unknown task") << false << true;
        QTest::newRow("both unknown") << false << false;
    }

    void shouldApplyAnAlarmUpdateAndWriteIt()
    {
        QFETCH(bool, knownTask);
        QFETCH(bool, knownAlarm);
        LoadedStore store;
        // An id 100 above the one just given stands for a row that this store has not made.
        const int todoId = knownTask ? store.task->todo_id : store.task->todo_id + 100;
        const int alarmId = knownAlarm ? store.alarm->alarm_id : store.alarm->alarm_id + 100;
        // This is 13 March 2011, 07:06:40 UTC, which differs from the store's 1 March 09:00, so a
        // changed alarm can be told from an untouched one.
        const QDateTime newTime = QDateTime::fromSecsSinceEpoch(1300000000, Qt::UTC);
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);

        // After the two ids come 1 for a task that is done, 0 for an alarm that is no longer
        // active, and the new alarm time in seconds since 1970.
        QVERIFY(sendAndWait(QStringLiteral("UPDATE_TODO_ALARM %1 %2 1 0 1300000000\r\n")
                                .arg(todoId)
                                .arg(alarmId)
                                .toLatin1()));

        // The signal carries the ids as they were sent, even when the store knows neither of them.
        QCOMPARE(alarm.count(), 1);
        const QList<QVariant> args = alarm.first();
        QCOMPARE(args.at(0).toInt(), todoId);
        QCOMPARE(args.at(1).toInt(), alarmId);
        QCOMPARE(args.at(2).toInt(), 1);
        QCOMPARE(args.at(3).toInt(), 0);
        QCOMPARE(args.at(4).toUInt(), 1300000000u);
        // The two halves of the command are independent: with an unknown alarm the task is still
        // marked done, and with an unknown task the alarm is still moved and switched off.
        QCOMPARE(store.task->is_done, knownTask);
        QCOMPARE(store.alarm->alarmTime(Tavix::Utc), knownAlarm ? newTime : store.alarmTime);
        QCOMPARE(store.alarm->is_active, !knownAlarm);
        // Nothing may be left waiting to be written; the command itself has to bring its changes
        // to the database.
        QVERIFY(store.pool->unsynchronized->isEmpty());
        StoredRows rows;
        const QVariantList task =
            rows.row(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(store.task->todo_id));
        QCOMPARE(task, QVariantList{knownTask ? 1 : 0});
        const QVariantList stored = rows.row(
            QStringLiteral("SELECT alarm_time, is_active FROM ALARM WHERE alarm_id = %1").arg(store.alarm->alarm_id));
        QCOMPARE(stored, (QVariantList{Tavix::DateText::format(knownAlarm ? newTime : store.alarmTime),
                                       knownAlarm ? 0 : 1}));
    }

    void shouldInstanceTheNextTodoAndWriteIt()
    {
        LoadedStore store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        // Fixing the clock keeps the expected dates the same on whatever day the test runs.
        Tavix::Clock::setFixed(now);
        Tavix::Recurrence* rule = store.dailySeries(now);
        // The expected instance is the one a day after the start of the range, 14 March 10:00, and
        // not the one nearest to now.
        const QDateTime next = rule->range_start.addDays(1);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);

        QVERIFY(sendAndWait("START_TASK_INSTANCING"));

        QCOMPARE(instancing.count(), 1);
        // One command makes one instance, although three occurrences after the first have already
        // passed.
        QCOMPARE(rule->todos->size(), 1);
        Tavix::Todo* instance = rule->todos->first();
        QCOMPARE(instance->start_date, next);
        QVERIFY(instance->todo_id > 0);
        QVERIFY(store.pool->unsynchronized->isEmpty());
        StoredRows rows;
        // The sample is a row of the same table and must stay out of the count. With a count of 1,
        // MIN gives the start of that single instance.
        QCOMPARE(rows.row(QStringLiteral("SELECT COUNT(*), MIN(start_date) FROM TODO_PROJECT"
                                         " WHERE recurrence_id = %1 AND is_sample = 0")
                              .arg(rule->recurrence_id)),
                 (QVariantList{1, Tavix::DateText::format(next)}));
        // The rule remembers how far it has got as one second past the new instance, here 14 March
        // 10:00:01.
        QCOMPARE(rows.row(QStringLiteral("SELECT instancing_date FROM RECURRENCE WHERE recurrence_id = %1")
                              .arg(rule->recurrence_id)),
                 QVariantList{Tavix::DateText::format(next.addSecs(1))});
    }

    void shouldLeaveStoreCommandsWithoutALoadedStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("poolExists");
        QTest::newRow("alarm, no pool") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000") << false;
        QTest::newRow("instancing, no pool") << QByteArray("START_TASK_INSTANCING\r\n") << false;
        QTest::newRow("alarm, pool not loaded") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000") << true;
        QTest::newRow("instancing, pool not loaded") << QByteArray("START_TASK_INSTANCING\r\n") << true;
    }

    void shouldLeaveStoreCommandsWithoutALoadedStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, poolExists);
        // instance() makes the pool, but without start() it is not loaded. The unique_ptr deletes
        // it at the end, so the rows that need no pool do not depend on their place in the table.
        std::unique_ptr<Tavix::Pool> pool(poolExists ? Tavix::Pool::instance() : nullptr);
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);

        QVERIFY(sendAndWait(bytes));

        // Without a loaded store even the signals stay out, so listeners are not told of a command
        // that was not carried out.
        QCOMPARE(alarm.count() + instancing.count(), 0);
        QVERIFY(log.contains("[WARNING ] No task store loaded; command ignored:"));
        // A socket command never makes a pool.
        QCOMPARE(Tavix::Pool::exists(), poolExists);
    }

    void shouldPassOnShutdown()
    {
        QSignalSpy shutdown(service, &LocalService::shutdownCommand);
        QVERIFY(sendAndWait("SHUTDOWN\r\n"));
        QCOMPARE(shutdown.count(), 1);
    }

    void shouldIgnoreAMalformedAlarmLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The numbers must be parted by exactly one blank, so the second blank makes the whole
        // line malformed.
        QTest::newRow("two blanks") << QByteArray("UPDATE_TODO_ALARM 7  12 1 0 1300000000");
        QTest::newRow("sixth number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000 5");
        QTest::newRow("missing number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 1300000000");
        QTest::newRow("not a number") << QByteArray("UPDATE_TODO_ALARM 7 x 1 0 1300000000");
        // The number has only digits but is beyond a 32-bit int, whose largest value is
        // 2147483647.
        QTest::newRow("id out of range") << QByteArray("UPDATE_TODO_ALARM 99999999999 12 1 0 1300000000");
        // The time is read as an unsigned 32-bit number; 4294967296 is one more than the largest,
        // 4294967295, and must not wrap round to 0.
        QTest::newRow("time out of range") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 4294967296");
        QTest::newRow("other digits") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 \xd9\xa1\xd9\xa2");
    }

    void shouldIgnoreAMalformedAlarmLine()
    {
        QFETCH(QByteArray, bytes);
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(alarm.count(), 0);
        QVERIFY(log.contains("[WARNING ]"));
        QVERIFY(log.contains("alarm command"));
    }

    void shouldServeSeveralClients()
    {
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QSignalSpy shutdown(service, &LocalService::shutdownCommand);
        QObject owner;
        // All three clients are connected before the event loop runs again. The totals are
        // compared and not the order, since the commands come over separate connections.
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW\r\n", &owner));
        QVERIFY(sendBytes("SHUTDOWN\r\n", &owner));
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW", &owner));
        QTRY_COMPARE(show.count(), 2);
        QTRY_COMPARE(shutdown.count(), 1);
    }

    void shouldNotLetASilentClientDelayAnother()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QObject owner;
        // The silent client connects first, so a service that waited for one client before turning
        // to the next would hold up the second.
        QLocalSocket* silent = sendBytes(QByteArray(), &owner);
        QVERIFY(silent);
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW\r\n", &owner));
        QTRY_COMPARE(show.count(), 1);
        // The silent client is still waiting for its time-out.
        QCOMPARE(silent->state(), QLocalSocket::ConnectedState);
        // The extra 3 seconds leave room for a slow machine on top of the service's own read
        // time-out.
        QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState,
                                  LocalService::ReadTimeoutMs + 3000);
        QVERIFY(log.contains("[WARNING ] No data received from socket:"));
    }

    void shouldDropAnOverlongLine()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QByteArray bytes("SHOW_MAIN_WINDOW");
        // The line starts with a valid command and has no end, and at four times the limit it is
        // too long whatever the limit is. The command at its head must not be obeyed.
        bytes += QByteArray(LocalService::MaxCommandBytes * 4, 'x');
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), 0);
        QVERIFY(log.contains("dropped"));
    }

    void shouldRefuseANameInUse()
    {
        LogCapture log;
        LocalService second;
        // A live server keeps its name: the second service must fail and leave the first one's
        // socket alone.
        QVERIFY(!second.start(Name));
        QVERIFY(!second.isRunning());
        QVERIFY(log.contains("[WARNING ] Cannot start listening on \"TavixTestService\""));
        // The first service still answers.
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait("SHOW_MAIN_WINDOW"));
        QCOMPARE(show.count(), 1);
    }

    void shouldReplaceTheSocketOfADeadServer()
    {
        const QString name = QStringLiteral("TavixStaleService");
        // On Unix a plain server name becomes a socket file of that name in the temporary
        // directory, so this is the path the service will want.
        const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
        // A socket file whose server is gone.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        // bind creates the socket file and closing the descriptor does not remove it. What remains
        // is a file that nobody listens on, as after a crash.
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
        ::close(fd);
        QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

        LocalService stale;
        QVERIFY(stale.start(name));
        QVERIFY(stale.isRunning());
        QFileInfo info(QString::fromLocal8Bit(path));
        // Other users of the machine may neither read nor write the socket, so they cannot send
        // commands through it.
        QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::WriteOther)));
        stale.stop();
        QVERIFY(!stale.isRunning());
        // Stopping ends the listening but keeps the name.
        QCOMPARE(stale.serviceName(), name);
    }

    void shouldMoveToANewName()
    {
        // Starting a service that already runs moves it: the new name is taken and the old one
        // must stop answering.
        QVERIFY(service->start("TavixOtherService"));
        QCOMPARE(service->serviceName(), QString("TavixOtherService"));
        QLocalSocket client;
        client.connectToServer(Name);
        QVERIFY(!client.waitForConnected(500));
    }
};

QTEST_GUILESS_MAIN(LocalServiceTest)
#include "localservicetest.moc"
