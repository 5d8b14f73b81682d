// The service and a store that other programs change behind it: a file put in the store's
// place by rename (a sync tool, a restored backup), a commit that in WAL mode writes only
// the log beside the store, a program that holds the whole file while the user answers an
// alarm, and a node put where the store's log or its index stood. The clock stands still in
// each case, so whatever rings was not rung by a timer of the sleep.
#include "CheckerPasses.h"
#include "FailureNotice.h"
#include "FakeDBusService.h"
#include "ServiceFixture.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);
// Long enough for a loaded machine to tell of a file change; far below any sleep here.
const int WatchMs = 10000;

QString restoredPath()
{
    return Tavix::Paths::userDataDir() + QStringLiteral("/restored.sqlite");
}

// A file with one task whose alarm falls due at the instant, put in the store's place by
// rename; the task's id.
int replaceStore(const QString& note, const QDateTime& alarmTime)
{
    int task = 0;
    {
        ServiceStore restored(restoredPath(), QStringLiteral("restored"));
        // Ids that the former store never had: nothing can be mistaken for its rows.
        restored.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('TODO_PROJECT', 500)"));
        task = restored.addTask(note);
        restored.addAlarm(task, alarmTime, true, 300);
    }
    return std::rename(qPrintable(restoredPath()), qPrintable(Tavix::Paths::databaseFile())) == 0 ? task : -1;
}

} // namespace

class StoreFollowTest : public QObject
{
    Q_OBJECT

private:
    static void pass(AlarmChecker& checker, int secondsAfterFirst)
    {
        passAt(checker, FirstPass.addSecs(secondsAfterFirst));
    }

    // An alarm two hours ahead, so that the service sleeps its longest.
    static void fillFormerStore()
    {
        ServiceStore store;
        store.clear();
        store.addAlarm(store.addTask(QStringLiteral("Far ahead")), FirstPass.addSecs(7200));
    }

private slots:
    void init()
    {
        QFile::remove(Tavix::Paths::daemonStateFile());
        for (const QString& path : {Tavix::Paths::databaseFile(), restoredPath()}) {
            QFile::remove(path);
            for (const char* side : {"-journal", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(side));
        }
        Tavix::Clock::setFixed(FirstPass);
    }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    // The service at rest is woken by the new file, rings its due alarm at once and writes
    // the answer into it.
    void shouldRingAndAnswerAnAlarmOfAStorePutInItsPlace()
    {
        CommandSink sink;
        fillFormerStore();
        AlarmChecker checker;
        QList<ShownAlarm> shown;
        recordShown(checker, this, &shown);
        pass(checker, 0);
        pass(checker, 120);
        QVERIFY(shown.isEmpty());
        QVERIFY(checker.sleepMs() > 50 * 60 * 1000);

        // Due a minute after the last pass, a minute before now.
        Tavix::Clock::setFixed(FirstPass.addSecs(240));
        const int task = replaceStore(QStringLiteral("Restored from the backup"), FirstPass.addSecs(180));
        QVERIFY(task > 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, WatchMs);
        QCOMPARE(shown.first().todo->todo_id, task);

        // Done, written into the file now at the store's path.
        shown.first().alarm->setTodo(shown.first().todo, Tavix::KeepInstant);
        shown.first().todo->is_done = true;
        checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
        checker.nextActiveAlarm(true);
        ServiceStore now(QString(), QStringLiteral("now"));
        QCOMPARE(now.taskColumn(task, "is_done").toInt(), 1);
    }

    // The service was off (or had not looked yet) when the store was replaced: what it kept
    // as handled was handled in the former file, so the new file's alarm is told as missed.
    void shouldTellAtRestartAnAlarmOfAReplacedStoreAsMissed()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        fillFormerStore();
        {
            AlarmChecker checker;
            pass(checker, 0);
            pass(checker, 600);
        }
        // Due before the instant the former run had handled everything up to.
        QVERIFY(replaceStore(QStringLiteral("Restored from the backup"), FirstPass.addSecs(300)) > 0);
        AlarmChecker checker;
        QList<ShownAlarm> shown;
        recordShown(checker, this, &shown);
        pass(checker, 900);
        QVERIFY(notes.waitForCalls(1, 60000));
        QVERIFY2(notes.calls().first().arguments.value(0).startsWith(
                     "A reminder was triggered while Tavix's background service was off"),
                 qPrintable(notes.calls().first().arguments.join('|')));
    }

    // In WAL mode a commit writes only the log beside the store: it ends the sleep.
    void shouldRingAnAlarmWrittenIntoTheLogBesideTheStore()
    {
        ServiceStore writer;
        QCOMPARE(writer.cell(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QString("wal"));
        // Written once before the service starts: the log is there, and each commit from
        // now on only writes into it.
        writer.addAlarm(writer.addTask(QStringLiteral("Far ahead")), FirstPass.addSecs(7200));
        AlarmChecker checker;
        QList<ShownAlarm> shown;
        recordShown(checker, this, &shown);
        pass(checker, 0);
        QVERIFY(shown.isEmpty());
        QVERIFY(checker.sleepMs() > 50 * 60 * 1000);
        // The service's own state file, written beside the store by the pass, is told of
        // before the write below.
        QTest::qWait(500);

        const int task = writer.addTask(QStringLiteral("Written by another program"));
        writer.addAlarm(task, FirstPass);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, WatchMs);
        QCOMPARE(shown.first().todo->todo_id, task);
    }

