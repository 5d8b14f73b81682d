// An alarm saved in Tavix's editor rings on its minute though the service never heard
// Tavix's notice of it: the installed programs on a private X server and bus, started by
// the launcher, the service told to drop the first notice that reaches its socket. Its
// sleep ends on the store's change all the same.
#include "AlarmRoad.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QTest>

namespace {

// The road waits for its alarm's minute, longer than QtTest's watchdog of five minutes
// allows on a loaded machine; it is set before the test runs.
[[maybe_unused]] const bool LongRoad = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

const int Timeout = TavixDesktop::Timeout;
const QDateTime Start(QDate(2027, 2, 11), QTime(9, 0), Qt::UTC);
// How long the programs' clock runs before the alarm is due: the user's road to the
// editor's Save, on a busy machine.
const int RoadSecs = 150;
const char* const Dropped = "Dropped an alarms-changed notice unheard";

} // namespace

class AlarmNoticeProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    const TavixDesktop& desktop = road.desktop();

private slots:
    void initTestCase() { QVERIFY2(road.start(), qPrintable(road.errorText())); }

    void shouldRingAnAlarmWhoseNoticeTheServiceDropped()
    {
        ProgramUser user;
        const QDateTime due = Start.addSecs(RoadSecs);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmRoad::AlarmBeforeSecs)}});
        QProcessEnvironment environment = road.environment(user, Start, true);
        environment.insert(QStringLiteral("TAVIX_DROP_NOTICES"), QStringLiteral("1"));
        QElapsedTimer clock;
        clock.start();
        ProgramRun launcher(desktop.programs().program(QStringLiteral("TavixLoader")), environment);
        QVERIFY2(launcher.waitFor(QStringLiteral("Home shown with "), Timeout), qPrintable(launcher.log()));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Offline mode"), Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(launcher.log()));

        QVERIFY2(!launcher.log().contains(QLatin1String(Dropped)), qPrintable(launcher.log()));
        road.saveAlarmInEditor(launcher, AlarmRoad::FirstRowEditStrip, QStringLiteral("AlarmNotice"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), due), Timeout);
        // The save's notice is the one dropped.
        QVERIFY2(launcher.waitFor(QLatin1String(Dropped), Timeout), qPrintable(launcher.log()));
        road.ringsOnItsMinute(Start, clock, due, launcher.log());
        QCOMPARE(launcher.log().count(QLatin1String(Dropped)), 1);
        AlarmRoad::cleanLogs({launcher.log()});
    }
};

QTEST_GUILESS_MAIN(AlarmNoticeProcessTest)
#include "alarmnoticeprocesstest.moc"
