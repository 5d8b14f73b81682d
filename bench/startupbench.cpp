// Start-up time and memory of the real program Tavix on generated stores of 0, 1k, 10k and
// 50k tasks (3 fields and 1 alarm each), against a reference started the same way in the
// same run: startupref, a minimal Qt Widgets program that reads every row of the same
// store file with QSQLITE and paints one window. Each is timed from starting the process
// until it logs its first paint: for Tavix the home with everything filled (task tiles and
// their counts, the calendar counts and the alarm strip: INFO "Home shown with N things,
// M today"), for the reference "Reference shown with N tasks". Both the wall-clock time and
// the processor time the process used until then (every thread) are taken; the ratio uses
// the processor time, as benchAgainstReference does, because on a busy machine the
// wall-clock time is mostly the wait for a free core. The resident memory of each is read
// one second after its paint. Runs alternate between the two, so that a change in the
// machine's load falls on both alike. Pool::start() alone on the same file (in this
// process) shows the store's share of the start. TZ unset, offscreen.
// Usage: startupbench [runs] [with_service|instancing]   (STARTUPBENCH_KEEP=1 keeps the stores and homes for
//                                 profiling; STARTUPBENCH_TASKS=0,10000 measures only those stores)
//
// Prints one line per store: tasks=N home=ms reference=ms home_min= home_max= wall_ratio=
// home_cpu=ms reference_cpu=ms pool=ms ratio=home_cpu/reference_cpu home_rss_mib=
// reference_rss_mib= rss_ratio= home_private_mib= reference_private_mib= (each one's own
// memory, Private_Clean + Private_Dirty of smaps_rollup, read with the RSS)
// home_private_dirty_mib= reference_private_dirty_mib= private_dirty_ratio= (its dirty part,
// what each wrote: the figure that the machine's load does not move)
// Goals: ratio <= 1.5 at 10k and 50k tasks, rss_ratio <= 1.5 at 50k.
// Then (alone with "with_service") the case of the background service that starts beside Tavix, on
// stores of 10k and 50k tasks, crowded (all on one day) or spread (over two years, with 100
// series due since their start): case=with_service tasks=N store=crowded|spread home=ms
// (the home, the service started at the same moment) reference=ms (the same start with the
// service already at rest) home_min= home_max= home_cpu= reference_cpu= ratio=home/reference
// on the wall-clock time, with goal=1.25 at 50k.
// Then (alone with "instancing"; at most 3 runs after the other cases) the launcher as the user
// starts it (TavixLoader: Tavix, then the service) on a private Xvfb of 800 × 480, over a fresh
// copy of the spread store of 50k tasks whose series the service instances at its start (its
// alarms an hour ahead, so that no alarm's window covers the home). Tavix's windows are pinged
// from its start as a window manager asks whether a window answers (_NET_WM_PING, which Qt's
// xcb platform answers from the GUI thread's event loop), every 20 ms, to a shown top-level
// window of its process. Measured until the home shows the instanced count of things: the
// "new task" tile on the screen is the same, pixel for pixel, as the reference's. The
// reference, run first in each run: the same launch with the service already at rest, which
// instanced the store before Tavix starts, so that its home shows the instanced count from its
// first paint ("Home shown with"); its tile, read a second after, is what the other launch
// waits for. Each launch ends Tavix, then the service and whatever else runs in its home, and
// gives no figure when Tavix ended before it was measured or something had to be killed.
// case=instancing store=spread tasks=50000 stall_ms= (median of each launch's longest wait for
// an answer; a ping unanswered at the end counts until then) stall_min= stall_max= stall_at_ms=
// (when the longest wait began) first_paint_ms= (the home's first paint, "Home shown with"; both
// from the launch) stall_after_paint_ms= (the same of the pings sent from the home's first
// paint on: what the instancing alone costs the screen, without the start's own work) home_ms=
// (launch to the instanced count shown) home_min= home_max= reference_ms= (launch to the first
// paint beside the service at rest) reference_stall_ms= instanced_things= (the count of things
// the reference's home showed, which must pass the 50k tasks) ratio=home_ms/reference_ms
// goal_stall_ms=100 goal=1.25.
#include "BenchSupport.h"
#include "Paths.h"
#include "Pool.h"
#include "ProcessTable.h"
#include "ProgramUser.h"
#include "ScreenArea.h"
#include "WindowPing.h"
#include "XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

