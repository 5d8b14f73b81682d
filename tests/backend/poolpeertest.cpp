#include "Alarm.h"
#include "LogCapture.h"
#include "Pool.h"
#include "RecordFixture.h"
#include "Todo.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Tavix;

namespace {

// How long a statement of the store waits for another connection's lock.
const qint64 BusyTimeoutMs = 2000;
// How long each peer keeps editing: long enough for many rounds against each other.
const char* const PeerRunMs = "2000";
// A deleter stops halfway, so that the editor's later rounds meet the deleted rows
// without contention.
const char* const DeleterRunMs = "1000";

// Another program on the test's file.
class Peer
{
public:
    explicit Peer(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(POOL_PEER_CHILD), arguments);
    }

    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for a line of the peer's output that starts with the given text.
    bool waitFor(const QByteArray& start)
    {
        for (;;) {
            for (const QByteArray& line : lines()) {
                if (line.startsWith(start))
                    return true;
            }
            if (!m_process.waitForReadyRead(30000))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
    }

    bool finish()
    {
        const bool finished = m_process.waitForFinished(60000);
        m_output += m_process.readAllStandardOutput();
        return finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    void write(const QByteArray& bytes) { m_process.write(bytes); }

    // Complete lines so far.
    QList<QByteArray> lines() const
    {
        QList<QByteArray> complete = m_output.split('\n');
        complete.removeLast();
        return complete;
    }

    // The rounds the peer reports written ("ack <round> <ids>"), each with its task ids.
    QMap<int, QList<int>> acknowledged() const
    {
        QMap<int, QList<int>> rounds;
        for (const QByteArray& line : lines()) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) != "ack")
                continue;
            QList<int>& ids = rounds[words.value(1).toInt()];
            for (const QByteArray& id : words.value(2).split(','))
                if (!id.isEmpty())
                    ids.append(id.toInt());
        }
        return rounds;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A file holding the given number of tasks, each with one alarm.
void fill(RecordDatabase& db, int tasks)
{
    Pool pool(db.connector.databasePath(), QStringLiteral("fill"));
    QVERIFY(pool.start());
    for (int i = 0; i < tasks; ++i) {
        Todo* task = pool.newTodo();
        task->note = QStringLiteral("note 0");
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(task);
    }
    QVERIFY(pool.synchronizeToDatabase());
}

// The round number that a task's column holds after peers wrote "note <n>", status n or
// alarm snooze n (the smallest over its alarms).
int roundIn(RecordDatabase& db, const QString& what, int todoId)
{
    if (what == QLatin1String("note"))
        return db.cell(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(todoId)).toString().mid(5).toInt();
    if (what == QLatin1String("status"))
        return db.cell(QStringLiteral("SELECT status FROM TODO_PROJECT WHERE todo_id=%1").arg(todoId)).toInt();
    return db.cell(QStringLiteral("SELECT MIN(snooze) FROM ALARM WHERE todo_id=%1").arg(todoId)).toInt();
}

} // namespace

