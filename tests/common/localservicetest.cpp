/*
 * Drives a LocalService in the test's own process through real Unix sockets: raw clients write
 * bytes, and signal spies, the captured log and the database show what came of them. Service and
 * clients mostly share one thread, so nothing is accepted, read or closed until a wait turns the
 * event loop. init() starts a new service on the shared name before every test and cleanup()
 * removes it. Tests of store commands put a loaded pool beside it, fix the clock and read the
 * results back over a second database connection. The database outlives the single test, so rows
 * written by one are still there for the next.
 */
#include "Alarm.h"
#include "Clock.h"
#include "DateText.h"
#include "LocalService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "WakeProbe.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The name init() starts the service on and the default of socketFile() and Client. A test that
// needs a further service beside it takes another name, unless the clash is what it tests.
const QString Name = QStringLiteral("TavixTestService");

QString socketFile(const QString& name = Name)
{
    return Tavix::Paths::socketPath(name);
}

// The path has to fit sun_path together with its closing zero: qstrncpy() cuts a longer one to
// size, and the address would then name a different file.
sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
    return address;
}

// A plain client on a raw socket, so that a test can stop writing without closing, or
// close its writing side and still see when the service closes the connection.
class Client
{
public:
    // Leaves m_fd at -1 when no connection came about, so callers ask isConnected(). Waiting goes
    // through qWaitFor() because the service usually lives in this same thread and can empty its
    // backlog only while the event loop turns.
    explicit Client(const QString& name = Name)
    {
        const sockaddr_un address = addressOf(socketFile(name));
        // A full backlog asks to try again once the service has taken some.
        bool retry = true;
        const bool connected = QTest::qWaitFor([&] {
            // Each attempt takes a new socket, non-blocking so that a full backlog fails with
            // EAGAIN at once. A blocking connect() would stop the very thread that has to accept
            // it.
            m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                return true;
            // errno is read before close(), which may overwrite it. Any error but EAGAIN, such as
            // a missing socket file, ends the wait at once by returning true, so a client of a
            // dead name doesn't use up the five seconds.
            retry = errno == EAGAIN;
            ::close(m_fd);
            m_fd = -1;
            return !retry;
        }, 5000);
        // The result of the wait says only that trying ended, which a final refusal does too. m_fd
        // alone tells whether there is a connection.
        Q_UNUSED(connected)
    }

    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // A copy would close the same descriptor a second time, and by then its number could belong to
    // another socket.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool isConnected() const { return m_fd >= 0; }

    bool write(const QByteArray& bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed call where SIGPIPE would
        // end the test program. A partial send counts as failure, while empty input sends 0 of 0
        // bytes and succeeds.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // Closes the writing side: the client has said all it will say.
    void endWriting() const { ::shutdown(m_fd, SHUT_WR); }

    // Looks without waiting and without taking data away. A result of 0 is an orderly close,
    // EAGAIN means open and quiet, and another error, such as a reset, counts as closed. A client
    // that never connected reads as closed too, because recv() on -1 fails, so check isConnected()
    // first.
    bool isClosedByService() const
    {
        char byte = 0;
        const ssize_t result = ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return result == 0 || (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    bool waitUntilClosedByService(int timeoutMs = 5000) const
    {
        // Turning the event loop here is what lets a service in this thread read the bytes and
        // close; a plain sleep would wait in vain.
        return QTest::qWaitFor([this] { return isClosedByService(); }, timeoutMs);
    }

private:
    int m_fd = -1;
};

// Sends bytes as one client that then ends its writing, and waits until the service
// has handled them and closed the connection.
bool sendAndWait(const QByteArray& bytes)
{
    // False means that the client could not connect, that the bytes were not all taken, or that
    // the service kept the connection open for more than five seconds. Since writing ends, a line
    // without CR LF is ended by the close, and empty bytes make a connection that says nothing.
    Client client;
    if (!client.isConnected() || !client.write(bytes))
        return false;
    client.endWriting();
    return client.waitUntilClosedByService();
}

// The process's pool on the per-user database of the test's own home, loaded, with
// one task that has one alarm, both written.
class LoadedStore
{
public:
    // The destructor deletes this process-wide pool, so only one LoadedStore may live at a time
    // and no test may delete the pool itself.
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Todo* task = nullptr;
    Tavix::Alarm* alarm = nullptr;
    // Differs from the time the alarm commands carry, 1300000000, which is 13 March 2011 07:06:40
    // UTC, so an applied update can be told from an ignored one.
    const QDateTime alarmTime{QDate(2011, 3, 1), QTime(9, 0), Qt::UTC};

    LoadedStore()
    {
        pool->start();
        task = pool->newTodo();
        alarm = pool->newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(alarmTime);
        // The alarm starts active because the commands sent by the tests carry the active flag 0.
        // Only then does an applied command change something that can be seen.
        alarm->is_active = true;
        alarm->modified();
        pool->synchronizeToDatabase();
    }

    ~LoadedStore()
    {
        // Gives the clock a null time, as cleanup() does, so that a moment fixed by the test
        // doesn't last beyond its store.
        Tavix::Clock::setFixed(QDateTime());
        // The pool has to be gone for later tests: the rows without a pool in
        // shouldLeaveStoreCommandsWithoutALoadedStore() expect Pool::exists() to be false.
        delete pool;
    }

    // A daily series that began three days and two hours before now, written.
    Tavix::Recurrence* dailySeries(const QDateTime& now, int daysBack = 3)
    {
        // The two hours put today's occurrence into the past, so the first one ahead is
        // tomorrow's. With now at 16 March 12:00 and daysBack 3 the series starts on 13 March
        // 10:00, and a run makes those of 14, 15, 16 and 17 March: daysBack + 1 of them.
        const QDateTime start = now.addDays(-daysBack).addSecs(-2 * 3600);
        Tavix::Todo* sample = pool->newSample();
        // A fixed offset of zero has no daylight saving, so the tests can work out each occurrence
        // in UTC with addDays().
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
        // Writing here gives callers a stored rule whose recurrence_id they can use in queries,
        // and leaves only the run's own changes to be written later.
        pool->synchronizeToDatabase();
        return rule;
    }
};

// The rows of the database file as another reader sees them.
class StoredRows
{
public:
    // Opens a second connection to the file, so it sees what has been committed and nothing that
    // exists only in the pool's memory. The connection name is fixed, so two StoredRows must not
    // live at once: the second would replace the connection of the first.
    StoredRows()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(Tavix::Paths::databaseFile());
        db.open();
    }

    // Works without a complaint from Qt because no QSqlDatabase or QSqlQuery is kept as a member:
    // those in the constructor and in row() are locals and gone by now.
    ~StoredRows() { QSqlDatabase::removeDatabase(Connection); }

    // The first column of the first row the statement gives, as a number.
    int number(const QString& sql) const { return row(sql).value(0).toInt(); }

    // The values of the first row the statement gives (empty when none).
    QVariantList row(const QString& sql) const
    {
        // The query ends with this function, so its read lock on the file is released before the
        // event loop lets the pool write again.
        QSqlQuery query(QSqlDatabase::database(Connection));
        QVariantList values;
        if (query.exec(sql) && query.next()) {
            for (int column = 0; column < query.record().count(); ++column)
                values.append(query.value(column));
        }
        return values;
    }

private:
    const QString Connection = QStringLiteral("localservicecheck");
};

// What holds a socket name before a service starts on it.
enum class Holder { Nothing, DeadServer, LiveService, FullBacklog };

// A raw listening socket at path that takes no connection and whose backlog is full.
class BusyServer
{
public:
    // Fills the backlog by connecting clients that nobody accepts. If bind() or listen() fails,
    // m_full stays false, so a test that needs the full state has to check isFull().
    explicit BusyServer(const QString& path)
    {
        const sockaddr_un address = addressOf(path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 0) != 0)
            return;
        // Even a backlog of 0 may let some clients wait in the queue, so it connects until one is
        // turned away; 16 is only the upper limit of tries. The sockets don't block, because a
        // blocking connect() to a full backlog would hang here.
        for (int i = 0; i < 16; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Kept before connecting, so that the destructor closes the refused socket as well.
            // The others have to stay open, as they are what fills the backlog.
            m_clients.append(fd);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                // EAGAIN is how a Unix socket reports a full backlog. Another error leaves m_full
                // false, and the loop ends either way.
                m_full = errno == EAGAIN;
                return;
            }
        }
    }

