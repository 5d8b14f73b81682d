// The service and the main program on a full disk: the user's data folder is a small file
// system of its own, filled to the last byte while they run. Killed there, each leaves its
// lock behind as a file nobody can clear; the next one takes over all the same, and the
// alarm that fell due while no service ran rings.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "SmallDisk.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// How long after the kills the alarm falls due: it rings while no service runs.
const int DueAfterKillSecs = 2;

} // namespace

class LockFullDiskProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    // Who comes back after the kills: the service started again by hand (as the launcher
    // does), or the main program started again, whose keeper starts the service.
    void shouldTakeOverFromProgramsKilledOnAFullDisk_data()
    {
        QTest::addColumn<bool>("withTavix");
        QTest::newRow("service started again") << false;
        QTest::newRow("Tavix started again, its keeper starts the service") << true;
    }

    void shouldTakeOverFromProgramsKilledOnAFullDisk()
    {
        QFETCH(bool, withTavix);
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        SmallDisk disk(user.home() + "/.tavix", "2m");
        if (!disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Full disk alarm"), Start.addSecs(3600)}});
        ServiceWorld world(m_programs, user, desk.display(), Start);

        if (withTavix)
            world.startTavix();
        world.startService();
        QVERIFY2(QTest::qWaitFor([&] { return world.tavixReady() && world.serviceReady(); },
                                 ServiceWorld::StartTimeoutMs),
                 qPrintable(world.logs()));
        const qint64 first = user.servicePid();
        QVERIFY(first > 0);

        // The alarm falls due just after the kills; nothing runs to ring it then.
        const QDateTime due = world.now().addSecs(DueAfterKillSecs + 1);
        StoreProbe::cell(user.store(), QStringLiteral("UPDATE ALARM SET alarm_time = '%1'").arg(DateText::format(due)));
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString(), DateText::format(due));
        QVERIFY(disk.fill("filler"));
        if (withTavix)
            world.killTavix();
        QVERIFY(world.killService());
        QTest::qWait((DueAfterKillSecs + 1) * 1000);
        QVERIFY(world.now() > due);
        QVERIFY(world.alarmWindow().isEmpty());

        ProgramRun* comeback = withTavix ? world.startTavix() : world.startService();
        const auto takenOver = [&] { return user.servicePid() > 0 && user.servicePid() != first; };
        QVERIFY2(QTest::qWaitFor(takenOver, ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
        if (withTavix)
            QVERIFY2(comeback->waitFor("Home shown with ", ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
        // The alarm due meanwhile rings.
        QVERIFY2(QTest::qWaitFor([&] { return !world.alarmWindow().isEmpty(); }, ServiceWorld::StartTimeoutMs),
                 qPrintable(world.logs()));
        QVERIFY2(!world.logs().contains("Another TavixDaemon instance is already running"), qPrintable(world.logs()));
        QCOMPARE(comeback->process.state(), QProcess::Running);

        world.killTavix();
        world.killService();
    }
};

QTEST_GUILESS_MAIN(LockFullDiskProcessTest)
#include "lockfulldiskprocesstest.moc"