// Two programs with a pool each on one file, as the main program and the background
// service run.
class PoolPeerTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepBothProgramsEditsOfDifferentColumns_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("notes against status") << QStringLiteral("note") << QStringLiteral("status");
        QTest::newRow("notes against alarms") << QStringLiteral("note") << QStringLiteral("alarms");
    }

    void shouldKeepBothProgramsEditsOfDifferentColumns()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        RecordDatabase db(QStringLiteral("columns"));
        fill(db, 20);
        // Any value that goes back to an older round was written from a stale copy.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE STALE_WRITE (what TEXT, todo_id INTEGER)")));
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TRIGGER stale_note AFTER UPDATE ON TODO_PROJECT "
            "WHEN CAST(substr(NEW.note, 6) AS INTEGER) < CAST(substr(OLD.note, 6) AS INTEGER) "
            "BEGIN INSERT INTO STALE_WRITE VALUES ('note', NEW.todo_id); END")));
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TRIGGER stale_status AFTER UPDATE ON TODO_PROJECT WHEN NEW.status < OLD.status "
            "BEGIN INSERT INTO STALE_WRITE VALUES ('status', NEW.todo_id); END")));
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TRIGGER stale_snooze AFTER UPDATE ON ALARM WHEN NEW.snooze < OLD.snooze "
            "BEGIN INSERT INTO STALE_WRITE VALUES ('alarms', NEW.todo_id); END")));
        const QString path = db.connector.databasePath();

        Peer a({QStringLiteral("edit"), path, first, QString::fromLatin1(PeerRunMs)});
        Peer b({QStringLiteral("edit"), path, second, QString::fromLatin1(PeerRunMs)});
        QVERIFY(a.finish());
        QVERIFY(b.finish());

        const QMap<int, QList<int>> ackedA = a.acknowledged();
        const QMap<int, QList<int>> ackedB = b.acknowledged();
        QVERIFY2(!ackedA.isEmpty() && !ackedB.isEmpty(), "each program wrote at least one round");
        const int lastA = ackedA.lastKey();
        const int lastB = ackedB.lastKey();
        // Every task holds at least the last round each program was told was written.
        for (int id : ackedA.last()) {
            QVERIFY2(roundIn(db, first, id) >= lastA, qPrintable(QStringLiteral("task %1 lost %2 %3").arg(id).arg(first).arg(lastA)));
            QVERIFY2(roundIn(db, second, id) >= lastB, qPrintable(QStringLiteral("task %1 lost %2 %3").arg(id).arg(second).arg(lastB)));
        }
        QCOMPARE(ackedA.last().size(), 20);
        QCOMPARE(db.cell(QStringLiteral("SELECT group_concat(what || ' of ' || todo_id) FROM STALE_WRITE")).toString(), QString());
        qInfo("%d and %d rounds written", ackedA.size(), ackedB.size());
    }

    void shouldNeverReportAnEditWrittenWhoseRowTheOtherProgramDeleted()
    {
        RecordDatabase db(QStringLiteral("deletes"));
        fill(db, 300);
        // Every note that really reaches a row is recorded.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE NOTE_AUDIT (todo_id INTEGER, note TEXT)")));
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER note_audit AFTER UPDATE OF note ON TODO_PROJECT "
                                       "BEGIN INSERT INTO NOTE_AUDIT VALUES (NEW.todo_id, NEW.note); END")));
        const QString path = db.connector.databasePath();

        // The deleter starts once the editor holds its tasks, so that the two overlap even
        // on a loaded machine; it leaves half of the tasks for the editor to write.
        Peer editor({QStringLiteral("edit"), path, QStringLiteral("note"), QString::fromLatin1(PeerRunMs)});
        QVERIFY(editor.waitFor("started"));
        Peer deleter({QStringLiteral("delete"), path, QString::fromLatin1(DeleterRunMs)});
        QVERIFY(editor.finish());
        QVERIFY(deleter.finish());

        int deleted = 0;
        for (const QByteArray& line : deleter.lines()) {
            if (line.startsWith("deleted ")) {
                ++deleted;
                QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("todo_id=") + QString::fromLatin1(line.mid(8))), 0);
            }
        }
        QSet<QString> written;
        QSqlQuery audit(*db.connector.getQSqlDatabase());
        QVERIFY(audit.exec(QStringLiteral("SELECT todo_id, note FROM NOTE_AUDIT")));
        while (audit.next())
            written.insert(audit.value(0).toString() + QLatin1Char(' ') + audit.value(1).toString());
        const QMap<int, QList<int>> acked = editor.acknowledged();
        int edits = 0;
        for (auto round = acked.cbegin(); round != acked.cend(); ++round) {
            for (int id : round.value()) {
                ++edits;
                QVERIFY2(written.contains(QStringLiteral("%1 note %2").arg(id).arg(round.key())),
                         qPrintable(QStringLiteral("round %1 of task %2 reported written, but reached no row").arg(round.key()).arg(id)));
            }
        }
        QVERIFY(deleted > 0);
        QVERIFY(edits > 0);
        qInfo("%d deletes, %d acknowledged edits", deleted, edits);
    }

    // The GUI thread waits only briefly for another program's lock and the pool retries
    // by itself; the way out waits the whole busy time-out. Nothing is lost either way.
    void shouldKeepEditsPendingWhileAnotherProgramHoldsTheFileLocked_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("GUI thread: brief wait, retried later") << false;
        QTest::newRow("way out: the whole busy time-out") << true;
    }

    void shouldKeepEditsPendingWhileAnotherProgramHoldsTheFileLocked()
    {
        QFETCH(bool, full);
        RecordDatabase db(QStringLiteral("locked"));
        fill(db, 20);
        std::unique_ptr<Pool> pool(new Pool(db.connector.databasePath(), QStringLiteral("waiting")));
        QVERIFY(pool->start());
        for (Todo* task : qAsConst(*pool->todos)) {
            task->note = QStringLiteral("while locked");
            task->modified();
        }

        Peer locker({QStringLiteral("lock"), db.connector.databasePath()});
        QVERIFY(locker.waitFor("locked"));
        {
            LogCapture log;
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!pool->synchronizeToDatabase(full ? Pool::Wait::Full : Pool::Wait::Brief));
            // One bounded wait for the whole attempt, not one per record (which would last
            // twenty time-outs); on the GUI thread less than the busy time-out it would
            // otherwise wait in full.
            if (full)
                QVERIFY2(timer.elapsed() < 10 * BusyTimeoutMs, qPrintable(QString::number(timer.elapsed())));
            else
                QVERIFY2(timer.elapsed() < BusyTimeoutMs, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(pool->retryPending(), !full);
            QCOMPARE(pool->unsynchronized->size(), 20);
            QCOMPARE(log.plainLines().size(), 1);
            QVERIFY(log.contains(QStringLiteral("Synchronization failed! 20 entities remained unsynchronized: the database is busy")));
        }
        locker.write("release\n");
        QVERIFY(locker.waitFor("released"));
        QVERIFY(locker.finish());

        if (full)
            QVERIFY(pool->synchronizeToDatabase());
        else
            QTRY_VERIFY_WITH_TIMEOUT(pool->unsynchronized->isEmpty(), 4 * Pool::RetryFirstMs); // the pool's own retry
        QVERIFY(pool->unsynchronized->isEmpty());
        QVERIFY(!pool->retryPending());
        QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("note='while locked'")), 20);
    }
};

QTEST_GUILESS_MAIN(PoolPeerTest)
#include "poolpeertest.moc"
