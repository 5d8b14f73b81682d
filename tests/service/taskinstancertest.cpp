#include "Clock.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "ProcessTable.h"
#include "Recurrence.h"
#include "ServiceFixture.h"
#include "TaskInstancer.h"
#include "Todo.h"

#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

const QDateTime Start(QDate(2026, 12, 14), QTime(8, 0, 0), Qt::UTC);
// The service's program, which makes a run that reads the store in a process of its own.
const QString Daemon = QStringLiteral(TAVIX_DAEMON);

} // namespace

class TaskInstancerTest : public QObject
{
    Q_OBJECT

private:
    // The process ids of this process's runs that hold the store file open.
    static QList<qint64> runsReadingTheStore()
    {
        const QList<qint64> children = ProcessTable::childrenOf(QCoreApplication::applicationPid());
        QList<qint64> runs = ProcessTable::holdersOf(Tavix::Paths::databaseFile());
        runs.erase(std::remove_if(runs.begin(), runs.end(), [&children](qint64 pid) { return !children.contains(pid); }),
                   runs.end());
        return runs;
    }

    // What the instancer's timer runs at midnight, and the service at a change of the clock.
    static void check(TaskInstancer& instancer) { instancer.dayCheck(); }

    static int liveTasks(ServiceStore& store)
    {
        return store.cell("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample = 0 AND is_deleted = 0").toInt();
    }

    // A daily series that began two days ago and was last instanced an hour ago.
    static void addDailySeries()
    {
        Tavix::Pool maker(Tavix::Paths::databaseFile(), QStringLiteral("maker"));
        QVERIFY(maker.start());
        Tavix::Todo* sample = maker.newSample();
        sample->setTimeZone(QStringLiteral("+05:00"));
        sample->setStartDate(Start.addDays(-2));
        sample->setEndDate(Start.addDays(-2).addSecs(1800));
        Tavix::Recurrence* rule = maker.newRecurrence();
        rule->is_active = true;
        rule->repeats = Tavix::Daily;
        rule->repeats_every = 1;
        rule->setSample(sample);
        rule->range_start = Start.addDays(-2);
        rule->range_end = Start.addYears(1);
        rule->instancing_date = Start.addSecs(-3600);
        QVERIFY(maker.synchronizeToDatabase());
    }

private slots:
    void init()
    {
        Tavix::Clock::setFixed(Start);
        ServiceStore store;
        store.clear();
        store.exec("DELETE FROM RECURRENCE");
    }

    void shouldAskARunningMainProgramOnce()
    {
        CommandSink sink;
        TaskInstancer instancer(Daemon);
        QTRY_COMPARE(sink.messages.size(), 1);
        QCOMPARE(sink.messages.first(), QByteArray("START_TASK_INSTANCING\r\n"));
        QCOMPARE(sink.messages.first().size(), 23);
        Tavix::Clock::setFixed(Start.addSecs(3600));
        check(instancer);
        check(instancer);
        QTest::qWait(200);
        QCOMPARE(sink.messages.size(), 1);
    }

