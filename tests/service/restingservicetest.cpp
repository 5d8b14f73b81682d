// The service asleep and small beside Tavix, end to end with the installed programs on a
// private X server: Tavix watches the running service without waking it, so that neither
// log carries a warning, and its home paints without OpenGL; an alarm that rang with its
// sound leaves nothing of the sound nor of the window's fonts and image plug-ins behind in
// the service once its window is gone, nor any memory it wrote beyond its resting size;
// the alarm window paints without OpenGL.
#include "Alarm.h"
#include "Clock.h"
#include "Pool.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "Todo.h"

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 3, 2), QTime(9, 0), Qt::UTC);
// What a failure message shows of a log: its end, where the failure is (QtTest cuts
// longer messages).
const int LogTail = 900;

// One task whose alarm falls due alarmOffset seconds after Start.
void fillStore(const QString& path, int alarmOffset)
{
    Clock::setFixed(Start);
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        Todo* task = pool.newTodo();
        task->note = task->format_string = QStringLiteral("Collect the parcel");
        task->setTimeZone(QStringLiteral("+00:00"));
        task->setStartDate(Start.addSecs(7200));
        task->setEndDate(Start.addSecs(9000));
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(Start.addSecs(alarmOffset));
        alarm->is_active = true;
        alarm->snooze_interval = 300;
        pool.synchronizeToDatabase();
    }
    Clock::setFixed(QDateTime());
}

QString mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

// The process's own memory in KiB (Private_Dirty + Private_Clean: what it wrote and the
// pages of its files that no other process maps), 0 when it cannot be read.
qint64 privateKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    qint64 total = 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Private_Dirty:") || line.startsWith("Private_Clean:"))
            total += line.simplified().split(' ').value(1).toLongLong();
    }
    return total;
}

// What a window that may paint through OpenGL loads on X: the platform's GL integration,
// the GL driver and, with a software renderer, its compiler.
const char* const GlLibraries[] = {"glx-integration", "egl-integration", "_dri.so", "libLLVM"};

// The ids of the processes that pid started and that still run.
QByteArray childProcesses(qint64 pid)
{
    QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    return list.open(QIODevice::ReadOnly) ? list.readAll().trimmed() : QByteArray();
}

// The warning and error lines of a program's log (their tags are coloured).
QStringList warnings(const QString& log)
{
    static const QRegularExpression tag(QStringLiteral("\\[[^ \\]]*(WARNING|ERROR) "));
    return log.split(QLatin1Char('\n')).filter(tag);
}

} // namespace

class RestingServiceTest : public QObject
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

    void shouldWatchTheServiceWithoutWakingIt()
    {
        ProgramUser user;
        fillStore(user.store(), 7200);
        ServiceWorld world(m_programs, user, m_desk.display(), Start);
        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running."), qPrintable(service->log()));
        const qint64 pid = user.servicePid();
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(tavix->waitFor("Home shown with "), qPrintable(tavix->log()));
        // Past Tavix's first look at the service (10 s after its start) and a few more, and
        // the time a silent client is given before the service reports it.
        QTest::qWait(22000);
        QCOMPARE(user.servicePid(), pid);
        QVERIFY2(warnings(service->log()).isEmpty(), qPrintable(warnings(service->log()).join('\n').right(LogTail)));
        QVERIFY2(warnings(tavix->log()).isEmpty(), qPrintable(warnings(tavix->log()).join('\n').right(LogTail)));
        QVERIFY(!tavix->log().contains("Tavix starts it"));
        // Its home paints without OpenGL too.
        const QString tavixMapped = mappedFiles(tavix->process.processId());
        for (const char* library : GlLibraries)
            QVERIFY2(!tavixMapped.contains(QLatin1String(library)), library);
        world.killTavix();
        world.killService();
    }

    void shouldLeaveNothingOfTheSoundBehindOnceTheAlarmIsAnswered()
    {
        ProgramUser user;
        fillStore(user.store(), 5);
        ServiceWorld world(m_programs, user, m_desk.display(), Start);
        // The built-in ringtone.
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("AlarmSoundType", 0);
        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running."), qPrintable(service->log()));
        const qint64 pid = user.servicePid();
        const qint64 resting = privateKiB(pid);
        QVERIFY(resting > 0);
        const QString window = world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(service->log().right(LogTail)));
        // It rings from a program of its own, which paints without OpenGL; the service
        // paints nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!childProcesses(pid).isEmpty(), ServiceWorld::StartTimeoutMs);
        const qint64 windowPid = childProcesses(pid).split(' ').value(0).toLongLong();
        const QString ringing = mappedFiles(windowPid);
        QVERIFY(ringing.contains("libQt5Widgets"));
        for (const char* library : GlLibraries)
            QVERIFY2(!ringing.contains(QLatin1String(library)), library);
        QVERIFY(!mappedFiles(pid).contains("/platforms/"));
        QVERIFY(world.answer(2));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 1,
                                  ServiceWorld::StartTimeoutMs);
        QVERIFY2(service->waitFor("The alarm window is gone.", ServiceWorld::StartTimeoutMs), qPrintable(service->log().right(LogTail)));
        QTRY_COMPARE_WITH_TIMEOUT(childProcesses(pid), QByteArray(), ServiceWorld::StartTimeoutMs);
        const QString mapped = mappedFiles(pid);
        for (const char* library : {"libphonon4qt5", "libgstreamer", "libpulse", "libasound"})
            QVERIFY2(!mapped.contains(QLatin1String(library)), library);
        // Nor of its painting: no font file stays mapped, and its pictures loaded no image
        // plug-in but their own format's.
        for (const char* file : {".ttf\n", ".otf\n", "/libqsvg.so\n", "/libqgif.so\n", "/libqico.so\n"})
            QVERIFY2(!mapped.contains(QLatin1String(file)), file);
        // What ringing took is given back: the service's own memory comes back within 10 %
        // (or 2 MiB) of its size before the alarm, once the window's program has ended.
        const qint64 bound = qMax(resting + resting / 10, resting + 2048);
        QTRY_VERIFY2_WITH_TIMEOUT(privateKiB(pid) <= bound,
                                  qPrintable(QStringLiteral("%1 KiB private after the alarm, %2 before")
                                                 .arg(privateKiB(pid))
                                                 .arg(resting)),
                                  90000);
        world.killService();
    }
};

QTEST_GUILESS_MAIN(RestingServiceTest)
#include "restingservicetest.moc"