#include <signal.h>

using namespace Tavix;

namespace {

const QByteArray HomeShown = QByteArrayLiteral("Home shown with ");
const QByteArray ReferenceShown = QByteArrayLiteral("Reference shown with ");
const int TimeoutMs = 120000;
// How long after its first paint a program's resident memory is read.
const int SettleMs = 1000;

// A user whose store is the given file: a home, settings past the first start and a
// private runtime folder.
QProcessEnvironment userEnvironment(const QString& root, const QString& store)
{
    QDir dir(root);
    dir.mkpath(QStringLiteral("home/.tavix"));
    dir.mkpath(QStringLiteral("config/Dravmoor"));
    dir.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::remove(dir.filePath(QStringLiteral("home/.tavix/tavix_db.sqlite")));
    QFile::copy(store, dir.filePath(QStringLiteral("home/.tavix/tavix_db.sqlite")));
    QSettings(dir.filePath(QStringLiteral("config/Dravmoor/Tavix.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("FirstStart"), false);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TZ"));
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAVIX_SHARE_DIR"), Paths::shareDir());
    return environment;
}

// One start of a program: milliseconds until its first paint (-1 when it never painted),
// the processor time it used until then, and its resident memory a while after.
struct Start
{
    double ms = -1;
    double cpuMs = -1;
    long residentKiB = 0;
    PrivateMemory own;
};

// Starts the program and waits for the marker in its output; then, after SettleMs, reads
// its resident memory and ends it with SIGTERM. startFirst, when given, runs right before the
// program starts (another program started at the same moment, as the launcher starts the
// service and then Tavix).
Start timedStart(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                 const QByteArray& marker, const std::function<void()>& startFirst = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (startFirst)
        startFirst();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray log;
    Start start;
    QDeadlineTimer deadline(TimeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        log += process.readAll();
        if (log.contains(marker)) {
            start.ms = timer.nsecsElapsed() / 1e6;
            start.cpuMs = processorMsOf(process.processId());
            break;
        }
    }
    if (start.ms < 0) {
        std::fprintf(stderr, "%s did not paint:\n%s\n", qPrintable(program), log.constData());
    } else {
        QDeadlineTimer settled(SettleMs);
        while (process.state() == QProcess::Running && !settled.hasExpired())
            process.waitForReadyRead(int(std::max<qint64>(1, settled.remainingTime())));
        start.residentKiB = residentKiBOf(process.processId());
        start.own = privateMemoryOf(process.processId());
    }
    // A pid of 0 would signal the whole process group.
    if (process.processId() > 0 && process.state() == QProcess::Running)
        ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(TimeoutMs))
        process.kill();
    return start;
}

// The background service of a user, its output in a file of the user's (read for its ready
// line, and never a pipe that a busy run could fill).
class ServiceRun
{
public:
    explicit ServiceRun(const QProcessEnvironment& environment, const QString& logFile)
        : m_logFile(logFile)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(logFile);
    }
    ~ServiceRun()
    {
        if (m_process.processId() > 0 && m_process.state() != QProcess::NotRunning)
            ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(TimeoutMs))
            m_process.kill();
    }
    void start()
    {
        m_process.start(QStringLiteral(TAVIX_DAEMON), QStringList());
        m_process.waitForStarted(TimeoutMs);
    }
    // Waits until the service runs and has been at rest for SettleMs.
    bool waitUntilResting()
    {
        QDeadlineTimer deadline(TimeoutMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QFile log(m_logFile);
            // Running, and its instancing run (a process of its own) ended.
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains("TavixDaemon is running.")
                && ProcessTable::childrenOf(m_process.processId()).isEmpty()) {
                QThread::msleep(SettleMs);
                return true;
            }
            QThread::msleep(20);
        }
        std::fprintf(stderr, "the service did not come to rest\n");
        return false;
    }

