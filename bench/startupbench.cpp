// Start-up time of the real program Tavix on generated stores of 0, 1k, 10k and 50k tasks
// (3 fields and 1 alarm each): from starting the process until the home logs its first
// paint with everything filled: the task tiles and their counts, the calendar counts and
// the alarm strip (INFO "Home shown with N things, M today"). Against it, in the same run, Pool::start() alone on the same
// files, and the program's time on the empty store (qt: Qt, the theme and the window
// framework). TZ unset, offscreen. Usage: startupbench [runs]
//
// Prints one line per store:  tasks=N home=ms pool=ms qt=ms ratio=home/(pool+qt)
// Goal at 10k tasks: ratio <= 1.5.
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

#include <algorithm>
#include <cstdio>
#include <vector>

#include <signal.h>

using namespace Tavix;

namespace {

const char* const ReadyLine = "Home shown with ";
const int TimeoutMs = 120000;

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

// Milliseconds from starting the program until its home has painted its counts; -1 when
// it never did. The program is then ended with SIGTERM.
double homeTime(const QProcessEnvironment& environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(TAVIX_PROGRAM), QStringList());
    QByteArray log;
    double elapsed = -1;
    QDeadlineTimer deadline(TimeoutMs);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        log += program.readAll();
        if (log.contains(ReadyLine)) {
            elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (elapsed < 0)
        std::fprintf(stderr, "the program did not show its home:\n%s\n", log.constData());
    // A pid of 0 would signal the whole process group.
    if (program.processId() > 0 && program.state() == QProcess::Running)
        ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(TimeoutMs))
        program.kill();
    return elapsed;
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

    std::printf("# TZ unset, offscreen, median of %d runs, milliseconds; goal at 10k: ratio <= 1.5\n", runs);
    double qt = 0;
    for (int tasks : {0, 1000, 10000, 50000}) {
        const QString store = dir.filePath(QStringLiteral("store-%1.sqlite").arg(tasks));
        if (!generateTaskDatabase(store, tasks)) {
            std::fprintf(stderr, "could not generate %d tasks\n", tasks);
            return 1;
        }
        const QProcessEnvironment environment = userEnvironment(dir.filePath(QStringLiteral("user-%1").arg(tasks)), store);
        std::vector<double> home;
        std::vector<double> pool;
        for (int run = 0; run < runs; ++run) {
            const double time = homeTime(environment);
            if (time < 0)
                return 1;
            home.push_back(time);
            pool.push_back(poolTime(store));
        }
        const double homeMedian = median(home);
        const double poolMedian = median(pool);
        if (tasks == 0)
            qt = homeMedian;
        std::printf("tasks=%d home=%.1f pool=%.1f qt=%.1f ratio=%.2f\n", tasks, homeMedian, poolMedian, qt,
                    homeMedian / (poolMedian + qt));
        std::fflush(stdout);
    }
    return 0;
}
