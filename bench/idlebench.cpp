// The background service at rest: the built (or installed) TavixDaemon over a store of
// 10k tasks whose next alarm is an hour away, left alone for a minute, against a minimal
// Qt event loop program (the same platform, a hidden-window application that only runs its
// loop) idling beside it in the same run. After the service's first pass both are watched
// over the same span:
//   wakeups_per_min  voluntary context switches of every thread (each is a wake from sleep)
//   cpu_ms_per_min   user and system time of the whole process
//   rss_kib          resident memory at the end; rss_ratio = the service's over the loop's
//   private_kib      the process's own memory at the end (Private_Clean + Private_Dirty of
//                    /proc/PID/smaps_rollup): what the pages shared with other programs and
//                    the page cache's copies of its files leave out
//   private_dirty_kib  of which Private_Dirty: what it wrote (heap, stacks, its libraries'
//                    relocated data), memory that is its own on any machine
//   private_clean_kib  of which Private_Clean: its files' pages that no other process maps
//                    at that moment, above all the code of the libraries it ran; beside
//                    other programs that run the same code those pages are shared and do
//                    not count, so this part falls as the machine gets busier
// Cases, each a service of its own on a fresh store:
//   service       the service alone
//   beside_tavix  the built Tavix runs beside it, from before the span until its end (its
//                 first look at the service comes 10 s after its start; the span begins
//                 later)
//   after_alarm   on a private X server (Xvfb), service and loop alike: one alarm rang, in
//                 the window's program with its sound, and was answered (Later: the window snoozes it
//                 by itself after 30 s); the span starts when the service logs that the
//                 window is gone. Its goal: the service's own memory back within 10 % (or
//                 2 MiB) of what it was before the alarm (private_start_kib, read once the
//                 service runs, with its dirty part private_dirty_start_kib), and as few
//                 wakeups as at rest
//   tavix_at_rest on a private X server: the built Tavix at its home with the service
//                 running beside it and no input, watched from past its first look at the
//                 service; beside it the service and the loop over the same span (goal: at
//                 most 1 wakeup a minute)
//   service_spread  two services side by side, each alone in a home of its own, over fresh
//                 stores of 50k tasks whose alarms are an hour ahead: one spread over the two
//                 years around now with 100 series due since their start (it instances them
//                 at its start), one crowded on one day without series; each one's own memory
//                 read `seconds` after its start (goal: the spread one's at most 2 MiB over
//                 the crowded one's)
// Each case leaves nothing running in its home: Tavix ends before the service (its keeper
// would start the service again at once), then the service and the loop, and whatever of
// the home is left (the alarm's window) is ended and fails the case. A case whose measured
// process is gone before the span ends prints no line and fails.
// Each case prints the loop's line over the same span, then its own:
//   case=loop tasks=… seconds=… wakeups_per_min=… cpu_ms_per_min=… rss_kib=… private_kib=…
//     private_dirty_kib=… private_clean_kib=… (the reference)
//   case=service tasks=… seconds=… wakeups_per_min=… cpu_ms_per_min=… rss_kib=… private_kib=…
//     private_dirty_kib=… private_clean_kib=… rss_ratio=…
// but service_spread, which prints only its own line:
//   case=service_spread tasks=50000 seconds=… private_kib=… private_dirty_kib=… crowded_private_kib=…
//     crowded_private_dirty_kib=… private_over_crowded_mib=(the difference of the two private_kib) goal=2
// Arguments: [seconds (60)] [tasks (10000; service_spread's stores always hold 50k)] [cases,
// comma-separated (all)].
// TAVIX_DAEMON_PROGRAM names an installed service to measure instead of the build's, and
// TAVIX_MAIN_PROGRAM an installed Tavix.
#include "BenchSupport.h"

#include "Paths.h"
#include "ProgramUser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

struct Sample {
    QHash<QString, qint64> switches; // by thread
    qint64 cpuMs = 0;
    qint64 rssKiB = 0;
    qint64 privateKiB = 0;
    qint64 privateDirtyKiB = 0;
};