private:
    QProcess m_process;
    QString m_logFile;
};

// Tavix's home when the service starts beside it at the same moment (as the launcher starts
// them: the service, then Tavix), against the same start with the service already running and at rest: each on a
// fresh copy of the store, in turns. The ratio is on the wall-clock time: what the service
// costs a start is mostly a wait.
int benchWithService(const QTemporaryDir& dir, int runs, const QList<int>& sizes)
{
    for (int tasks : sizes) {
        for (bool spread : {false, true}) {
            const char* storeName = spread ? "spread" : "crowded";
            const QString store = dir.filePath(QStringLiteral("service-%1-%2.sqlite").arg(tasks).arg(storeName));
            if (!generateServiceStore(store, tasks, spread)) {
                std::fprintf(stderr, "could not generate the %s store of %d tasks\n", storeName, tasks);
                return 1;
            }
            std::vector<double> beside, resting, besideCpu, restingCpu;
            for (int run = 0; run < runs; ++run) {
                for (bool atRest : {false, true}) {
                    const QString user = dir.filePath(QStringLiteral("service-user-%1-%2-%3").arg(tasks).arg(storeName).arg(run));
                    const QProcessEnvironment environment = userEnvironment(user, store);
                    // Alarms of the store ring without a sound.
                    QSettings(QDir(user).filePath(QStringLiteral("config/Dravmoor/Tavix.conf")), QSettings::IniFormat)
                        .setValue(QStringLiteral("AlarmSoundType"), 0);
                    ServiceRun service(environment, QDir(user).filePath(QStringLiteral("service-%1.log").arg(atRest)));
                    if (atRest && (service.start(), !service.waitUntilResting()))
                        return 1;
                    const Start program = timedStart(QStringLiteral(TAVIX_PROGRAM), {}, environment, HomeShown,
                                                     [&service, atRest] {
                                                         if (!atRest)
                                                             service.start();
                                                     });
                    if (program.ms < 0)
                        return 1;
                    (atRest ? resting : beside).push_back(program.ms);
                    (atRest ? restingCpu : besideCpu).push_back(program.cpuMs);
                }
            }
            const double besideMedian = median(beside);
            const double restingMedian = median(resting);
            std::printf("case=with_service tasks=%d store=%s home=%.1f reference=%.1f home_min=%.1f home_max=%.1f "
                        "home_cpu=%.0f reference_cpu=%.0f ratio=%.2f%s\n",
                        tasks, storeName, besideMedian, restingMedian, *std::min_element(beside.begin(), beside.end()),
                        *std::max_element(beside.begin(), beside.end()), median(besideCpu), median(restingCpu),
                        restingMedian > 0 ? besideMedian / restingMedian : 0.0, tasks >= 50000 ? " goal=1.25" : "");
            std::fflush(stdout);
        }
    }
    return 0;
}

// The store of the instancing case: spread, with its series due since their start and its
// alarms an hour ahead, so that no alarm's window comes over the home while it is watched.
const int InstancingTasks = 50000;
// Its runs in a run of every case: each launch waits for the service's instancing.
const int InstancingRuns = 3;
// Where the home shows the count of things (the "new task" tile) on the 800 × 480 screen.
const QRect ThingsTile(6, 60, 288, 100);
// How long the home's counts are watched for the series' instances to show.
const int InstancedTimeoutMs = 180000;

