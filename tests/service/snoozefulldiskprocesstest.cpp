// Snooze on a full disk: the installed service on a private X server and bus, the user's
// data folder a small file system of its own filled to the last byte once the alarm rings.
// The store refuses every snooze, and the service keeps it: each rings once, a whole
// interval after its answer (given late), and not before. The full disk is told once.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "SmallDisk.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 6), QTime(9, 0), Qt::UTC);
const int SnoozeSecs = 30;
// Each ring is answered late, as a user away from the phone does: an interval counted from
// the ring would end this much early.
const int AnswerLateMs = 10000;
// The answer is sent a little after the test's clock counts from it, and the programs'
// clock reads whole seconds: a ring that keeps the interval is never this much earlier.
const int SlackMs = 1000;
const char* const Kept = "is kept by the service until the store takes it";
const char* const Full = "Tavix cannot save its tasks: the disk is full.";
const char* const FullLogged = "the disk is full";

} // namespace

class SnoozeFullDiskProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldRingAKeptSnoozeOnceAWholeIntervalAfterEachAnswer()
    {
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        SmallDisk disk(user.home() + "/.tavix", "2m");
        if (!disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Snoozed on a full disk"), Start.addSecs(2), SnoozeSecs}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        ProgramRun* service = world.startService();
        QString window = world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(world.logs()));
        QVERIFY(disk.fill("filler"));

        for (int answer = 1; answer <= 2; ++answer) {
            QTest::qWait(AnswerLateMs);
            QElapsedTimer sinceAnswer;
            sinceAnswer.start();
            QVERIFY(world.tap(window, 0)); // Later
            QVERIFY2(world.x().waitForNoWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
            window = world.x().waitForWindow("Tavix Alarm", SnoozeSecs * 1000 + ServiceWorld::StartTimeoutMs);
            const qint64 rang = sinceAnswer.elapsed();
            QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no ring after answer %1\n").arg(answer) + world.logs()));
            QVERIFY2(rang >= SnoozeSecs * 1000 - SlackMs,
                     qPrintable(QStringLiteral("answer %1 rang again after %2 ms\n").arg(answer).arg(rang) + world.logs()));
            QTRY_VERIFY_WITH_TIMEOUT(service->log().count(QLatin1String(Kept)) >= answer, ServiceWorld::StartTimeoutMs);
        }
        // Nothing of it reached the store.
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString(),
                 DateText::format(Start.addSecs(2)));
        // The full disk is told once, in a note, and logged once, whatever the number of
        // answers and passes that met it.
        QCOMPARE(desk.notes().filter(Full).size(), 1);
        QVERIFY2(service->log().count(FullLogged) == 1, qPrintable(service->log().right(3000)));
        world.tap(window, 2);
        world.killService();
    }

    // The whole home on a full disk, its cache and data folders too: the alarm's own sound
    // plays, its player neither dies nor is given up for the desktop's bell, and what
    // GStreamer cannot keep in the cache (the registry of its plug-ins, without which each
    // start of the player loads them all again) is kept in the runtime folder.
    void shouldRingItsOwnSoundWithTheHomeOnAFullDisk()
    {
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        SmallDisk disk(user.home(), "4m");
        if (!disk.mounted())
            QSKIP("a small file system of its own takes root (mount)");
        // The programs' cache and data folders are the home's own.
        QList<QPair<const char*, QByteArray>> before;
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            if (qEnvironmentVariableIsSet(name))
                before.append({name, qgetenv(name)});
            qunsetenv(name);
        }
        const auto back = qScopeGuard([before] {
            for (const auto& variable : before)
                qputenv(variable.first, variable.second);
        });
        QVERIFY(QDir().mkpath(QFileInfo(user.store()).path()));
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Rung on a full disk"), Start.addSecs(10), SnoozeSecs}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        // The built-in ringtone.
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("AlarmSoundType", 0);
        ProgramRun* service = world.startService();
        // Full once the store is open, before the alarm rings.
        QVERIFY2(service->waitFor("TavixDaemon is running.", ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
        QVERIFY(disk.fill("filler"));
        QVERIFY(world.alarmWindow().isEmpty());
        const QString window = world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(world.logs()));
        // The ring lasts until the window snoozes it by itself.
        QVERIFY2(world.x().waitForNoWindow("Tavix Alarm", 2 * ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));
        for (const char* failure : {"The alarm sound stopped", "desktop's bell", "sound player"})
            QVERIFY2(!service->log().contains(QLatin1String(failure)), qPrintable(service->log().right(3000)));
        QCOMPARE(QDir(user.runtime()).entryList({"*registry*"}, QDir::Files).size(), 1);
        world.killService();
    }
};

QTEST_GUILESS_MAIN(SnoozeFullDiskProcessTest)
#include "snoozefulldiskprocesstest.moc"