    // The device is in Berlin: the start is 09:00 there, midnight 15 hours later.
    void shouldRunWhenANewLocalDayBegan_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("runs");
        QTest::newRow("late the same evening") << 15 * 3600 - 1 << false;
        QTest::newRow("at midnight") << 15 * 3600 << true;
        QTest::newRow("days later") << 3 * 86400 << true;
        QTest::newRow("clock set back a day") << -86400 << true;
        QTest::newRow("clock set back an hour") << -3600 << false;
        QTest::newRow("clock set back over midnight") << -10 * 3600 << true;
    }

    void shouldRunWhenANewLocalDayBegan()
    {
        QFETCH(int, secondsLater);
        QFETCH(bool, runs);
        CommandSink sink;
        TaskInstancer instancer(Daemon);
        QTRY_COMPARE(sink.messages.size(), 1);
        QCOMPARE(instancer.lastRunTime(), Start);
        Tavix::Clock::setFixed(Start.addSecs(secondsLater));
        check(instancer);
        // The run due, then a while for any more.
        QTRY_COMPARE(sink.messages.size(), runs ? 2 : 1);
        QTest::qWait(200);
        QCOMPARE(sink.messages.size(), runs ? 2 : 1);
        QCOMPARE(instancer.lastRunTime(), runs ? Start.addSecs(secondsLater) : Start);
    }

    // One timer until the next local midnight, never longer than the longest sleep.
    void shouldSleepUntilTheNextLocalMidnight_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("expectedMs");
        const QDateTime berlinMidnight(QDate(2026, 12, 15), QTime(0, 0), QTimeZone("Europe/Berlin"));
        QTest::newRow("two minutes before") << berlinMidnight.addSecs(-120) << qint64(120000);
        QTest::newRow("nine hours before: the longest sleep")
            << berlinMidnight.addSecs(-9 * 3600) << qint64(TaskInstancer::MaxSleepMs);
    }

    void shouldSleepUntilTheNextLocalMidnight()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, expectedMs);
        CommandSink sink;
        Tavix::Clock::setFixed(now);
        TaskInstancer instancer(Daemon);
        QVERIFY(qAbs(instancer.sleepMs() - expectedMs) < 1000);
    }

    void shouldInstanceItselfWhenNoMainProgramAnswers()
    {
        addDailySeries();
        ServiceStore store;
        const int before = liveTasks(store);
        {
            TaskInstancer instancer(Daemon);
            QTRY_COMPARE(instancer.lastRunTime(), Start);
        }
        QCOMPARE(liveTasks(store), before + 1);
        QVERIFY(!Tavix::Pool::exists());
        // The lock is free again for the main program.
        Tavix::PoolOwnerLock lock;
        QVERIFY(lock.tryLock(0));
    }

    // Compacting rewrites the whole file while the store is held: the main program's job.
    void shouldLeaveTheFilesFreePagesToTheMainProgram()
    {
        addDailySeries();
        ServiceStore store;
        QVERIFY(store.exec("INSERT INTO TODO_PROJECT (note) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 200) SELECT hex(randomblob(2000)) FROM n"));
        QVERIFY(store.exec("DELETE FROM TODO_PROJECT WHERE is_sample = 0"));
        const int freePages = store.cell("PRAGMA freelist_count").toInt();
        QVERIFY(freePages > 0);
        const int before = liveTasks(store);
        {
            TaskInstancer instancer(Daemon);
            QTRY_COMPARE(instancer.lastRunTime(), Start);
        }
        QCOMPARE(liveTasks(store), before + 1);
        QVERIFY(store.cell("PRAGMA freelist_count").toInt() > 0);
    }

    // A main program that starts while the run reads the store instances it: the run stops
    // before it made anything, the service asks the main program as soon as it answers, and
    // the service's own process never holds the store's records.
    void shouldLeaveTheRunToAMainProgramThatTakesTheStoreDuringTheRead()
    {
        addDailySeries();
        ServiceStore store;
        const int before = liveTasks(store);
        const QVariant instancedUpTo = store.cell("SELECT instancing_date FROM RECURRENCE");
        // Another program writes: the run's read waits for it.
        ServiceStore writer(QString(), QStringLiteral("writer"));
        QVERIFY(writer.exec("BEGIN EXCLUSIVE"));
        TaskInstancer instancer(Daemon);
        QTRY_COMPARE(runsReadingTheStore().size(), 1);
        QVERIFY(!Tavix::Pool::exists());
        // Tavix starts: it takes the store, then listens.
        Tavix::PoolOwnerLock tavixOwns;
        QVERIFY(tavixOwns.tryLock(0));
        // The run is ended while it still waits for the rows.
        QTRY_VERIFY(runsReadingTheStore().isEmpty());
        QVERIFY(writer.exec("COMMIT"));
        CommandSink tavix;
        QTRY_COMPARE(tavix.messages.size(), 1);
        QCOMPARE(tavix.messages.first(), TaskInstancer::Command);
        QCOMPARE(instancer.lastRunTime(), Start);
        QVERIFY(!Tavix::Pool::exists());
        // Nothing of the run reached the store: the occurrence is the main program's to make.
        QCOMPARE(liveTasks(store), before);
        QCOMPARE(store.cell("SELECT instancing_date FROM RECURRENCE"), instancedUpTo);
        QTest::qWait(TaskInstancer::FirstAskDelayMs * 4);
        QCOMPARE(tavix.messages.size(), 1);
    }

    void shouldWaitWhileTheMainProgramHoldsTheStore()
    {
        addDailySeries();
        ServiceStore store;
        const int before = liveTasks(store);
        auto holder = std::make_unique<Tavix::PoolOwnerLock>();
        QVERIFY(holder->tryLock(0));
        TaskInstancer instancer(Daemon);
        QVERIFY(!instancer.lastRunTime().isValid());
        QCOMPARE(liveTasks(store), before);
        // Released: the retry a little later makes the run.
        holder.reset();
        Tavix::Clock::setFixed(Start.addSecs(10));
        QTRY_COMPARE_WITH_TIMEOUT(instancer.lastRunTime(), Start.addSecs(10), TaskInstancer::RetryDelayMs + 5000);
        // Today's occurrence, passed by now, and tomorrow's, the first one ahead.
        QCOMPARE(liveTasks(store), before + 2);
    }
};

QTEST_MAIN(TaskInstancerTest)
#include "taskinstancertest.moc"