qint64 statusField(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Sample sample(qint64 pid)
{
    Sample result;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    const QStringList threads = QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads)
        result.switches[thread + QLatin1Char('/') + QString::fromLocal8Bit(readAll(proc + "/task/" + thread + "/comm").trimmed())] =
            statusField(readAll(proc + "/task/" + thread + "/status"), "voluntary_ctxt_switches");
    // utime and stime are the 14th and 15th fields, after the parenthesised name.
    const QByteArray stat = readAll(proc + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    result.cpuMs = ticks * 1000 / sysconf(_SC_CLK_TCK);
    result.rssKiB = statusField(readAll(proc + QStringLiteral("/status")), "VmRSS");
    const QByteArray rollup = readAll(proc + QStringLiteral("/smaps_rollup"));
    result.privateDirtyKiB = statusField(rollup, "Private_Dirty");
    result.privateKiB = statusField(rollup, "Private_Clean") + result.privateDirtyKiB;
    return result;
}

bool logHolds(const QString& path, const char* text)
{
    return readAll(path).contains(text);
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 100) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

void print(const char* name, int tasks, int seconds, const Sample& before, const Sample& after,
           const QByteArray& extra)
{
    const double minutes = seconds / 60.0;
    // Threads that ended meanwhile are not counted; those that began count from nothing.
    qint64 switches = 0;
    for (auto it = after.switches.cbegin(); it != after.switches.cend(); ++it) {
        const qint64 woke = it.value() - before.switches.value(it.key(), 0);
        switches += woke;
        if (woke > 0) // which thread woke, for the one who looks into it
            std::fprintf(stderr, "idlebench: %s thread %s woke %lld times\n", name, qPrintable(it.key()), woke);
    }
    std::printf("case=%s tasks=%d seconds=%d wakeups_per_min=%.2f cpu_ms_per_min=%.1f rss_kib=%lld private_kib=%lld "
                "private_dirty_kib=%lld private_clean_kib=%lld%s\n",
                name, tasks, seconds, switches / minutes, (after.cpuMs - before.cpuMs) / minutes, after.rssKiB,
                after.privateKiB, after.privateDirtyKiB, after.privateKiB - after.privateDirtyKiB, extra.constData());
    std::fflush(stdout);
}


// Ends a program, by SIGTERM and then by force.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

// The stores of the service_spread case.
const int ServiceSpreadTasks = 50000;

struct Run {
    QString home;
    int seconds = 60;
    int tasks = 10000;
};

// A private X server for the case that shows a window; stopped with the object.
class XServer
{
public:
    // The display (":N"), empty when Xvfb did not start.
    QString start()
    {
        m_process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "800x480x24", "-nolisten", "tcp"});
        if (!m_process.waitForStarted(10000))
            return QString();
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(60000))
            number += m_process.readAllStandardOutput();
        number = number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() { end(m_process); }

private:
    static void end(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    QProcess m_process;
};

