// The service and the main program on a full disk: the user's data folder is a small file
// system of its own, filled to the last byte while they run. Killed there, each leaves its
// lock behind as a file nobody can clear; the next one takes over all the same, and the
// alarm that fell due while no service ran rings.
#include "Alarm.h"
#include "Clock.h"
#include "DateText.h"
#include "Pool.h"
#include "ServiceWorld.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "Todo.h"
#include "XServer.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// How long after the kills the alarm falls due: it rings while no service runs.
const int DueAfterKillSecs = 2;

void fillStore(const QString& path)
{
    Clock::setFixed(Start);
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        Todo* task = pool.newTodo();
        task->note = task->format_string = QStringLiteral("Full disk alarm");
        task->setTimeZone(QStringLiteral("+00:00"));
        task->setStartDate(Start.addSecs(7200));
        task->setEndDate(Start.addSecs(9000));
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(Start.addSecs(3600));
        alarm->is_active = true;
        alarm->snooze_interval = 0;
        pool.synchronizeToDatabase();
    }
    Clock::setFixed(QDateTime());
}

// Writes a file until the file system has no room left.
bool fillUp(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const bool full = errno == ENOSPC;
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
    return full;
}

// The user's data folder as a small file system of its own, for the life of the object.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tavix-lock-full-disk", QFile::encodeName(folder).constData(), "tmpfs", 0,
                            "size=2m,mode=0700")
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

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
        XServer xvfb;
        const QString display = xvfb.start(ServiceWorld::StartTimeoutMs);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        QVERIFY(desktop->start());
        FakeDBusService mce(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request");
        QVERIFY(mce.start());
        ProgramUser user;
        SmallDisk disk(user.home() + "/.tavix");
        if (!disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        fillStore(user.store());
        ServiceWorld world(m_programs, user, display, Start);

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
        QVERIFY(fillUp(user.home() + "/.tavix/filler"));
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
