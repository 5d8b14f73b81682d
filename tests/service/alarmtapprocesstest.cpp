// A tap meant for the window below: the installed Tavix open on a private X server, the
// service's alarm window opening under a finger already on its way. That tap does nothing
// in the alarm window; the user's answer after it counts.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <QProcess>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 7), QTime(9, 0), Qt::UTC);
const QDateTime Due = Start.addSecs(3);
const int SnoozeSecs = 600;
enum Button { Later, Disable, Done };

} // namespace

class AlarmTapProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    // The early tap lands on Turn off or Done the moment the window maps; the alarm keeps
    // ringing, and Snooze, tapped once the window has settled, is what the store holds.
    void shouldIgnoreATapThatLandsAsTheAlarmWindowShows_data()
    {
        QTest::addColumn<int>("early");
        QTest::newRow("on Turn off") << int(Disable);
        QTest::newRow("on Done") << int(Done);
    }

    void shouldIgnoreATapThatLandsAsTheAlarmWindowShows()
    {
        QFETCH(int, early);
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Call the plumber"), Due, SnoozeSecs}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(tavix->waitFor("Home shown with "), qPrintable(tavix->log()));
        const std::unique_ptr<QProcess> finger =
            world.x().tapWhenShown(QStringLiteral("Tavix Alarm"), ServiceWorld::buttonMiddle(early));
        QVERIFY(finger);
        world.startService();
        QVERIFY2(finger->waitForFinished(ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
        QCOMPARE(finger->exitCode(), 0);

        // Still ringing: the window stays, the alarm unanswered.
        QVERIFY2(!world.x().waitForWindow(QStringLiteral("Tavix Alarm"), ServiceWorld::StartTimeoutMs).isEmpty(),
                 qPrintable(world.logs()));
        const QString alarm = QStringLiteral(" FROM ALARM WHERE is_deleted = 0");
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_active" + alarm).toInt(), 1);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 0);

        QVERIFY2(world.answer(Later), qPrintable(world.logs()));
        QTRY_VERIFY_WITH_TIMEOUT(DateText::parse(StoreProbe::cell(user.store(), "SELECT alarm_time" + alarm).toString())
                                     > Due,
                                 ServiceWorld::StartTimeoutMs);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_active" + alarm).toInt(), 1);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 0);
        world.killTavix();
        world.killService();
    }
};

QTEST_GUILESS_MAIN(AlarmTapProcessTest)
#include "alarmtapprocesstest.moc"