// One case: a fresh store and state, the service and the loop started, the case's own
// preparation after the service's first pass (false ends the case), the span, the lines.
// Tavix, where the case's preparation started it (companion), is watched over the span
// with the others and ended before them.
bool runCase(const Run& run, const char* name, int firstAlarmInSeconds,
             const std::function<bool(QProcess& service)>& prepare, const QString& display = QString(),
             QProcess* companion = nullptr,
             const std::function<void(const Sample& before, const Sample& after)>& printOther = nullptr)
{
    const QList<qint64> earlier = ProgramUser::programsRunningIn(run.home);
    if (!earlier.isEmpty()) {
        std::fprintf(stderr, "idlebench: %s: %d programs of an earlier case still run in the home\n", name,
                     int(earlier.size()));
        return false;
    }
    QFile::remove(Tavix::Paths::databaseFile());
    QFile::remove(Tavix::Paths::daemonStateFile());
    if (!generateTaskDatabase(Tavix::Paths::databaseFile(), run.tasks)
        || !moveAlarmsAhead(Tavix::Paths::databaseFile(), firstAlarmInSeconds))
        return false;
    const QString program = qEnvironmentVariableIsSet("TAVIX_DAEMON_PROGRAM")
                                ? qEnvironmentVariable("TAVIX_DAEMON_PROGRAM")
                                : QStringLiteral(TAVIX_DAEMON);
    const QString log = run.home + QStringLiteral("/service-%1.log").arg(QLatin1String(name));
    QProcess service;
    QProcess loop;
    loop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.setStandardOutputFile(log);
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        service.setProcessEnvironment(environment);
        loop.setProcessEnvironment(environment);
    }
    service.start(program, {});
    loop.start(QStringLiteral(TAVIX_IDLE_LOOP), {});
    if (!service.waitForStarted() || !loop.waitForStarted()) {
        std::fprintf(stderr, "idlebench: cannot start %s or the loop program\n", qPrintable(program));
        return false;
    }
    // Its own memory once it runs, before any alarm.
    const bool running = waitFor([&] { return logHolds(log, "TavixDaemon is running."); }, 60000);
    QThread::sleep(2);
    const Sample start = running ? sample(service.processId()) : Sample();
    const qint64 privateStart = start.privateKiB;
    // Measured from the service's first pass on: its ledger is written then.
    const bool passed = waitFor([] { return QFile::exists(Tavix::Paths::daemonStateFile()); }, 60000);
    bool ok = passed && service.state() == QProcess::Running;
    if (!ok)
        std::fprintf(stderr, "idlebench: the service made no first pass (log in %s)\n", qPrintable(log));
    ok = ok && prepare(service);
    const bool afterAlarm = qstrcmp(name, "after_alarm") == 0;
    if (ok) {
        // The start's work on other threads ends first; after an alarm, the span starts
        // when the window is gone.
        if (!afterAlarm)
            QThread::sleep(5);
        const Sample serviceBefore = sample(service.processId());
        const Sample loopBefore = sample(loop.processId());
        const Sample otherBefore = companion ? sample(companion->processId()) : Sample();
        QThread::sleep(ulong(run.seconds));
        const Sample serviceAfter = sample(service.processId());
        const Sample loopAfter = sample(loop.processId());
        const Sample otherAfter = companion ? sample(companion->processId()) : Sample();
        // A figure of a process that is gone would be one of no process.
        const auto ranThrough = [&log](QProcess& process, const char* what) {
            if (process.state() == QProcess::Running && ProgramUser::isAlive(process.processId()))
                return true;
            std::fprintf(stderr, "idlebench: %s ended during the run (log in %s)\n", what, qPrintable(log));
            return false;
        };
        ok = ranThrough(service, "the service") && ranThrough(loop, "the loop")
            && (!companion || ranThrough(*companion, "Tavix"));
        if (ok) {
            print("loop", run.tasks, run.seconds, loopBefore, loopAfter, QByteArray());
            const double ratio = loopAfter.rssKiB > 0 ? double(serviceAfter.rssKiB) / double(loopAfter.rssKiB) : 0.0;
            QByteArray extra = " rss_ratio=" + QByteArray::number(ratio, 'f', 2) + " goal_wakeups_per_min=0.1";
            if (afterAlarm) {
                // Its own memory back within 10 % (or 2 MiB) of what it was before the alarm; on
                // X the window's GL libraries would be part of it.
                const qint64 goal = qMax(privateStart + privateStart / 10, privateStart + 2048);
                extra += " private_start_kib=" + QByteArray::number(privateStart) + " private_dirty_start_kib="
                         + QByteArray::number(start.privateDirtyKiB) + " goal_private_kib="
                         + QByteArray::number(goal) + (serviceAfter.privateKiB <= goal ? " private_within_goal=yes" : " private_within_goal=no");
            } else {
                extra += " goal_rss_ratio=1.5";
            }
            print(name, run.tasks, run.seconds, serviceBefore, serviceAfter, extra);
            if (printOther)
                printOther(otherBefore, otherAfter);
        }
    }
    if (companion)
        end(*companion);
    end(service);
    end(loop);
    const QList<qint64> left = ProgramUser::programsRunningIn(run.home);
    if (!left.isEmpty()) {
        std::fprintf(stderr, "idlebench: %s: %d programs still ran in the home after the case\n", name,
                     int(left.size()));
        ProgramUser::endProgramsIn(run.home);
        ok = false;
    }
    return ok;
}

// The service alone over a store of its own, in a home of its own, so that two run side by
// side: the services of the service_spread case.
class HomeService
{
public:
    explicit HomeService(const char* name) : m_name(name) {}
    ~HomeService() { end(m_process); }