    // Another program holds the store for longer than any wait: the snooze is kept through
    // the pass that could not read the store, rings, and is stored once the file is free.
    void shouldStoreASnoozeGivenWhileAnotherProgramHoldsTheStore()
    {
        CommandSink sink;
        ServiceStore store;
        store.clear();
        const int task = store.addTask(QStringLiteral("Water the plants"));
        const int alarm = store.addAlarm(task, FirstPass, true, 60);
        AlarmChecker checker;
        QList<ShownAlarm> shown;
        recordShown(checker, this, &shown);
        pass(checker, 0);
        QCOMPARE(shown.size(), 1);

        QVERIFY(store.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        shown.last().alarm->setTodo(shown.last().todo, Tavix::KeepInstant);
        shown.last().alarm->setAlarmTime(FirstPass.addSecs(60));
        checker.updateTodoAlarm(shown.last().todo, shown.last().alarm);
        checker.nextActiveAlarm(true);
        pass(checker, 60); // the store cannot be read
        QVERIFY(store.exec(QStringLiteral("COMMIT")));

        pass(checker, 80);
        QCOMPARE(store.alarmColumn(alarm, "alarm_time").toString(), QString("2026-12-14 09:01:00.000"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().todo->todo_id, task);
    }

    void shouldRingOnceANodeLeavesTheLogsPlace_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe at the log") << "-wal" << "pipe";
        QTest::newRow("pipe at the index") << "-shm" << "pipe";
        QTest::newRow("folder at the log") << "-wal" << "folder";
    }

    // The store in WAL mode, open in the service, a task that only the log holds, and a node
    // put where the log or its index stood: the service asks the store nothing while it
    // stands, tells it once with its path, and leaves it as it is. Once it is gone the alarm
    // rings, the end is told, the main program reads and writes the store again, and the
    // store file itself holds the task.
    void shouldRingOnceANodeLeavesTheLogsPlace()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        const QString path = Tavix::Paths::databaseFile();
        const QString side = path + suffix;
        {
            ServiceStore store;
            QCOMPARE(store.cell(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        }
        QStringList told;
        Tavix::FailureNotice::setTeller([&told](const QString& text) { told << text; });
        const auto unset = qScopeGuard([] { Tavix::FailureNotice::setTeller({}); });
        int task = 0;
        {
            AlarmChecker checker;
            QList<ShownAlarm> shown;
            recordShown(checker, this, &shown);
            pass(checker, 0);
            {
                // The main program's write while the service has the store open stays in the log.
                ServiceStore tavix(QString(), QStringLiteral("tavix"));
                task = tavix.addTask(QStringLiteral("Water the plants"));
                tavix.addAlarm(task, FirstPass.addSecs(60));
            }
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
            QVERIFY(QFile::remove(side));
            QVERIFY(kind == "pipe" ? ::mkfifo(QFile::encodeName(side).constData(), 0600) == 0 : QDir().mkdir(side));
            pass(checker, 30);
            pass(checker, 90);
            QVERIFY(shown.isEmpty());
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(side), qPrintable(told.first()));
            struct stat node = {};
            QVERIFY(::lstat(QFile::encodeName(side).constData(), &node) == 0);
            QVERIFY(kind == "pipe" ? S_ISFIFO(node.st_mode) : S_ISDIR(node.st_mode));

            QVERIFY(kind == "pipe" ? QFile::remove(side) : QDir().rmdir(side));
            pass(checker, 120);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().todo->todo_id, task);
            QCOMPARE(told, QStringList({told.first(), "Tavix's alarms ring again: the task store is open."}));
            ServiceStore tavix(QString(), QStringLiteral("tavix"));
            QVERIFY(tavix.connector.isReady());
            QCOMPARE(tavix.taskColumn(task, QStringLiteral("note")).toString(), QStringLiteral("Water the plants"));
            QVERIFY(tavix.addTask(QStringLiteral("Buy seeds")) > 0);
        }
        // Every connection closed, the store file alone.
        const QString copy = Tavix::Paths::userDataDir() + QStringLiteral("/copy.sqlite");
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        ServiceStore alone(copy, QStringLiteral("alone"));
        QCOMPARE(alone.cell(QStringLiteral("SELECT group_concat(note, '|') FROM (SELECT note FROM TODO_PROJECT "
                                           "ORDER BY note)"))
                     .toString(),
                 QStringLiteral("Buy seeds|Water the plants"));
        QCOMPARE(alone.cell(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(StoreFollowTest)
#include "storefollowtest.moc"
