#include "Clock.h"
#include "Pool.h"
#include "PoolOwnerLock.h"
#include "Recurrence.h"
#include "ServiceFixture.h"
#include "TaskInstancer.h"
#include "Todo.h"

#include <QtTest>

namespace {

const QDateTime Start(QDate(2026, 12, 14), QTime(8, 0, 0), Qt::UTC);

} // namespace

class TaskInstancerTest : public QObject
{
    Q_OBJECT

private:
    // Runs the checks of the instancer's timer: a check is every fifth tick.
    static void tick(TaskInstancer& instancer, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            QMetaObject::invokeMethod(&instancer, "instancerTimerTick");
    }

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
        TaskInstancer instancer;
        QTRY_COMPARE(sink.messages.size(), 1);
        QCOMPARE(sink.messages.first(), QByteArray("START_TASK_INSTANCING\r\n"));
        QCOMPARE(sink.messages.first().size(), 23);
        Tavix::Clock::setFixed(Start.addSecs(3600));
        tick(instancer, 10);
        QTest::qWait(200);
        QCOMPARE(sink.messages.size(), 1);
    }

    void shouldRunAtTheCheckAfterADay_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("runs");
        QTest::newRow("86399 s") << 86399 << 5 << false;
        QTest::newRow("86400 s") << 86400 << 5 << true;
        QTest::newRow("clock set back a day") << -86400 << 5 << true;
        QTest::newRow("clock set back an hour") << -3600 << 5 << false;
        QTest::newRow("four ticks, days later") << 3 * 86400 << 4 << false;
        QTest::newRow("nine ticks, days later") << 3 * 86400 << 9 << true;
    }

    void shouldRunAtTheCheckAfterADay()
    {
        QFETCH(int, secondsLater);
        QFETCH(int, ticks);
        QFETCH(bool, runs);
        CommandSink sink;
        TaskInstancer instancer;
        QTRY_COMPARE(sink.messages.size(), 1);
        QCOMPARE(instancer.lastRunTime(), Start);
        Tavix::Clock::setFixed(Start.addSecs(secondsLater));
        tick(instancer, ticks);
        QTest::qWait(200);
        QCOMPARE(sink.messages.size(), runs ? 2 : 1);
        QCOMPARE(instancer.lastRunTime(), runs ? Start.addSecs(secondsLater) : Start);
    }

    void shouldInstanceItselfWhenNoMainProgramAnswers()
    {
        addDailySeries();
        ServiceStore store;
        const int before = liveTasks(store);
        {
            TaskInstancer instancer;
            QCOMPARE(instancer.lastRunTime(), Start);
        }
        QCOMPARE(liveTasks(store), before + 1);
        QVERIFY(!Tavix::Pool::exists());
        // The lock is free again for the main program.
        Tavix::PoolOwnerLock lock;
        QVERIFY(lock.tryLock(0));
    }

    void shouldWaitWhileTheMainProgramHoldsTheStore()
    {
        addDailySeries();
        ServiceStore store;
        const int before = liveTasks(store);
        auto holder = std::make_unique<Tavix::PoolOwnerLock>();
        QVERIFY(holder->tryLock(0));
        TaskInstancer instancer;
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
