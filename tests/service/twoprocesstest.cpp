// The main program and the background service, both installed into a scratch root, on one
// store in a home of their own, on a private X server and a private bus with stand-ins for
// the mode-control and note services: an alarm rings in the service's window, a real click
// on Later reaches the store and the main program, and a recurrence due at start gives
// exactly one new task.
#include "Alarm.h"
#include "Clock.h"
#include "DailySeries.h"
#include "DateText.h"
#include "FakeDBusService.h"
#include "InstalledPrograms.h"
#include "Pool.h"
#include "ProcessLock.h"
#include "ProcessTable.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "Todo.h"
#include "XServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <csignal>

using namespace Tavix;

namespace {

const int StartTimeoutMs = 60000;
const QDateTime Now(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
const int SnoozeInterval = 300;
// The daily series below started three days and an hour ago: its occurrences after the
// sample's own day up to the first one ahead (two days ago, yesterday, today, tomorrow).
const int DueInstances = 4;
// Enough tasks that reading the store takes the service a noticeable while.
const int FillerTasks = 40000;

// A user on a display whose alarms ring without a sound, "now" fixed.
QProcessEnvironment userEnvironment(const ProgramUser& user, const InstalledPrograms& programs, const QString& display)
{
    QSettings(user.settingsFile(), QSettings::IniFormat).setValue("AlarmSoundType", 0);
    QSettings(user.settingsFile(), QSettings::IniFormat).setValue("EnableDaemon", true);
    QProcessEnvironment environment = user.environment(programs);
    environment.insert("TAVIX_CLOCK_START", Now.toString(Qt::ISODate));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    return environment;
}

struct StoreContent {
    int task = 0;
    int alarm = 0;
    int series = 0;
};

// A task at +05:00 whose alarm rings 10 s after the start, and a daily series due now.
StoreContent fillStore(const QString& path)
{
    StoreContent content;
    Clock::setFixed(Now);
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        Todo* task = pool.newTodo();
        task->note = QStringLiteral("Call Anna Berg about the concert tickets");
        task->setTimeZone(QStringLiteral("+05:00"));
        task->setStartDate(Now.addSecs(3600));
        task->setEndDate(Now.addSecs(7200));
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(Now.addSecs(10));
        alarm->is_active = true;
        alarm->snooze_interval = SnoozeInterval;

        const QDateTime first = Now.addDays(-3).addSecs(-3600);
        Recurrence* rule = addDailySeries(pool, QStringLiteral("daily"), QStringLiteral("+05:00"), first, first);
        pool.synchronizeToDatabase();
        content = {task->todo_id, alarm->alarm_id, rule->recurrence_id};
    }
    Clock::setFixed(QDateTime());
    return content;
}

// Tasks enough that the service's read of the store is still under way when a test stops it.
void addFillerTasks(const QString& store, int count)
{
    StoreProbe::cell(store, QStringLiteral("INSERT INTO TODO_PROJECT (start_date, end_date, time_zone, last_mod_date, "
                                           "creation_date, note) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                           "i + 1 FROM n WHERE i < %1) SELECT start_date, end_date, time_zone, "
                                           "last_mod_date, creation_date, 'Filler ' || i FROM n, (SELECT * FROM "
                                           "TODO_PROJECT WHERE is_sample = 0 LIMIT 1)")
                                .arg(count));
}

// Occurrences stored more than once: the same series at the same start.
int repeatedOccurrences(const QString& store)
{
    return StoreProbe::cell(store, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM TODO_PROJECT WHERE is_sample=0 "
                                                  "AND is_deleted=0 AND recurrence_id > 0 GROUP BY recurrence_id, "
                                                  "start_date HAVING COUNT(*) > 1)"))
        .toInt();
}

int instancesOf(const QString& store, int series)
{
    return StoreProbe::cell(store, QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample=0 AND is_deleted=0 "
                                                  "AND recurrence_id=%1")
                                       .arg(series))
        .toInt();
}

// Ends a run with SIGTERM; true when it ended of itself.
bool terminate(ProgramRun& run)
{
    return run.signal(SIGTERM) && run.waitForEnd(StartTimeoutMs) && run.process.exitStatus() == QProcess::NormalExit;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(StartTimeoutMs))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The mapped window of that title: its id and its top-left corner on the screen.
bool findMappedWindow(const QString& display, const QString& title, QString* id, QPoint* corner)
{
    const QRegularExpression named(QStringLiteral("(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)));
    const QStringList lines = runTool("xwininfo", {"-display", display, "-root", "-tree"}).split('\n');
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = named.match(line);
        if (!match.hasMatch())
            continue;
        const QString info = runTool("xwininfo", {"-display", display, "-id", match.captured(1)});
        if (!info.contains("Map State: IsViewable"))
            continue;
        const QRegularExpression x(QStringLiteral("Absolute upper-left X: +(-?[0-9]+)"));
        const QRegularExpression y(QStringLiteral("Absolute upper-left Y: +(-?[0-9]+)"));
        *id = match.captured(1);
        *corner = QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
        return true;
    }
    return false;
}

} // namespace

class TwoProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;
    QString m_tavix;
    QString m_daemon;
    FakeDBusService* m_mce = nullptr;
    FakeDBusService* m_notes = nullptr;

    QStringList mceMembers() const
    {
        QStringList members;
        for (const FakeDBusService::Call& call : m_mce->calls())
            members << call.member + ' ' + call.arguments.join(',');
        return members;
    }

    // Both programs' world: a private X server, a user whose store holds the fixture, and
    // the environment the programs run in.
    struct SharedStore {
        XServer xvfb;
        ProgramUser user;
        StoreContent content;
        QProcessEnvironment environment;
    };

    bool prepare(SharedStore& world) const
    {
        const QString display = world.xvfb.start(StartTimeoutMs);
        if (display.isEmpty())
            return false;
        world.content = fillStore(world.user.store());
        world.environment = userEnvironment(world.user, m_programs, display);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText()));
        m_tavix = m_programs.program("Tavix");
        m_daemon = m_programs.program("TavixDaemon");
        QVERIFY(QFileInfo(m_tavix).isExecutable());
        QVERIFY(QFileInfo(m_daemon).isExecutable());
        m_mce = new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request", this);
        QVERIFY(m_mce->start());
        m_notes = FakeDBusService::notifications(this);
        QVERIFY(m_notes->start());
    }

    void shouldRingInTheServiceAndSnoozeThroughBothPrograms()
    {
        XServer xvfb;
        const QString display = xvfb.start(StartTimeoutMs);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        ProgramUser user;
        const StoreContent content = fillStore(user.store());
        const QProcessEnvironment environment = userEnvironment(user, m_programs, display);

        // The service is started here, before Tavix would start one of its own.
        QElapsedTimer sinceStart;
        sinceStart.start();
        ProgramRun tavix(m_tavix, environment);
        ProgramRun daemon(m_daemon, environment);
        QVERIFY2(tavix.waitFor("Home shown with "), qPrintable(tavix.log()));
        QVERIFY2(daemon.waitFor("TavixDaemon is running."), qPrintable(daemon.log()));
        // Whichever instances first, the series catches up once: three days ago up to the
        // first occurrence ahead.
        QTRY_COMPARE_WITH_TIMEOUT(instancesOf(user.store(), content.series), DueInstances, StartTimeoutMs);

        // The alarm rings 10 s after the start.
        QString window;
        QPoint corner;
        QVERIFY2(QTest::qWaitFor([&] { return findMappedWindow(display, "Tavix Alarm", &window, &corner); }, StartTimeoutMs),
                 qPrintable(daemon.log()));
        // The programs' clock was at the alarm's time or past it when it rang.
        QElapsedTimer sinceRing;
        sinceRing.start();
        QTRY_VERIFY_WITH_TIMEOUT(mceMembers().contains("req_vibrator_pattern_activate PatternIncomingCall"), StartTimeoutMs);
        QVERIFY(mceMembers().contains("req_tklock_mode_change unlocked"));
        const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + "/screenshots";
        QDir().mkpath(dir);
        QFile::remove(dir + "/alarm-dialog-running.png");
        runTool("import", {"-display", display, "-window", window, dir + "/alarm-dialog-running.png"});
        QVERIFY(QFile::exists(dir + "/alarm-dialog-running.png"));

        // A real click in the middle of Later, the left one of the three buttons.
        const QPoint later = corner + QPoint(140, 250);
        QProcess click;
        QProcessEnvironment withDisplay = QProcessEnvironment::systemEnvironment();
        withDisplay.insert("DISPLAY", display);
        click.setProcessEnvironment(withDisplay);
        // The click comes after the ring by the time since. A window just shown lets its first
        // clicks pass: the one that counts is the last, once the window goes.
        QDateTime clickedAtLeast;
        for (int clicks = 0; clicks < 20 && findMappedWindow(display, "Tavix Alarm", &window, &corner); ++clicks) {
            clickedAtLeast = Now.addSecs(10).addMSecs(sinceRing.elapsed());
            click.start("xdotool", {"mousemove", "--sync", QString::number(later.x()), QString::number(later.y()),
                                    "click", "1"});
            QVERIFY(click.waitForFinished(StartTimeoutMs));
            QTest::qWait(400);
        }

        // The snooze counts from the click: a whole interval after it, in whole seconds.
        const QString alarm = QStringLiteral(" FROM ALARM WHERE alarm_id=%1").arg(content.alarm);
        QDateTime snoozed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (snoozed = DateText::parse(StoreProbe::cell(user.store(), "SELECT alarm_time" + alarm).toString()))
                > Now.addSecs(10),
            StartTimeoutMs);
        // It was handled before the store showed it, and the programs' clock, which started at
        // Now a little after the test's, is not ahead of the test's reckoning.
        const QDateTime clickedAtMost = Now.addMSecs(sinceStart.elapsed());
        // Whole seconds: the snooze may lose the fraction of the click's second.
        QVERIFY2(snoozed >= clickedAtLeast.addSecs(SnoozeInterval - 1)
                     && snoozed <= clickedAtMost.addSecs(SnoozeInterval + 1),
                 qPrintable(snoozed.toString(Qt::ISODate) + " after a click between "
                            + clickedAtLeast.toString(Qt::ISODateWithMs) + " and "
                            + clickedAtMost.toString(Qt::ISODateWithMs)));
        QCOMPARE(snoozed.time().msec(), 0);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_active" + alarm).toInt(), 1);
        const QString applied = QStringLiteral("Applied the command \"UPDATE_TODO_ALARM %1 %2 0 1 %3\"")
                                    .arg(content.task)
                                    .arg(content.alarm)
                                    .arg(snoozed.toSecsSinceEpoch());
        QVERIFY2(tavix.waitFor(applied, StartTimeoutMs), qPrintable(tavix.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!findMappedWindow(display, "Tavix Alarm", &window, &corner), StartTimeoutMs);

        QVERIFY(terminate(daemon));
        QCOMPARE(daemon.process.exitCode(), 0);
        QVERIFY(terminate(tavix));
        QCOMPARE(tavix.process.exitCode(), 0);
        QCOMPARE(StoreProbe::cell(user.store(), "PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(instancesOf(user.store(), content.series), DueInstances);
    }

    void shouldInstanceOnceWhenTheProgramStartsDuringTheServicesOwnRun()
    {
        SharedStore world;
        QVERIFY(prepare(world));
        const ProgramUser& user = world.user;
        const StoreContent& content = world.content;
        const QProcessEnvironment& environment = world.environment;
        ProgramRun daemon(m_daemon, environment);
        ProgramRun tavix(m_tavix, environment);
        QVERIFY2(daemon.waitFor("TavixDaemon is running."), qPrintable(daemon.log()));
        QVERIFY2(tavix.waitFor("Home shown with "), qPrintable(tavix.log()));
        // Whichever took the store first, each due occurrence is instanced once, and only once.
        QTRY_COMPARE_WITH_TIMEOUT(instancesOf(user.store(), content.series), DueInstances, StartTimeoutMs);
        QVERIFY(terminate(daemon));
        QVERIFY(terminate(tavix));
        QCOMPARE(instancesOf(user.store(), content.series), DueInstances);
        QCOMPARE(repeatedOccurrences(user.store()), 0);
        QCOMPARE(StoreProbe::cell(user.store(), "PRAGMA integrity_check").toString(), QString("ok"));
    }

    void shouldLoadBesideAServiceThatReadsTheStoreAndInstanceEachOccurrenceOnce()
    {
        SharedStore world;
        QVERIFY(prepare(world));
        const ProgramUser& user = world.user;
        addFillerTasks(user.store(), FillerTasks);
        const StoreContent& content = world.content;
        const QProcessEnvironment& environment = world.environment;
        ProgramRun daemon(m_daemon, environment);
        // The service is held in the middle of its own run, as a busy machine may hold it: it
        // has begun to read the store (or, as it did before, took the store for the run).
        const QString ownerLock = user.filePath(QStringLiteral("home/.tavix/tavix_db.owner.lock"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return daemon.log().contains("The service reads the store to instance the recurrences.")
                             || ProcessLock::holderName(ownerLock) == QLatin1String("TavixDaemon");
                     },
                     StartTimeoutMs),
                 qPrintable(daemon.log()));
        // The service and the process its run reads in.
        const QList<qint64> service = ProcessTable::holdersOf(user.store());
        QVERIFY(daemon.signal(SIGSTOP));
        for (qint64 pid : service)
            ::kill(pid_t(pid), SIGSTOP);

        // Tavix takes the store and shows its home without waiting for the service's run.
        ProgramRun tavix(m_tavix, environment);
        QVERIFY2(tavix.waitFor("Home shown with "), qPrintable(tavix.log()));
        QVERIFY2(!tavix.log().contains("Another program holds the task store"), qPrintable(tavix.log()));
        for (qint64 pid : service)
            ::kill(pid_t(pid), SIGCONT);
        QVERIFY(daemon.signal(SIGCONT));

        // The service's run leaves the instancing to Tavix: each due occurrence once.
        QVERIFY2(daemon.waitFor("The store is held by the main program"), qPrintable(daemon.log()));
        QTRY_COMPARE_WITH_TIMEOUT(instancesOf(user.store(), content.series), DueInstances, StartTimeoutMs);
        QVERIFY(terminate(daemon));
        QVERIFY(terminate(tavix));
        QCOMPARE(instancesOf(user.store(), content.series), DueInstances);
        QCOMPARE(repeatedOccurrences(user.store()), 0);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT COUNT(*) FROM TODO_PROJECT WHERE note LIKE 'Filler %'").toInt(),
                 FillerTasks);
    }
};

QTEST_GUILESS_MAIN(TwoProcessTest)
#include "twoprocesstest.moc"