    // A fresh store of the kind, its alarms an hour ahead, and the service started over it.
    bool start(int tasks, bool spread, const QString& program)
    {
        QSettings settings(m_user.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), true);
        settings.setValue(QStringLiteral("AlarmSoundType"), 0);
        settings.sync();
        if (!generateServiceStore(m_user.store(), tasks, spread) || !moveAlarmsAhead(m_user.store())) {
            std::fprintf(stderr, "idlebench: the %s store could not be written\n", m_name);
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_user.home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_user.runtime());
        environment.insert(QStringLiteral("TMPDIR"), m_user.runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(log());
        m_process.start(program, {});
        if (m_process.waitForStarted())
            return true;
        std::fprintf(stderr, "idlebench: cannot start %s\n", qPrintable(program));
        return false;
    }
    QString log() const { return m_user.filePath(QStringLiteral("service.log")); }
    // Its figures now; an empty sample, told, when it is gone.
    bool sampleIfRunning(Sample* result)
    {
        if (m_process.state() == QProcess::Running && ProgramUser::isAlive(m_process.processId())) {
            *result = sample(m_process.processId());
            return true;
        }
        std::fprintf(stderr, "idlebench: the service over the %s store ended (log in %s)\n", m_name,
                     qPrintable(log()));
        return false;
    }
    // Ends the service and whatever it started in its home; false when something was left.
    bool endAll()
    {
        end(m_process);
        if (ProgramUser::programsRunningIn(m_user.home()).isEmpty())
            return true;
        std::fprintf(stderr, "idlebench: programs still ran in the %s service's home\n", m_name);
        ProgramUser::endProgramsIn(m_user.home());
        return false;
    }

private:
    const char* m_name;
    ProgramUser m_user;
    QProcess m_process;
};