    // Closes the descriptors and leaves the socket file on disk. The case of a dead server depends
    // on that, so don't remove the file here.
    ~BusyServer()
    {
        for (int fd : qAsConst(m_clients))
            ::close(fd);
        ::close(m_listener);
    }

    bool isFull() const { return m_full; }

private:
    int m_listener = -1;
    QList<int> m_clients;
    bool m_full = false;
};

} // namespace

// Has to stand outside the unnamed namespace, and before the test class whose data column stores a
// Holder in a QVariant.
Q_DECLARE_METATYPE(Holder)

class LocalServiceTest : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: made by init() and deleted by cleanup() for each test function and
    // each of its data rows.
    LocalService* service = nullptr;

private slots:
    void init()
    {
        service = new LocalService;
        QVERIFY(service->start(Name));
        QVERIFY(service->isRunning());
        QCOMPARE(service->serviceName(), Name);
    }

    void cleanup()
    {
        // Deleting the service gives up Name, which the next init() needs free to start on.
        delete service;
        service = nullptr;
        Tavix::Clock::setFixed(QDateTime());
    }

    void shouldListenInTheUsersRuntimeFolderAndTakeCommandsThroughTheHelper()
    {
        const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/") + Name;
        QCOMPARE(socketFile(), path);
        const QFileInfo info(path);
        QVERIFY(info.exists());
        // Neither the group nor others may read or write the socket: its user alone can send
        // commands.
        QVERIFY(!(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QSignalSpy show(service, &LocalService::showMainWindowCommand);

        QVERIFY(LocalService::sendCommand(Name, "SHOW_MAIN_WINDOW"));
        // Waited for, since the command having been sent doesn't mean that the service has read it
        // yet.
        QTRY_COMPARE(show.count(), 1);
        QVERIFY(!LocalService::sendCommand(QStringLiteral("TavixNobodyListens"), "SHOW_MAIN_WINDOW"));
    }

    // Three outcomes are told apart: obeyed, ignored as an unknown word without a malformed
    // warning, and dropped as malformed.
    void shouldObeyAWholeLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("bare word") << QByteArray("SHOW_MAIN_WINDOW") << true << false;
        QTest::newRow("with CR LF") << QByteArray("SHOW_MAIN_WINDOW\r\n") << true << false;
        // The length is given because a QByteArray built from a plain literal stops at its first
        // zero byte: 16 letters, CR, LF and two odd bytes make 20. Those two come after the line
        // end, so they don't spoil the command.
        QTest::newRow("odd bytes after the first line") << QByteArray("SHOW_MAIN_WINDOW\r\n\0\xff", 20) << true
                                                        << false;
        // A blank is an allowed character, so the line is well formed, but it no longer equals the
        // command word. The lower-case row is ignored in the same way.
        QTest::newRow("trailing blank") << QByteArray("SHOW_MAIN_WINDOW ") << false << false;
        QTest::newRow("lower case") << QByteArray("show_main_window") << false << false;
        QTest::newRow("empty first line") << QByteArray("\r\nSHOW_MAIN_WINDOW") << false << false;
        // The second line would show the window if it were read, so a count of 0 proves that
        // reading stops at the first CR LF.
        QTest::newRow("only the first line counts") << QByteArray("SHUTDOWN\r\nSHOW_MAIN_WINDOW\r\n") << false
                                                    << false;
        // 16 letters, the zero and "junk" make 21 bytes. Here the zero is inside the line, as no
        // CR LF comes before it, and the line is refused whole, not cut at the zero.
        QTest::newRow("zero byte") << QByteArray("SHOW_MAIN_WINDOW\0junk", 21) << false << true;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfSHOW_MAIN_WINDOW") << false << true;
        // Only CR and LF together end a line. Either one alone is a control character within the
        // line and makes it malformed, even if the client then closes.
        QTest::newRow("line feed alone") << QByteArray("SHOW_MAIN_WINDOW\n") << false << true;
        QTest::newRow("carriage return alone") << QByteArray("SHOW_MAIN_WINDOW\r") << false << true;
        QTest::newRow("tab") << QByteArray("SHOW_MAIN_WINDOW\t") << false << true;
        QTest::newRow("non-ASCII letter") << QByteArray("SHOW_MAIN_WIND\xc3\x96W") << false << true;
    }

    void shouldObeyAWholeLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QFETCH(bool, malformed);
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), shown ? 1 : 0);
        // Compared with the flag, not just looked for, so that a row with an unknown word also
        // fails if it is reported as malformed.
        QCOMPARE(log.contains("[WARNING ] Malformed command dropped from socket:"), malformed);
    }

    // Task and alarm are looked up separately: an unknown id on one side must not keep the other
    // from being changed. The prefix rows show that the command is found after other text in its
    // line.
    void shouldApplyAnAlarmUpdateAndWriteIt_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("knownTask");
        QTest::addColumn<bool>("knownAlarm");
        QTest::newRow("both known") << QByteArray() << true << true;
        QTest::newRow("unknown alarm") << QByteArray() << true << false;
        QTest::newRow("unknown task") << QByteArray() << false << true;
        QTest::newRow("both unknown") << QByteArray() << false << false;
        QTest::newRow("a character before the word") << QByteArray("x") << true << true;
        QTest::newRow("blanks before the word") << QByteArray("  ") << true << true;
        QTest::newRow("other words before it") << QByteArray("NOTE 5 6 ") << true << true;
    }

    void shouldApplyAnAlarmUpdateAndWriteIt()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(bool, knownTask);
        QFETCH(bool, knownAlarm);
        LoadedStore store;
        // Adding 100 gives an id the store should not hold, while the real task and alarm stay at
        // hand to prove that they were left alone.
        const int todoId = knownTask ? store.task->todo_id : store.task->todo_id + 100;
        const int alarmId = knownAlarm ? store.alarm->alarm_id : store.alarm->alarm_id + 100;
        const QDateTime newTime = QDateTime::fromSecsSinceEpoch(1300000000, Qt::UTC);
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        LogCapture log;
        // The values after the two ids are the done flag 1, the active flag 0 and the new time in
        // seconds since 1970.
        const QString command = QStringLiteral("UPDATE_TODO_ALARM %1 %2 1 0 1300000000").arg(todoId).arg(alarmId);

        QVERIFY(sendAndWait(prefix + command.toLatin1() + "\r\n"));

        QCOMPARE(alarm.count(), 1);
        // The opening quote stands directly before the command word, so this also checks that a
        // prefix such as "NOTE 5 6 " is left out of the report.
        QCOMPARE(log.count(QStringLiteral("Applied the command \"%1\"").arg(command)), 1);
        const QList<QVariant> args = alarm.first();
        QCOMPARE(args.at(0).toInt(), todoId);
        QCOMPARE(args.at(1).toInt(), alarmId);
        QCOMPARE(args.at(2).toInt(), 1);
        QCOMPARE(args.at(3).toInt(), 0);
        QCOMPARE(args.at(4).toUInt(), 1300000000u);
        // The done flag changes only a known task. The alarm's time and active flag depend only on
        // a known alarm, so with one id unknown the other half still applies.
        QCOMPARE(store.task->is_done, knownTask);
        QCOMPARE(store.alarm->alarmTime(Tavix::Utc), knownAlarm ? newTime : store.alarmTime);
        QCOMPARE(store.alarm->is_active, !knownAlarm);
        // Checked without waiting: the change has to be written by the time the service closes the
        // connection.
        QVERIFY(store.pool->unsynchronized->isEmpty());
        StoredRows rows;
        const QVariantList task =
            rows.row(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(store.task->todo_id));
        QCOMPARE(task, QVariantList{knownTask ? 1 : 0});
        const QVariantList stored = rows.row(
            QStringLiteral("SELECT alarm_time, is_active FROM ALARM WHERE alarm_id = %1").arg(store.alarm->alarm_id));
        // The inner parentheses are needed, since the preprocessor would otherwise take the comma
        // between the braces as the start of another macro argument.
        QCOMPARE(stored, (QVariantList{Tavix::DateText::format(knownAlarm ? newTime : store.alarmTime),
                                       knownAlarm ? 0 : 1}));
    }

    // A line cut by a pause is read whole, once its end or the close arrives; a line
    // that never ends is not obeyed.
    void shouldWaitForTheLineEndOrTheClose_data()
    {
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("applied");
        // Added to the 13 sent before the pause, the eight zeros make 1300000000. The close then
        // ends the line.
        QTest::newRow("rest, then close") << QByteArray("00000000") << true << true;
        QTest::newRow("rest with CR LF, left open") << QByteArray("00000000\r\n") << false << true;
        // All ten digits have arrived here, yet with neither CR LF nor a close more could follow,
        // so the line is dropped at the time-out.
        QTest::newRow("rest, left open") << QByteArray("00000000") << false << false;
        QTest::newRow("nothing more, left open") << QByteArray() << false << false;
        // Cut in its time by the close: taken whole it would set the alarm to 1970.
        QTest::newRow("nothing more, then close") << QByteArray() << true << false;
    }

    void shouldWaitForTheLineEndOrTheClose()
    {
        QFETCH(QByteArray, rest);
        QFETCH(bool, closes);
        QFETCH(bool, applied);
        LoadedStore store;
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        Client client;
        QVERIFY(client.isConnected());
        QVERIFY(client.write(QStringLiteral("UPDATE_TODO_ALARM %1 %2 1 0 13")
                                 .arg(store.task->todo_id)
                                 .arg(store.alarm->alarm_id)
                                 .toLatin1()));

        // The pause is the input here: far longer than a sender needs between two writes,
        // well within the time a connection has.
        QTest::qWait(LocalService::ReadTimeoutMs / 2);
        // After half the time-out the cut line must be neither obeyed nor given up, or the rest
        // sent below would come too late.
        QCOMPARE(alarm.count(), 0);
        QVERIFY(!client.isClosedByService());
        if (!rest.isEmpty())
            QVERIFY(client.write(rest));
        if (closes)
            client.endWriting();

        // Rows that stay open without a line end are closed by the read time-out, so the wait has
        // to be longer than it; three seconds are the margin.
        QVERIFY(client.waitUntilClosedByService(LocalService::ReadTimeoutMs + 3000));
        QCOMPARE(alarm.count(), applied ? 1 : 0);
        const QDateTime expected = applied ? QDateTime::fromSecsSinceEpoch(1300000000, Qt::UTC) : store.alarmTime;
        QCOMPARE(store.alarm->alarmTime(Tavix::Utc), expected);
        // The warning depends on how the wait ended: a close leaves an incomplete command, while a
        // time-out leaves one without a line end. A row that was applied must log neither.
        QCOMPARE(log.contains(closes ? "[WARNING ] Incomplete alarm command dropped"
                                     : "[WARNING ] Command without line end dropped after"),
                 !applied);
    }

    // Many series take a while: the thread that runs them answers between them, and a
    // second request makes nothing twice.
    void shouldAnswerBetweenTheSeriesOfALongInstancingAndMakeEachOccurrenceOnce()
    {
        LoadedStore store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Tavix::Clock::setFixed(now);
        // 300 series of 41 occurrences each make 12300 tasks, enough work for the event loop to
        // turn in the middle of it.
        const int series = 300;
        const int daysBack = 40;
        for (int i = 0; i < series; ++i)
            store.dailySeries(now, daysBack);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);
        // Counts the turns of the event loop that find the run half done: some occurrences
        // made, not all.
        const int before = store.pool->todos->size();
        // The tasks already in the pool plus daysBack + 1 for each series. The timer compares with
        // this to tell a run half done from one not begun or already complete.
        const int all = before + series * (daysBack + 1);
        int turns = 0;
        QTimer ping;
        // An interval of 0 fires on each turn of the event loop, so the counter measures how often
        // the run gives way to it.
        ping.setInterval(0);
        connect(&ping, &QTimer::timeout, this, [&] {
            const int made = store.pool->todos->size();
            if (made > before && made < all)
                ++turns;
        });
        ping.start();

        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));
        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));
        // The signal comes when a run has ended, not when the request is read. It may already have
        // arrived during the second sendAndWait(), so this looks at the count and doesn't wait for
        // a new signal.
        QTRY_VERIFY_WITH_TIMEOUT(!instancing.isEmpty(), 60000);
        ping.stop();
        QVERIFY2(turns > 0, "the event loop never ran while the series were instanced");
        // The second request came while the run went on, or after it: either way nothing
        // is made twice.
        QTRY_VERIFY(store.pool->unsynchronized->isEmpty());
        StoredRows rows;
        // Each series once: from the day after its start up to the first occurrence ahead.
        QCOMPARE(rows.row(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT recurrence_id || start_date) FROM "
                                         "TODO_PROJECT WHERE is_sample = 0 AND recurrence_id > 0")),
                 (QVariantList{series * (daysBack + 1), series * (daysBack + 1)}));
        QVERIFY(store.pool->unsynchronized->isEmpty());
    }

    // The new tasks can show as soon as they are made, before they are written; then the
    // series are written whole: at every turn of the event loop a series has in the store
    // either none of its new occurrences and its former instancing date, or all of them
    // and the new date, so that a program ended at any moment makes nothing twice and
    // loses nothing.
    void shouldShowTheSeriesOnceMadeAndWriteEachSeriesWhole()
    {
        LoadedStore store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Tavix::Clock::setFixed(now);
        const int series = 150;
        // The 40 days back given to dailySeries() plus the one occurrence ahead. The series left
        // by the test before also have 41 each; if the two numbers differed, the query for
        // half-written series would count those old ones.
        const int each = 41; // from the day after the start up to the first one ahead
        for (int i = 0; i < series; ++i)
            store.dailySeries(now, each - 1);
        const int before = store.pool->todos->size();
        StoredRows stored;
        const QString instances =
            QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample = 0 AND recurrence_id > 0");
        // One row per series: moved tells whether its instancing date lies after now, and made
        // counts its stored occurrences. IFNULL lets a series never instanced count as not moved,
        // and the LEFT JOIN keeps series that have no occurrence yet. The dates are compared as
        // text.
        const QString seriesOf = QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT IFNULL(r.instancing_date, '') > '%1' AS moved, COUNT(t.todo_id) AS made "
            "FROM RECURRENCE r LEFT JOIN TODO_PROJECT t ON t.recurrence_id = r.recurrence_id AND t.is_sample = 0 "
            "GROUP BY r.recurrence_id) WHERE %2")
                                     .arg(Tavix::DateText::format(now));
        // The first arg() fills the %2 left in seriesOf with a condition that brings a new %1, and
        // the second arg() puts the 41 there. The order of the two calls matters.
        const QString halfWritten = seriesOf.arg(QStringLiteral("NOT ((moved AND made = %1) OR (NOT moved AND made = 0))").arg(each));
        const QString written = seriesOf.arg(QStringLiteral("moved"));
        // Earlier tests' series stay in the store, written.
        const int storedBefore = stored.number(instances);
        const int writtenBefore = stored.number(written);
        // Ties the connection below to this function: the service lives on until cleanup(), and
        // its signal must not reach a lambda whose captured locals are gone.
        QObject context;
        int shownWith = 0;
        int storedWhenShown = -1;
        connect(service, &LocalService::taskInstancesMade, &context, [&] {
            shownWith = store.pool->todos->size();
            // Read inside the signal, at the moment the new tasks are complete in the pool. It has
            // to equal storedBefore, which proves that showing them doesn't wait for the writing.
            storedWhenShown = stored.number(instances);
        });
        QSignalSpy done(service, &LocalService::startTaskInstancingCommand);
        int turnsHalfWritten = 0;
        int turnsPartly = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] {
            // Adds up over all turns, so a single series seen half written at any moment makes the
            // test fail.
            turnsHalfWritten += stored.number(halfWritten);
            const int seriesWritten = stored.number(written) - writtenBefore;
            // Counts the turns that find some of this test's series written and others not, which
            // shows that the event loop runs between the writes.
            if (seriesWritten > 0 && seriesWritten < series)
                ++turnsPartly;
        });
        turn.start();

        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));
        QVERIFY(done.wait(60000));
        turn.stop();
        // 150 series of 41 make 6150 new tasks, all in the pool when the signal came.
        QCOMPARE(shownWith, before + series * each);
        QCOMPARE(storedWhenShown, storedBefore);
        QCOMPARE(turnsHalfWritten, 0);
        QVERIFY2(turnsPartly > 0, "the series were written in one step");
        QCOMPARE(stored.row(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT recurrence_id || start_date) FROM "
                                           "TODO_PROJECT WHERE is_sample = 0 AND recurrence_id > 0")),
                 (QVariantList{storedBefore + series * each, storedBefore + series * each}));
        QCOMPARE(stored.number(written), writtenBefore + series);
        QVERIFY(store.pool->unsynchronized->isEmpty());
    }

    // A background job that holds the store (the home's previews, read anew) is not waited
    // for on the screen's thread: the run goes on once the store is free.
    void shouldKeepTheEventLoopTurningWhileABackgroundJobHoldsTheStore()
    {
        LoadedStore store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Tavix::Clock::setFixed(now);
        for (int i = 0; i < 20; ++i)
            store.dailySeries(now, 10);
        const int before = store.pool->todos->size();
        // The two flags are the only talk between the threads: held says that the job has the
        // store, and letGo tells it to give the store back.
        std::atomic<bool> held{false};
        std::atomic<bool> letGo{false};
        std::unique_ptr<QThread> job(QThread::create([&] {
            // Holds the store until the thread's function returns. held is set only after the lock
            // is taken, so the test goes on with the store surely blocked.
            Tavix::StoreLocker locker;
            held = true;
            while (!letGo)
                QThread::msleep(5);
        }));
        job->start();
        QTRY_VERIFY(held);
        QSignalSpy done(service, &LocalService::startTaskInstancingCommand);
        int turnsWhileHeld = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] { ++turnsWhileHeld; });
        turn.start();

        // If the request blocked this thread on the store, the test would hang here, because letGo
        // is set further down on the same thread.
        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));
        // More than 20 turns with the store still held show that the run keeps off the lock and
        // doesn't stop the loop.
        QTRY_VERIFY(turnsWhileHeld > 20);
        turn.stop();
        // Nothing may be made while another thread holds the store. This has to be read before
        // letGo is set.
        QCOMPARE(store.pool->todos->size(), before);
        letGo = true;
        QVERIFY(job->wait(10000));
        QVERIFY(done.wait(30000));
        // 20 series, each with the 10 days back and the one occurrence ahead, make 220 tasks.
        QCOMPARE(store.pool->todos->size(), before + 20 * 11);
        QVERIFY(store.pool->unsynchronized->isEmpty());
    }

    void shouldInstanceTheNextTodoAndWriteIt()
    {
        LoadedStore store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Tavix::Clock::setFixed(now);
        Tavix::Recurrence* rule = store.dailySeries(now);
        // The start itself gets no new task: the series begins on 13 March 10:00 and the first one
        // made is for 14 March 10:00.
        const QDateTime next = rule->range_start.addDays(1);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);

        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));

        QVERIFY(instancing.wait(5000));
        QCOMPARE(instancing.count(), 1);
        // The series catches up at once: three days back up to the first occurrence ahead.
        const QDateTime ahead = rule->range_start.addDays(4);
        QCOMPARE(rule->todos->size(), 4);
        Tavix::Todo* instance = rule->todos->first();
        QCOMPARE(instance->start_date, next);
        QVERIFY(instance->todo_id > 0);
        QVERIFY(store.pool->unsynchronized->isEmpty());
        StoredRows rows;
        QCOMPARE(rows.row(QStringLiteral("SELECT COUNT(*), MIN(start_date) FROM TODO_PROJECT"
                                         " WHERE recurrence_id = %1 AND is_sample = 0")
                              .arg(rule->recurrence_id)),
                 (QVariantList{4, Tavix::DateText::format(next)}));
        QCOMPARE(rows.row(QStringLiteral("SELECT instancing_date FROM RECURRENCE WHERE recurrence_id = %1")
                              .arg(rule->recurrence_id)),
                 QVariantList{Tavix::DateText::format(ahead.addSecs(1))});
    }

    // The service asks as soon as the program answers, which may be while its store still
    // loads: the run follows the load, and the ask is never lost.
    void shouldInstanceOnceTheStoreLoadedWhenAskedWhileItLoads()
    {
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        int ruleId = 0;
        {
            LoadedStore made;
            Tavix::Clock::setFixed(now);
            ruleId = made.dailySeries(now)->recurrence_id;
        }
        // Fixed again because the destructor of LoadedStore has just cleared the clock. Without it
        // the run would catch up to today's real date and make far more than 4 tasks.
        Tavix::Clock::setFixed(now);
        std::unique_ptr<Tavix::Pool> pool(Tavix::Pool::instance());
        LogCapture log;
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);

        QVERIFY(sendAndWait("START_TASK_INSTANCING\r\n"));
        // sendAndWait() has returned, so the service has taken the request, but neither a finished
        // run nor a warning may show before start() loads the store.
        QCOMPARE(instancing.count(), 0);
        QVERIFY(!log.contains("No task store loaded"));
        QVERIFY(pool->start());

        QVERIFY(instancing.wait(5000));
        // Leaves time for a second run to show itself, because the request must lead to exactly
        // one.
        QTest::qWait(100);
        QCOMPARE(instancing.count(), 1);
        Tavix::Clock::setFixed(QDateTime());
        StoredRows rows;
        QCOMPARE(rows.row(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE recurrence_id = %1 AND is_sample = 0")
                              .arg(ruleId)),
                 QVariantList{4});
    }

    // Instancing with a pool that is not loaded has no row here, since that request is kept until
    // the load and not ignored.
    void shouldLeaveStoreCommandsWithoutALoadedStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("poolExists");
        QTest::newRow("alarm, no pool") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000") << false;
        QTest::newRow("instancing, no pool") << QByteArray("START_TASK_INSTANCING\r\n") << false;
        QTest::newRow("alarm, pool not loaded") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000") << true;
    }

    void shouldLeaveStoreCommandsWithoutALoadedStore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, poolExists);
        // Pool::instance() is called only for rows that want a pool; calling it for the others
        // would create the one whose absence they test. The pool is not started, so it counts as
        // not loaded.
        std::unique_ptr<Tavix::Pool> pool(poolExists ? Tavix::Pool::instance() : nullptr);
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);

        QVERIFY(sendAndWait(bytes));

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

    // Each row breaks one rule of the line: single blanks, exactly five numbers, flags of one
    // digit that are 0 or 1, and values within their range.
    void shouldIgnoreAMalformedAlarmLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two blanks") << QByteArray("UPDATE_TODO_ALARM 7  12 1 0 1300000000");
        QTest::newRow("sixth number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000 5");
        // With one number left out, 1300000000 lands in the place of the active flag and no time
        // follows.
        QTest::newRow("missing number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 1300000000");
        QTest::newRow("fewer values after other text") << QByteArray("x UPDATE_TODO_ALARM 7 12 1 0");
        QTest::newRow("not a number") << QByteArray("UPDATE_TODO_ALARM 7 x 1 0 1300000000");
        QTest::newRow("done flag 2") << QByteArray("UPDATE_TODO_ALARM 7 12 2 0 1300000000");
        QTest::newRow("active flag 7") << QByteArray("UPDATE_TODO_ALARM 7 12 1 7 1300000000");
        QTest::newRow("flag with two digits") << QByteArray("UPDATE_TODO_ALARM 7 12 01 0 1300000000");
        // The id is above 2147483647, the largest 32-bit signed number, and must be refused, not
        // wrapped into the id of some other task.
        QTest::newRow("id out of range") << QByteArray("UPDATE_TODO_ALARM 99999999999 12 1 0 1300000000");
        // This is 2 to the power of 32, one more than the largest unsigned 32-bit number. Wrapped
        // round it would become 0, which is the start of 1970.
        QTest::newRow("time out of range") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 4294967296");
    }

    void shouldIgnoreAMalformedAlarmLine()
    {
        QFETCH(QByteArray, bytes);
        LoadedStore store;
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(alarm.count(), 0);
        // Two loose checks, since not every row needs the same text: a line ended by the close can
        // also be refused as an incomplete alarm command.
        QVERIFY(log.contains("[WARNING ]"));
        QVERIFY(log.contains("alarm command"));
        QVERIFY(store.pool->unsynchronized->isEmpty());
        QCOMPARE(store.alarm->alarmTime(Tavix::Utc), store.alarmTime);
    }

    // The three connections are open together. Two lines end with CR LF while their clients stay
    // connected, the third by the close, and a SHUTDOWN among them only raises its signal and
    // doesn't keep the others from being served.
    void shouldServeSeveralClients()
    {
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QSignalSpy shutdown(service, &LocalService::shutdownCommand);
        Client first;
        Client second;
        Client third;
        QVERIFY(first.write("SHOW_MAIN_WINDOW\r\n"));
        QVERIFY(second.write("SHUTDOWN\r\n"));
        QVERIFY(third.write("SHOW_MAIN_WINDOW"));
        third.endWriting();
        QTRY_COMPARE(show.count(), 2);
        QTRY_COMPARE(shutdown.count(), 1);
    }

    void shouldNotLetASilentClientDelayAnother()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        Client silent;
        QVERIFY(silent.isConnected());
        QVERIFY(sendAndWait("SHOW_MAIN_WINDOW\r\n"));
        QCOMPARE(show.count(), 1);
        // The silent client is still waiting for its time-out.
        QVERIFY(!silent.isClosedByService());
        QVERIFY(silent.waitUntilClosedByService(LocalService::ReadTimeoutMs + 3000));
        QVERIFY(log.contains("[WARNING ] No data received from socket:"));
    }

    // The interval is measured by Tavix::Clock, so moving the fixed time stands in for waiting.
    void shouldReportEmptyConnectionsAtMostOncePerInterval()
    {
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Tavix::Clock::setFixed(now);
        LogCapture log;
        const QString line = QStringLiteral("[WARNING ] No data received from socket:");
        for (int i = 0; i < 5; ++i)
            QVERIFY(sendAndWait(QByteArray()));
        // The first of the five empty connections is reported and the other four are only counted.
        QCOMPARE(log.count(line), 1);

        // One second short of the interval the report is still held back, and the count of
        // unreported connections grows from 4 to 5.
        Tavix::Clock::setFixed(now.addSecs(LocalService::SilentReportSeconds - 1));
        QVERIFY(sendAndWait(QByteArray()));
        QCOMPARE(log.count(line), 1);

        // The limit itself already allows a report. It tells of the current connection and of the
        // 5 counted before it.
        Tavix::Clock::setFixed(now.addSecs(LocalService::SilentReportSeconds));
        QVERIFY(sendAndWait(QByteArray()));
        QCOMPARE(log.count(line), 2);
        QVERIFY(log.contains("and 5 more since the last report"));
    }

    void shouldDropTheOldestSilentConnectionWhenCrowded()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        // The oldest connection has begun its line; the next ones say nothing.
        std::vector<std::unique_ptr<Client>> clients;
        clients.push_back(std::make_unique<Client>());
        QVERIFY(clients.front()->write("SHOW_MAIN"));
        // With the one made above this opens MaxConnections + 1 clients, one more than the service
        // keeps, so exactly one has to go.
        for (int i = 1; i <= LocalService::MaxConnections; ++i) {
            clients.push_back(std::make_unique<Client>());
            QVERIFY(clients.back()->isConnected());
        }

        // Client 0 is older but has begun a line, so the choice falls on client 1, the oldest that
        // said nothing. The checks on the others come before the newcomer below, which may push
        // out a further silent one.
        QVERIFY(clients.at(1)->waitUntilClosedByService());
        QVERIFY(log.contains("[WARNING ] Too many connections; dropped the oldest waiting one:"));
        QVERIFY(!clients.at(0)->isClosedByService());
        QVERIFY(!clients.at(2)->isClosedByService());
        QVERIFY(!clients.back()->isClosedByService());

        // A newcomer is served, and so is the oldest once it ends its line.
        QVERIFY(sendAndWait("SHOW_MAIN_WINDOW\r\n"));
        QCOMPARE(show.count(), 1);
        // Completes the SHOW_MAIN sent at the start, which proves that the service kept those
        // bytes through all the crowding.
        QVERIFY(clients.at(0)->write("_WINDOW\r\n"));
        QVERIFY(clients.at(0)->waitUntilClosedByService());
        QCOMPARE(show.count(), 2);
    }

    void shouldDropAnOverlongLine()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QByteArray bytes("SHOW_MAIN_WINDOW");
        // The line begins with a valid command word, so obeying its start would raise the signal.
        // The service may close with bytes still unread; the reset this can cause counts as closed
        // for the client.
        bytes += QByteArray(LocalService::MaxCommandBytes * 4, 'x');
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), 0);
        QVERIFY(log.contains("dropped"));
    }

    // Only a refused connection or a missing file mean that nobody holds the name.
    void shouldStartOnlyWhereNoServerAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<bool>("started");
        QTest::newRow("free name") << "TavixProbeService" << Holder::Nothing << true;
        QTest::newRow("socket file of a dead server") << "TavixProbeService" << Holder::DeadServer << true;
        QTest::newRow("live service") << "TavixProbeService" << Holder::LiveService << false;
        // Here connect() gets EAGAIN and not a refusal: the server is alive but busy, and its
        // socket file must not be taken for a leftover.
        QTest::newRow("live server with a full backlog") << "TavixProbeService" << Holder::FullBacklog << false;
        QTest::newRow("name with a slash") << "run/TavixProbeService" << Holder::Nothing << false;
    }

    void shouldStartOnlyWhereNoServerAnswers()
    {
        QFETCH(QString, name);
        QFETCH(Holder, holder);
        QFETCH(bool, started);
        const QString path = socketFile(name);
        // Declared outside the switch so that the holder lives through the whole test and really
        // competes with the probed service.
        std::unique_ptr<LocalService> live;
        std::unique_ptr<BusyServer> busy;
        switch (holder) {
        case Holder::Nothing:
            break;
        case Holder::DeadServer:
            delete new BusyServer(path); // closing the listener leaves its socket file
            QVERIFY(QFile::exists(path));
            break;
        case Holder::LiveService:
            live = std::make_unique<LocalService>();
            QVERIFY(live->start(name));
            break;
        case Holder::FullBacklog:
            busy = std::make_unique<BusyServer>(path);
            QVERIFY(busy->isFull());
            break;
        }
        // Begins after the holder is set up, so the warning looked for below can't come from the
        // holder's own start.
        LogCapture log;
        LocalService probed;

        QCOMPARE(probed.start(name), started);

        QCOMPARE(probed.isRunning(), started);
        // The name is kept even when the start failed.
        QCOMPARE(probed.serviceName(), name);
        if (started) {
            const QFileInfo info(path);
            QVERIFY(info.exists());
            QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::WriteOther)));
            QSignalSpy show(&probed, &LocalService::showMainWindowCommand);
            QVERIFY(LocalService::sendCommand(name, "SHOW_MAIN_WINDOW"));
            QTRY_COMPARE(show.count(), 1);
            // Stopping has to remove the socket file as well, or the name would look like that of
            // a dead server.
            probed.stop();
            QVERIFY(!probed.isRunning());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QVERIFY(log.contains(QStringLiteral("[WARNING ] Cannot start listening on \"%1\"").arg(name)));
        if (holder != Holder::Nothing)
            QVERIFY(QFile::exists(path)); // the holder keeps its socket
        // The failed probe must not have harmed the live service: its socket file still leads to
        // it and it still obeys.
        if (live) {
            QSignalSpy show(live.get(), &LocalService::showMainWindowCommand);
            QVERIFY(LocalService::sendCommand(name, "SHOW_MAIN_WINDOW"));
            QTRY_COMPARE(show.count(), 1);
        }
    }

    // Starting a running service on another name gives up the old one. The last check ends at
    // once, because a missing socket file is an error Client doesn't retry.
    void shouldMoveToANewName()
    {
        QVERIFY(service->start("TavixOtherService"));
        QCOMPARE(service->serviceName(), QString("TavixOtherService"));
        QVERIFY(!QFile::exists(socketFile()));
        QVERIFY(!Client().isConnected());
    }

    // The service notices that its socket file went away: it listens again, unless
    // another server has taken the name meanwhile.
    void shouldListenAgainWhenItsSocketFileIsGone_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("file deleted") << false;
        QTest::newRow("name taken by another server") << true;
    }

    void shouldListenAgainWhenItsSocketFileIsGone()
    {
        QFETCH(bool, taken);
        LogCapture log;
        QVERIFY(QFile::remove(socketFile()));
        // Asked before the event loop has turned, so isRunning() must already answer no while the
        // service has had no chance to react.
        QVERIFY(!service->isRunning());
        LocalService other;
        // Starts before the event loop lets the first service listen again, so the name is surely
        // taken when that one looks.
        if (taken)
            QVERIFY(other.start(Name));
        const QString outcome = taken ? QStringLiteral("Another server took over")
                                      : QStringLiteral("Listening for commands again on");
        // The service may need some rounds of its watch to notice the loss, so the wait allows
        // five intervals.
        QVERIFY(QTest::qWaitFor([&] { return log.contains(outcome); }, LocalService::WatchIntervalMs * 5));

        QCOMPARE(service->isRunning(), !taken);
        LocalService* serving = taken ? &other : service;
        QSignalSpy show(serving, &LocalService::showMainWindowCommand);
        QVERIFY(LocalService::sendCommand(Name, "SHOW_MAIN_WINDOW"));
        QTRY_COMPARE(show.count(), 1);
    }

    // A listening server sleeps until a client comes: a connection that ended leaves no
    // timer behind, and files made or written beside its socket wake nothing.
    void shouldSleepBetweenClients_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("a whole line") << QByteArray("SHOW_MAIN_WINDOW\r\n");
        QTest::newRow("a line its client closed") << QByteArray("SHOW_MAIN_WINDOW");
    }

    void shouldSleepBetweenClients()
    {
        QFETCH(QByteArray, sent);
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait(sent));
        QCOMPARE(show.count(), 1);
        // Carries out pending deleteLater() calls, so that objects of the ended connection, and
        // any timers they own, are gone before the timers are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(WakeProbe::timers(service), 0);

        // Another program's files in the runtime folder.
        QCoreApplication::processEvents();
        // The events were just processed, so no change from the socket's own making can be
        // mistaken for one caused by the neighbour file.
        QVERIFY(!WakeProbe::fileChangeWaiting());
        const QString neighbour = QFileInfo(socketFile()).absolutePath() + QStringLiteral("/neighbour.wav");
        QFile file(neighbour);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("RIFF") == 4);
        file.close();
        QVERIFY(QFile::remove(neighbour));
        // Looked at without turning the event loop first: a notice about the file would still be
        // waiting, while processing events would use it up.
        QVERIFY(!WakeProbe::fileChangeWaiting());
    }

    // A crowd of clients runs a server process out of file descriptors: it notices,
    // listens again and serves an honest client afterwards.
    void shouldListenAgainAfterRunningOutOfFileDescriptors()
    {
        // A process of its own is needed, because the lowered limit of open files would otherwise
        // hit the test program and its clients too.
        const QString name = QStringLiteral("TavixCrowdedService");
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(LOCAL_SERVICE_CHILD), {name});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QByteArray log;
        // Each read empties the child's pipe, so the pieces are added up. Otherwise a line split
        // over two reads would never be found.
        const auto collect = [&] {
            output += child.readAllStandardOutput();
            log += child.readAllStandardError();
        };
        // A loaded machine can take a minute to start a program.
        QVERIFY(QTest::qWaitFor([&] { collect(); return output.contains("ready\n"); }, 60000));

        std::vector<std::unique_ptr<Client>> crowd;
        // The child keeps 12 descriptors above those it holds at its start, so the crowd runs it
        // dry only if MaxConnections is greater than that.
        for (int i = 0; i < LocalService::MaxConnections; ++i)
            crowd.push_back(std::make_unique<Client>(name));
        QVERIFY2(QTest::qWaitFor([&] { collect(); return log.contains("Listening for commands again on"); },
                                 LocalService::WatchIntervalMs * 5),
                 log.constData());
        QVERIFY(log.contains("The command service stopped listening on"));

        // Repeated until it succeeds, since a single attempt can fail while the child is still
        // dealing with the crowd.
        QVERIFY(QTest::qWaitFor([&] { return LocalService::sendCommand(name, "SHOW_MAIN_WINDOW"); }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { collect(); return output.contains("shown running=1\n"); }, 60000),
                 log.constData());
        // Closes all clients, which lets the child free their descriptors before the last command
        // has to get through.
        crowd.clear();
        QVERIFY(LocalService::sendCommand(name, "SHUTDOWN"));
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // The child returns 2, 3 or 4 when its setup fails, so 0 shows that it ended through
        // SHUTDOWN and its event loop.
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QFile::exists(socketFile(name)));
    }
};

// Runs the tests with a QCoreApplication, so sockets, timers and signals work without a display.
QTEST_GUILESS_MAIN(LocalServiceTest)
#include "localservicetest.moc"
