// An alarm saved in Tavix's editor after Tavix's keeper ran the service again: the
// installed programs on a private X server and bus, in a home of their own, the clock set
// at start. The service that Tavix started is killed with SIGKILL; the keeper starts a new
// one, and an alarm then saved a few minutes ahead rings on its minute, with no connection
// that carried nothing in either program's log.
#include "AlarmRoad.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QTest>

#include <csignal>

namespace {

// The road waits for its alarm's minute, longer than QtTest's watchdog of five minutes
// allows on a loaded machine; it is set before the test runs.
[[maybe_unused]] const bool LongRoad = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

const int Timeout = TavixDesktop::Timeout;
const QDateTime Start(QDate(2027, 2, 10), QTime(9, 0), Qt::UTC);
// How long the programs' clock runs before the alarm is due: the time Tavix takes to start
// the service, to run it again after the kill, and the user's road to the editor's Save,
// on a busy machine.
const int RoadSecs = 210;
const char* const Restart = "The background service does not run; Tavix starts it.";
const char* const Running = "TavixDaemon is running.";

} // namespace

class AlarmKeeperProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    const TavixDesktop& desktop = road.desktop();

private slots:
    void initTestCase() { QVERIFY2(road.start(), qPrintable(road.errorText())); }

    void shouldRingAnAlarmSavedAfterTheKeeperRanAKilledServiceAgain()
    {
        ProgramUser user;
        const QDateTime due = Start.addSecs(RoadSecs);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmRoad::AlarmBeforeSecs)}});
        QElapsedTimer clock;
        clock.start();
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, road.environment(user, Start, true)), qPrintable(tavix.log()));
        // Its keeper starts the service (which writes into Tavix's output), killed once it runs.
        QVERIFY2(tavix.waitFor(QLatin1String(Running), Timeout), qPrintable(tavix.log()));
        QVERIFY(user.servicePid() > 0);
        const qint64 killed = user.servicePid();
        QCOMPARE(::kill(pid_t(killed), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return !ProgramUser::isAlive(killed); }, Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0 && user.servicePid() != killed; }, Timeout),
                 qPrintable(tavix.log()));
        QVERIFY2(QTest::qWaitFor([&] { return tavix.log().count(QLatin1String(Running)) == 2; }, Timeout),
                 qPrintable(tavix.log()));
        QCOMPARE(tavix.log().count(QLatin1String(Restart)), 2);

        road.saveAlarmInEditor(tavix, AlarmRoad::FirstRowEditStrip, QStringLiteral("AlarmKeeper"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), due), Timeout);
        road.ringsOnItsMinute(Start, clock, due, tavix.log());
        AlarmRoad::cleanLogs({tavix.log()});
        QVERIFY(desktop.exitTavix(tavix));
    }
};

QTEST_GUILESS_MAIN(AlarmKeeperProcessTest)
#include "alarmkeeperprocesstest.moc"
