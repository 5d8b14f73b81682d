// The service comes back: with Tavix open, a killed service runs again within seconds and
// the next alarm rings; a week without instancing gives every daily series its task for
// today in one pass; an alarm that was ringing when the service died rings again after
// the restart, however late, and is not told as missed.
#include "Alarm.h"
#include "Clock.h"
#include "DailySeries.h"
#include "DateText.h"
#include "Pool.h"
#include "Recurrence.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "Todo.h"

#include <QDir>

#include <functional>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// A daily series at 08:00, instanced last a week ago.
const QDateTime SeriesTime = Start.addSecs(-3600);

Todo* addAlarmTask(Pool& pool, const QString& note, int alarmOffset)
{
    Todo* task = pool.newTodo();
    task->note = task->format_string = note;
    task->setTimeZone(QStringLiteral("+00:00"));
    task->setStartDate(Start.addSecs(3600));
    task->setEndDate(Start.addSecs(7200));
    Alarm* alarm = pool.newAlarm();
    alarm->setTodo(task);
    alarm->setAlarmTime(Start.addSecs(alarmOffset));
    alarm->is_active = true;
    alarm->snooze_interval = 300;
    return task;
}

int fillStore(const QString& path, const std::function<void(Pool&)>& fill)
{
    Clock::setFixed(Start);
    int series = 0;
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        fill(pool);
        const QDateTime first = SeriesTime.addDays(-30);
        Recurrence* rule = addDailySeries(pool, QStringLiteral("Water the plants"), QStringLiteral("+00:00"), first, SeriesTime.addDays(-7).addSecs(1));
        pool.synchronizeToDatabase();
        series = rule->recurrence_id;
    }
    Clock::setFixed(QDateTime());
    return series;
}

int instancesAt(const QString& store, int series, const QDateTime& start)
{
    return StoreProbe::cell(store, QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample = 0 AND "
                                                  "is_deleted = 0 AND recurrence_id = %1 AND start_date = '%2'")
                                       .arg(series)
                                       .arg(DateText::format(start)))
        .toInt();
}

} // namespace

class ServiceRecoveryTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;
    ServiceDesktop m_desk;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText()));
        QVERIFY2(m_desk.start(ServiceWorld::StartTimeoutMs), qPrintable(m_desk.errorText()));
    }

    void shouldRunTheServiceAgainWhileTavixIsOpenAndCatchUpAfterAWeek()
    {
        ProgramUser user;
        const int series = fillStore(user.store(), [](Pool& pool) { addAlarmTask(pool, "Call the garage", 3600); });
        ServiceWorld world(m_programs, user, m_desk.display(), Start);
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(tavix->waitFor("Home shown with "), qPrintable(tavix->log()));

        // Nobody started the service: Tavix does.
        QElapsedTimer firstStart;
        firstStart.start();
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, ServiceWorld::StartTimeoutMs),
                 qPrintable(tavix->log()));
        const qint64 firstStartMs = firstStart.elapsed();
        QVERIFY(tavix->waitFor("The background service does not run; Tavix starts it.", ServiceWorld::StartTimeoutMs));
        // The service's start has the week caught up: today's task once, and tomorrow's.
        QTRY_COMPARE_WITH_TIMEOUT(instancesAt(user.store(), series, SeriesTime), 1, ServiceWorld::StartTimeoutMs);
        QCOMPARE(instancesAt(user.store(), series, SeriesTime.addDays(1)), 1);
        QCOMPARE(instancesAt(user.store(), series, SeriesTime.addDays(-7)), 0);
        for (int day = -6; day <= 1; ++day)
            QCOMPARE(instancesAt(user.store(), series, SeriesTime.addDays(day)), 1);

        // Killed, it runs again within the keeper's window and a start like the first one
        // (on a loaded machine a start takes long), and the next alarm rings.
        const qint64 first = user.servicePid();
        QVERIFY(world.killService());
        QElapsedTimer back;
        back.start();
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; },
                                 ServiceKeeperWindowMs + ServiceWorld::StartTimeoutMs),
                 qPrintable(tavix->log()));
        QVERIFY2(back.elapsed() < ServiceKeeperWindowMs + 2 * firstStartMs,
                 qPrintable(QStringLiteral("%1 ms against a first start of %2 ms").arg(back.elapsed()).arg(firstStartMs)));
        QVERIFY(user.servicePid() != first);
        // The next alarm falls due a while after the restart, however long the starts took;
        // the restarted service reads it at its start or from its watch on the store.
        const QDateTime due = world.now().addSecs(NextAlarmAfterRestartSecs);
        StoreProbe::cell(user.store(), QStringLiteral("UPDATE ALARM SET alarm_time = '%1'").arg(DateText::format(due)));
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString(), DateText::format(due));
        const QString window = world.x().waitForWindow(
            "Tavix Alarm", NextAlarmAfterRestartSecs * 1000 + ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(tavix->log()));
        QVERIFY(world.now() >= due);
        QVERIFY(world.answer(2));
        QTRY_COMPARE_WITH_TIMEOUT(
            StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT WHERE note = 'Call the garage'").toInt(), 1,
            ServiceWorld::StartTimeoutMs);
        world.killTavix();
        world.killService();
        QCOMPARE(StoreProbe::cell(user.store(), "PRAGMA integrity_check").toString(), QString("ok"));
    }

    void shouldRingAnInterruptedAlarmAgainAfterARestart()
    {
        ProgramUser user;
        fillStore(user.store(), [](Pool& pool) {
            addAlarmTask(pool, "Call Anna Berg about the tickets for Saturday's concert", 2);
        });
        const int notesBefore = m_desk.notes().size();
        ServiceWorld world(m_programs, user, m_desk.display(), Start);
        world.startService();
        QVERIFY(!world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs).isEmpty());
        QVERIFY(world.killService());
        QVERIFY(world.x().waitForNoWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs));

        // Back two minutes later: far out of the due window, the alarm rings again.
        world.jump(120);
        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running."), qPrintable(service->log()));
        const QString window = world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(service->log()));
        // Taken once it stands still: two pictures in a row agree.
        QImage shot;
        const auto still = [&] {
            const QImage next = world.x().grab(window);
            const bool same = !next.isNull() && next == shot;
            shot = next;
            return same;
        };
        QVERIFY(QTest::qWaitFor(still, ServiceWorld::StartTimeoutMs));
        QCOMPARE(shot.size(), QSize(800, 424));
        const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/alarm-dialog-missed.png"));

        QVERIFY(world.answer(2));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 1,
                                  ServiceWorld::StartTimeoutMs);
        // Rung, so not told as missed.
        QTest::qWait(1500);
        QCOMPARE(m_desk.notes().size(), notesBefore);
        world.killService();
    }

private:
    // The keeper's look (every 5 s) and its second look after starting, with room.
    static constexpr int ServiceKeeperWindowMs = 10000;
    static constexpr int NextAlarmAfterRestartSecs = 30;
};

QTEST_GUILESS_MAIN(ServiceRecoveryTest)
#include "servicerecoverytest.moc"
