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
// Usage: startupbench [runs] [with_service]     (STARTUPBENCH_KEEP=1 keeps the stores and homes for profiling;
//                                 STARTUPBENCH_TASKS=0,10000 measures only those stores)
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
#include "BenchSupport.h"
#include "Paths.h"
#include "Pool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains("TavixDaemon is running.")) {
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

// The two stores of the with_service case: the generated tasks all on one day, or spread over
// two years around now with the 100 series, due since their start (the service instances them).
bool makeServiceStore(const QString& path, int tasks, bool spread)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return spread ? generateTaskDatabase(path, tasks, now) && spreadTasks(path, now) : generateTaskDatabase(path, tasks);
}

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
            if (!makeServiceStore(store, tasks, spread)) {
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
    return benchWithService(dir, runs, serviceSizes);
}
