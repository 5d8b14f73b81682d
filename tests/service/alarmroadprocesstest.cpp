// An alarm saved in Tavix's editor reaches the background service whoever started it: the
// installed programs on a private X server and bus, in a home of their own, the clock set
// at start. When the launcher started the service, and when Tavix did at its next start
// once the user turned the background services on in Settings after a save while none ran
// (not before: the box says so), the alarm rings on
// its minute, and neither program logs a connection that carried nothing.
#include "Alarm.h"
#include "AlarmRoad.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QSettings>
#include <QTest>

#include <csignal>

using namespace Tavix;

namespace {

// Each road waits for its alarm's minute, the three together longer than QtTest's watchdog
// of five minutes allows; it is set before the test runs.
[[maybe_unused]] const bool LongRoads = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

const int Timeout = TavixDesktop::Timeout;
// The day of the runs; every task and alarm lies on it (the tests' zone is UTC).
const QDate Day(2027, 2, 9);
const int AlarmBeforeSecs = AlarmRoad::AlarmBeforeSecs;
// How long the programs' clock runs before the alarm saved first is due: the time a user
// takes to reach the editor and save, on a busy machine.
const int RoadSecs = 150;

} // namespace

class AlarmRoadProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    const TavixDesktop& desktop = road.desktop();

private slots:
    void initTestCase() { QVERIFY2(road.start(), qPrintable(road.errorText())); }

    // The launcher starts Tavix and the service together.
    void shouldRingAnAlarmSavedWhileTheLauncherStartedService()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(9, 0), Qt::UTC);
        const QDateTime due = start.addSecs(RoadSecs);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)}});
        QElapsedTimer clock;
        clock.start();
        ProgramRun launcher(desktop.programs().program(QStringLiteral("TavixLoader")), road.environment(user, start, true));
        QVERIFY2(launcher.waitFor(QStringLiteral("Home shown with "), Timeout), qPrintable(launcher.log()));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Offline mode"), Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(launcher.log()));

        road.saveAlarmInEditor(launcher, AlarmRoad::FirstRowEditStrip, QStringLiteral("AlarmRoad-launcher"));
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), due), Timeout);
        road.ringsOnItsMinute(start, clock, due, launcher.log());
        AlarmRoad::cleanLogs({launcher.log()});
    }

    // The road of a new user: no service; an alarm saved; Settings → menu → "Enable
    // background services" → Yes with Settings open, back home, Tavix started again; then
    // an alarm a minute ahead.
    void shouldRingAnAlarmSavedAfterTheServiceWasTurnedOnInSettings()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(11, 0), Qt::UTC);
        const QDateTime due = start.addSecs(RoadSecs + 60);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)},
                                  {QStringLiteral("Pay the rent"), start.addSecs(5 * 3600)}});
        QElapsedTimer clock;
        clock.start();
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, road.environment(user, start, false)), qPrintable(tavix.log()));
        // Saved while no service runs: its notice finds nobody.
        road.saveAlarmInEditor(tavix, AlarmRoad::SecondRowEditStrip, QStringLiteral("AlarmRoad-no-service"));
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), start.addSecs(5 * 3600 - AlarmBeforeSecs)), Timeout);
        QCOMPARE(user.servicePid(), qint64(0));

        QVERIFY(desktop.chooseMenuEntry(1));
        const QString settings = desktop.x().waitForWindow(QStringLiteral("Tavix Settings"), Timeout);
        QVERIFY2(!settings.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        QVERIFY(desktop.screenshot(QStringLiteral("running/AlarmRoad-enabled-settings.png")));
        QVERIFY(desktop.chooseMenuEntry(1));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Tavix background services"), Timeout));
        desktop.tapBack();
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Settings"), Timeout));
        // Stored once the hub has gone; as its words say, the service starts then.
        QTRY_COMPARE_WITH_TIMEOUT(QSettings(user.settingsFile(), QSettings::IniFormat).value("EnableDaemon").toString(),
                                  QStringLiteral("true"), Timeout);
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(tavix.log()));

        road.saveAlarmInEditor(tavix, AlarmRoad::FirstRowEditStrip, QStringLiteral("AlarmRoad-enabled"));
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), due), Timeout);
        road.ringsOnItsMinute(start, clock, due, tavix.log());
        AlarmRoad::cleanLogs({tavix.log()});
        // Started once, on the user's choice, without a warning.
        QCOMPARE(tavix.log().count(QStringLiteral("Tavix starts it")), 1);
        QVERIFY2(!tavix.log().contains(QStringLiteral("is turned off")), qPrintable(tavix.log()));
        QVERIFY2(!tavix.log().contains(QStringLiteral("could not be started")), qPrintable(tavix.log()));
        QVERIFY(desktop.exitTavix(tavix));
    }

    // A service killed within its first seconds has already rung what was due: the next
    // start, a minute later, rings it again and tells nothing as missed.
    void shouldRingAnAlarmDueWhenTheServiceWasKilledInItsFirstSeconds()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(14, 0), Qt::UTC);
        const QDateTime due = start.addSecs(1);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)}});
        {
            Pool pool(user.store(), QStringLiteral("fixture"));
            pool.start();
            StoreLocker locker;
            Todo* todo = pool.todos->first();
            Alarm* alarm = pool.newAlarm();
            alarm->setTodo(todo);
            alarm->setAlarmTime(due);
            alarm->is_active = true;
            alarm->snooze_interval = 300;
            pool.synchronizeToDatabase();
        }
        // The notes that report an alarm as missed while the service was off.
        const auto missedNotes = [this] {
            QStringList told;
            for (const FakeDBusService::Call& call : road.notes().calls())
                told << call.arguments.join(QLatin1Char(' '));
            return told.filter(QStringLiteral("background service was off"));
        };
        const QStringList notesBefore = missedNotes();
        ProgramRun first(desktop.programs().program(QStringLiteral("TavixDaemon")), road.environment(user, start, true));
        QVERIFY2(first.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(first.log()));
        // Killed in its first seconds, once its first ring shows: a start that rang nothing
        // would prove nothing of the next one.
        QVERIFY2(!desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), Timeout).isEmpty(),
                 qPrintable("the first start rang nothing\n" + first.log()));
        QVERIFY(first.signal(SIGKILL));
        QVERIFY(first.waitForEnd(Timeout));
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Alarm"), Timeout));

        ProgramRun again(desktop.programs().program(QStringLiteral("TavixDaemon")),
                         road.environment(user, start.addSecs(60), true));
        QVERIFY2(again.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(again.log()));
        const QString window = desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), Timeout);
        QVERIFY2(!window.isEmpty(), qPrintable(first.log() + again.log()));
        QVERIFY(desktop.x().tapUntilGone(QStringLiteral("Tavix Alarm"), AlarmRoad::DoneButton, Timeout));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 1, Timeout);
        QTest::qWait(1000);
        QCOMPARE(missedNotes(), notesBefore);
        QVERIFY(again.signal(SIGTERM));
        QVERIFY(again.waitForEnd(Timeout));
    }
};

QTEST_GUILESS_MAIN(AlarmRoadProcessTest)
#include "alarmroadprocesstest.moc"