// A user of the launcher on a display: the user of userEnvironment with the service enabled,
// the built Tavix and service in a folder of their own (where the launcher and Tavix's keeper
// look for them) and the X server's platform.
QProcessEnvironment launcherEnvironment(const QString& root, const QString& store, const QString& display,
                                        const QString& binaries)
{
    QProcessEnvironment environment = userEnvironment(root, store);
    QSettings settings(QDir(root).filePath(QStringLiteral("config/Dravmoor/Tavix.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("EnableDaemon"), true);
    settings.setValue(QStringLiteral("AlarmSoundType"), 0);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("TAVIX_BIN_DIR"), binaries);
    environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("0"));
    environment.insert(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
    return environment;
}

// The built Tavix and service side by side, as installed.
bool linkBinaries(const QString& folder)
{
    return QDir().mkpath(folder) && QFile::link(QStringLiteral(TAVIX_PROGRAM), folder + QStringLiteral("/Tavix"))
        && QFile::link(QStringLiteral(TAVIX_DAEMON), folder + QStringLiteral("/TavixDaemon"));
}

// Tavix running in the home, 0 when it does not (yet).
qint64 tavixIn(const QString& home)
{
    for (const qint64 pid : ProgramUser::programsRunningIn(home)) {
        if (QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName() == QLatin1String("Tavix"))
            return pid;
    }
    return 0;
}

// Ends a process by SIGTERM, then by force; false when it had to be forced.
bool endProcess(qint64 pid)
{
    if (pid <= 0 || !ProgramUser::isAlive(pid))
        return true;
    ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer deadline(TimeoutMs);
    while (ProgramUser::isAlive(pid) && !deadline.hasExpired())
        QThread::msleep(20);
    if (!ProgramUser::isAlive(pid))
        return true;
    ::kill(pid_t(pid), SIGKILL);
    return false;
}

// One launch of the instancing case: when the home showed what it waits for, in ms from the
// launch, and the longest Tavix's GUI thread kept a ping unanswered until then.
struct Launch
{
    double homeMs = -1;
    double stallMs = -1;
    // Of the pings sent from the home's first paint on (the wait for the instances alone).
    double stallAfterPaintMs = -1;
    // When the longest wait began and when the home first painted, in ms from the launch.
    double stallAtMs = -1;
    double paintMs = -1;
    // The count of things that the home's first paint showed.
    int things = -1;
};

// Starts the launcher as the user starts it and waits until the home shows the things tile
// as tile (or, when tile is empty, until the home's first paint, and then takes the tile it
// shows into tile). Tavix's windows are pinged from its start until then. Tavix, then the
// service, then whatever else runs in the home are ended after; a launch that left something
// running, or whose Tavix ended before it was measured, gives no figures.
Launch launch(const QString& home, const QProcessEnvironment& environment, const QString& display, const QString& log,
              QByteArray* tile)
{
    Launch result;
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.setStandardOutputFile(log);
    QElapsedTimer clock;
    clock.start();
    launcher.start(QStringLiteral(TAVIX_LAUNCHER), QStringList());
    const QString fail = [&]() -> QString {
        qint64 tavix = 0;
        QDeadlineTimer started(TimeoutMs);
        while (!(tavix = tavixIn(home)) && !started.hasExpired())
            QThread::msleep(2);
        if (!tavix)
            return QStringLiteral("Tavix did not start");
        const double pingStartedMs = clock.nsecsElapsed() / 1e6;
        WindowPing ping(display, tavix);
        ScreenArea screen(display, ThingsTile);
        if (!screen.isOpen())
            return QStringLiteral("the screen cannot be read");
        // When the home first painted, on the ping's clock.
        double paintedAt = -1;
        const auto painted = [&] {
            QFile output(log);
            if (paintedAt >= 0 || !output.open(QIODevice::ReadOnly))
                return paintedAt >= 0;
            const QByteArray text = output.readAll();
            const int line = text.indexOf(HomeShown);
            if (line >= 0) {
                paintedAt = ping.elapsedMs();
                result.things = text.mid(line + HomeShown.size(), 12).split(' ').value(0).toInt();
            }
            return paintedAt >= 0;
        };
        QDeadlineTimer deadline(tile->isEmpty() ? TimeoutMs : InstancedTimeoutMs);
        while (!deadline.hasExpired() && ProgramUser::isAlive(tavix)) {
            if (tile->isEmpty() && painted()) {
                result.homeMs = clock.nsecsElapsed() / 1e6;
                // What the home shows once it stands still.
                QThread::msleep(SettleMs);
                *tile = screen.read();
                break;
            }
            if (!tile->isEmpty() && screen.read() == *tile) {
                result.homeMs = clock.nsecsElapsed() / 1e6;
                painted();
                break;
            }
            painted();
            QThread::msleep(5);
        }
        ping.stop();
        const WindowPing::Wait longest = ping.longest();
        result.stallMs = longest.ms;
        result.stallAtMs = longest.sentAtMs + pingStartedMs;
        result.paintMs = paintedAt + pingStartedMs;
        result.stallAfterPaintMs = paintedAt < 0 ? -1 : ping.longest(paintedAt).ms;
        if (!ping.errorText().isEmpty())
            return ping.errorText();
        if (!ProgramUser::isAlive(tavix))
            return QStringLiteral("Tavix ended");
        if (result.homeMs < 0)
            return QStringLiteral("the home did not show the instanced count");
        if (result.stallMs < 0)
            return QStringLiteral("no window of Tavix answered");
        // Tavix first: its keeper would start the service again.
        return endProcess(tavix) ? QString() : QStringLiteral("Tavix did not end");
    }();
    // Then the service, and the launcher once Tavix is gone; whatever did not end by itself
    // fails the launch.
    if (ProgramUser::isAlive(tavixIn(home)))
        endProcess(tavixIn(home));
    launcher.waitForFinished(TimeoutMs);
    bool ended = true;
    for (const qint64 pid : ProgramUser::programsRunningIn(home))
        ended = endProcess(pid) && ended;
    const bool left = !ProgramUser::programsRunningIn(home).isEmpty();
    ProgramUser::endProgramsIn(home);
    if (!fail.isEmpty() || !ended || left) {
        QFile output(log);
        output.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "startupbench: %s%s%s (log in %s):\n%s\n", qPrintable(fail),
                     ended ? "" : " a program of the home had to be killed", left ? " programs still ran in the home" : "",
                     qPrintable(log), output.readAll().right(3000).constData());
        return Launch();
    }
    return result;
}

// Tavix's home when the launcher starts Tavix and the service together over the spread store,
// whose series the service instances at its start: how long Tavix's GUI thread kept a ping
// unanswered from the launch until the home shows the instanced count of things, and the time
// until then, against the same launch beside a service already at rest (it instanced the
// store before Tavix starts, and the home shows that count from its first paint). Each on a
// fresh copy of the store, in turns, the reference first: the things tile it shows is what the
// launch waits for.
int benchInstancing(const QTemporaryDir& dir, int runs)
{
    const QString store = dir.filePath(QStringLiteral("instancing-%1.sqlite").arg(InstancingTasks));
    const QString binaries = dir.filePath(QStringLiteral("bin"));
    if (!generateServiceStore(store, InstancingTasks, true) || !moveAlarmsAhead(store) || !linkBinaries(binaries)) {
        std::fprintf(stderr, "could not prepare the spread store of %d tasks\n", InstancingTasks);
        return 1;
    }
    XServer xvfb;
    const QString display = xvfb.start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QByteArray instancedTile;
    int instancedThings = 0;
    std::vector<double> stall, stallAfterPaint, stallAt, paint, home, resting, restingStall;
    for (int run = 0; run < runs; ++run) {
        for (bool atRest : {true, false}) {
            const QString user = dir.filePath(QStringLiteral("instancing-user-%1-%2").arg(run).arg(atRest));
            const QProcessEnvironment environment = launcherEnvironment(user, store, display, binaries);
            const QString homeFolder = QDir(user).filePath(QStringLiteral("home"));
            ServiceRun service(environment, QDir(user).filePath(QStringLiteral("service.log")));
            if (atRest && (service.start(), !service.waitUntilResting()))
                return 1;
            QByteArray tile = atRest ? QByteArray() : instancedTile;
            const Launch one = launch(homeFolder, environment, display, QDir(user).filePath(QStringLiteral("launch.log")), &tile);
            if (one.homeMs < 0)
                return 1;
            // The reference waits for the instances: without them it would be the start it is held against.
            if (atRest && one.things <= InstancingTasks) {
                std::fprintf(stderr, "startupbench: the home beside the service at rest showed %d things: the "
                                     "service had not instanced the store when it came to rest\n", one.things);
                return 1;
            }
            if (atRest)
                instancedThings = one.things;
            if (atRest && instancedTile.isEmpty())
                instancedTile = tile;
            (atRest ? resting : home).push_back(one.homeMs);
            (atRest ? restingStall : stall).push_back(one.stallMs);
            if (!atRest) {
                stallAfterPaint.push_back(one.stallAfterPaintMs);
                stallAt.push_back(one.stallAtMs);
                paint.push_back(one.paintMs);
            }
        }
    }
    const double homeMedian = median(home);
    const double restingMedian = median(resting);
    std::printf("case=instancing store=spread tasks=%d stall_ms=%.0f stall_min=%.0f stall_max=%.0f "
                "stall_at_ms=%.0f first_paint_ms=%.0f stall_after_paint_ms=%.0f home_ms=%.0f home_min=%.0f "
                "home_max=%.0f reference_ms=%.0f reference_stall_ms=%.0f instanced_things=%d ratio=%.2f goal_stall_ms=100 "
                "goal=1.25\n",
                InstancingTasks, median(stall), *std::min_element(stall.begin(), stall.end()),
                *std::max_element(stall.begin(), stall.end()), median(stallAt), median(paint), median(stallAfterPaint),
                homeMedian,
                *std::min_element(home.begin(), home.end()),
                *std::max_element(home.begin(), home.end()), restingMedian, median(restingStall),
                instancedThings, restingMedian > 0 ? homeMedian / restingMedian : 0.0);
    std::fflush(stdout);
    return 0;
}

double poolTime(const QString& path)
{
    auto* pool = new Pool(path, QStringLiteral("bench"));
    QElapsedTimer timer;
    timer.start();
    if (!pool->start())
        std::fprintf(stderr, "the pool did not load\n");
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete pool;
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);
    // The program runs as on a desktop without a pinned zone.
    qunsetenv("TZ");
    QTemporaryDir dir;
    // For profiling by hand: the stores and the users' homes stay, and their folder is named.
    if (qEnvironmentVariableIsSet("STARTUPBENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("# stores kept in %s\n", qPrintable(dir.path()));
    }

    if (QCoreApplication::arguments().contains(QStringLiteral("instancing"))) {
        std::printf("# TZ unset, Xvfb, median of %d runs, milliseconds; stall_ms: the longest wait for Tavix's GUI "
                    "thread to answer a ping (every %d ms) from the launch until the home shows the instanced count; "
                    "ratio on the wall-clock time to it against the home beside the service at rest; goals: "
                    "stall_ms <= 100, ratio <= 1.25\n",
                    runs, WindowPing::IntervalMs);
        return benchInstancing(dir, runs);
    }
    const bool withService = QCoreApplication::arguments().contains(QStringLiteral("with_service"));
    QList<int> sizes = withService ? QList<int>{10000, 50000} : QList<int>{0, 1000, 10000, 50000};
    if (qEnvironmentVariableIsSet("STARTUPBENCH_TASKS")) {
        sizes.clear();
        for (const QString& size : qEnvironmentVariable("STARTUPBENCH_TASKS").split(QLatin1Char(','), Qt::SkipEmptyParts))
            sizes.append(size.toInt());
    }
    if (withService) {
        std::printf("# TZ unset, offscreen, median of %d runs, milliseconds; ratio on the wall-clock time of the home "
                    "with the service starting beside Tavix against the service at rest; goal: ratio <= 1.25 at 50k\n",
                    runs);
        return benchWithService(dir, runs, sizes);
    }
    std::printf("# TZ unset, offscreen, median of %d runs, milliseconds and MiB; ratio on processor time; goals: "
                "ratio <= 1.5 at 10k and 50k, rss_ratio <= 1.5 at 50k\n", runs);
    for (int tasks : qAsConst(sizes)) {
        const QString store = dir.filePath(QStringLiteral("store-%1.sqlite").arg(tasks));
        if (!generateTaskDatabase(store, tasks)) {
            std::fprintf(stderr, "could not generate %d tasks\n", tasks);
            return 1;
        }
        const QString user = dir.filePath(QStringLiteral("user-%1").arg(tasks));
        const QProcessEnvironment environment = userEnvironment(user, store);
        // The reference reads the very file that Tavix opens.
        const QString userStore = QDir(user).filePath(QStringLiteral("home/.tavix/tavix_db.sqlite"));
        std::vector<double> home, reference, homeCpu, referenceCpu, pool, homeMiB, referenceMiB;
        std::vector<double> homePrivateMiB, referencePrivateMiB, homeDirtyMiB, referenceDirtyMiB;
        for (int run = 0; run < runs; ++run) {
            const Start program = timedStart(QStringLiteral(TAVIX_PROGRAM), {}, environment, HomeShown);
            const Start floor = timedStart(QStringLiteral(TAVIX_REFERENCE), {userStore}, environment, ReferenceShown);
            if (program.ms < 0 || floor.ms < 0)
                return 1;
            home.push_back(program.ms);
            reference.push_back(floor.ms);
            homeCpu.push_back(program.cpuMs);
            referenceCpu.push_back(floor.cpuMs);
            homeMiB.push_back(program.residentKiB / 1024.0);
            referenceMiB.push_back(floor.residentKiB / 1024.0);
            homePrivateMiB.push_back(program.own.totalKiB / 1024.0);
            referencePrivateMiB.push_back(floor.own.totalKiB / 1024.0);
            homeDirtyMiB.push_back(program.own.dirtyKiB / 1024.0);
            referenceDirtyMiB.push_back(floor.own.dirtyKiB / 1024.0);
            pool.push_back(poolTime(store));
        }
        const double homeMedian = median(home);
        const double referenceMedian = median(reference);
        const double homeCpuMedian = median(homeCpu);
        const double referenceCpuMedian = median(referenceCpu);
        const double homeRss = median(homeMiB);
        const double referenceRss = median(referenceMiB);
        std::printf("tasks=%d home=%.1f reference=%.1f home_min=%.1f home_max=%.1f wall_ratio=%.2f home_cpu=%.0f "
                    "reference_cpu=%.0f pool=%.1f ratio=%.2f home_rss_mib=%.1f reference_rss_mib=%.1f "
                    "rss_ratio=%.2f home_private_mib=%.1f reference_private_mib=%.1f home_private_dirty_mib=%.1f "
                    "reference_private_dirty_mib=%.1f private_dirty_ratio=%.2f\n",
                    tasks, homeMedian, referenceMedian, *std::min_element(home.begin(), home.end()),
                    *std::max_element(home.begin(), home.end()), homeMedian / referenceMedian, homeCpuMedian,
                    referenceCpuMedian, median(pool), referenceCpuMedian > 0 ? homeCpuMedian / referenceCpuMedian : 0.0,
                    homeRss, referenceRss, referenceRss > 0 ? homeRss / referenceRss : 0.0, median(homePrivateMiB),
                    median(referencePrivateMiB), median(homeDirtyMiB), median(referenceDirtyMiB),
                    median(referenceDirtyMiB) > 0 ? median(homeDirtyMiB) / median(referenceDirtyMiB) : 0.0);
        std::fflush(stdout);
    }
    // The service beside Tavix, on the stores of 10k tasks and up.
    QList<int> serviceSizes;
    for (int tasks : qAsConst(sizes)) {
        if (tasks >= 10000)
            serviceSizes.append(tasks);
    }
    if (benchWithService(dir, runs, serviceSizes) != 0)
        return 1;
    return benchInstancing(dir, std::min(runs, InstancingRuns));
}