// The service's own memory at rest a minute after its start over the spread store (which it
// instances at its start) against the same over the crowded store, both running side by side
// so that the machine's load falls on both alike.
bool runServiceSpread(const Run& run)
{
    const QString program = qEnvironmentVariableIsSet("TAVIX_DAEMON_PROGRAM")
                                ? qEnvironmentVariable("TAVIX_DAEMON_PROGRAM")
                                : QStringLiteral(TAVIX_DAEMON);
    HomeService spread("spread");
    HomeService crowded("crowded");
    bool ok = spread.start(ServiceSpreadTasks, true, program) && crowded.start(ServiceSpreadTasks, false, program);
    if (ok)
        QThread::sleep(ulong(run.seconds));
    Sample spreadAt;
    Sample crowdedAt;
    ok = ok && spread.sampleIfRunning(&spreadAt) && crowded.sampleIfRunning(&crowdedAt);
    if (ok) {
        std::printf("case=service_spread tasks=%d seconds=%d private_kib=%lld private_dirty_kib=%lld "
                    "crowded_private_kib=%lld crowded_private_dirty_kib=%lld private_over_crowded_mib=%.2f goal=2\n",
                    ServiceSpreadTasks, run.seconds, spreadAt.privateKiB, spreadAt.privateDirtyKiB,
                    crowdedAt.privateKiB, crowdedAt.privateDirtyKiB,
                    double(spreadAt.privateKiB - crowdedAt.privateKiB) / 1024.0);
        std::fflush(stdout);
    }
    // Both ended whatever happened before.
    const bool spreadEnded = spread.endAll();
    const bool crowdedEnded = crowded.endAll();
    return ok && spreadEnded && crowdedEnded;
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    Run run;
    run.home = home.path();
    run.seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 60;
    run.tasks = argc > 2 ? qMax(1, atoi(argv[2])) : 10000;
    const QStringList cases = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','))
                                       : QStringList{"service", "beside_tavix", "after_alarm", "tavix_at_rest",
                                                     "service_spread"};
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    if (qEnvironmentVariableIsEmpty("TAVIX_SHARE_DIR"))
        qputenv("TAVIX_SHARE_DIR", TAVIX_STAGE_SHARE_DIR);
    QDir().mkpath(Tavix::Paths::userDataDir());
    {
        QSettings settings(Tavix::Paths::settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), true);
        // The built-in ringtone, at the default volume.
        settings.setValue(QStringLiteral("AlarmSoundType"), 0);
    }

    bool ok = true;
    if (cases.contains(QLatin1String("service")))
        ok = runCase(run, "service", 0, [](QProcess&) { return true; }) && ok;

    if (cases.contains(QLatin1String("service_spread")))
        ok = runServiceSpread(run) && ok;

    if (cases.contains(QLatin1String("beside_tavix"))) {
        QProcess tavix;
        const QString tavixLog = run.home + QStringLiteral("/tavix.log");
        ok = runCase(run, "beside_tavix", 0,
                     [&](QProcess&) {
                         const QString program = qEnvironmentVariableIsSet("TAVIX_MAIN_PROGRAM")
                                                     ? qEnvironmentVariable("TAVIX_MAIN_PROGRAM")
                                                     : QStringLiteral(TAVIX_PROGRAM);
                         tavix.setProcessChannelMode(QProcess::MergedChannels);
                         tavix.setStandardOutputFile(tavixLog);
                         tavix.start(program, {});
                         if (!tavix.waitForStarted()) {
                             std::fprintf(stderr, "idlebench: cannot start %s\n", qPrintable(program));
                             return false;
                         }
                         if (!waitFor([&] { return logHolds(tavixLog, "Home shown with "); }, 120000)) {
                             std::fprintf(stderr, "idlebench: Tavix did not show its home (log in %s)\n",
                                          qPrintable(tavixLog));
                             return false;
                         }
                         // Past Tavix's first look at the service and one more.
                         QThread::sleep(12);
                         if (tavix.state() == QProcess::Running)
                             return true;
                         std::fprintf(stderr, "idlebench: Tavix ended (status %d, %s):\n%s\n", tavix.exitCode(),
                                      tavix.exitStatus() == QProcess::CrashExit ? "crashed" : "exited",
                                      readAll(tavixLog).right(2000).constData());
                         return false;
                     },
                     QString(), &tavix)
             && ok;
    }

    if (cases.contains(QLatin1String("tavix_at_rest"))) {
        XServer xvfb;
        const QString display = xvfb.start();
        if (display.isEmpty()) {
            std::fprintf(stderr, "idlebench: Xvfb did not start\n");
            return 1;
        }
        QProcess tavix;
        const QString tavixLog = run.home + QStringLiteral("/tavix-at-rest.log");
        // The service's line is printed by the case; Tavix's comes after it, over the same span.
        ok = runCase(run, "service_beside_tavix", 0,
                     [&](QProcess& service) {
                         const QString program = qEnvironmentVariableIsSet("TAVIX_MAIN_PROGRAM")
                                                     ? qEnvironmentVariable("TAVIX_MAIN_PROGRAM")
                                                     : QStringLiteral(TAVIX_PROGRAM);
                         tavix.setProcessEnvironment(service.processEnvironment());
                         tavix.setProcessChannelMode(QProcess::MergedChannels);
                         tavix.setStandardOutputFile(tavixLog);
                         tavix.start(program, {});
                         if (!tavix.waitForStarted()
                             || !waitFor([&] { return logHolds(tavixLog, "Home shown with "); }, 120000)) {
                             std::fprintf(stderr, "idlebench: Tavix did not show its home (log in %s)\n",
                                          qPrintable(tavixLog));
                             return false;
                         }
                         // Past Tavix's first look at the service and the start's own work.
                         QThread::sleep(12);
                         return tavix.state() == QProcess::Running;
                     },
                     display, &tavix,
                     [&](const Sample& tavixBefore, const Sample& tavixAfter) {
                         print("tavix_at_rest", run.tasks, run.seconds, tavixBefore, tavixAfter,
                               " goal_wakeups_per_min=1");
                     })
             && ok;
    }

    if (cases.contains(QLatin1String("after_alarm"))) {
        XServer xvfb;
        const QString display = xvfb.start();
        if (display.isEmpty()) {
            std::fprintf(stderr, "idlebench: Xvfb did not start\n");
            return 1;
        }
        // Due 10 s from now; it rings at the service's first pass after that.
        ok = runCase(run, "after_alarm", 10,
                     [&](QProcess&) {
                         const QString log = run.home + QStringLiteral("/service-after_alarm.log");
                         // The window snoozes the alarm by itself when nobody answers it.
                         if (!waitFor([&] { return logHolds(log, "Alarm timeout"); }, 120000)) {
                             std::fprintf(stderr, "idlebench: the alarm did not ring and end (log in %s)\n",
                                          qPrintable(log));
                             return false;
                         }
                         if (!waitFor([&] { return logHolds(log, "The alarm window is gone."); }, 60000)) {
                             std::fprintf(stderr, "idlebench: the alarm window stayed (log in %s)\n", qPrintable(log));
                             return false;
                         }
                         return true;
                     },
                     display)
             && ok;
    }
    return ok ? 0 : 1;
}
