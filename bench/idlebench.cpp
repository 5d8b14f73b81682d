// The background service at rest: the built (or installed) TavixDaemon over a store of
// 10k tasks whose next alarm is an hour away, left alone for a minute, against a minimal
// Qt event loop program (the same platform, a hidden-window application that only runs its
// loop) idling beside it in the same run. After the service's first pass both are watched
// over the same span:
//   wakeups_per_min  voluntary context switches of every thread (each is a wake from sleep)
//   cpu_ms_per_min   user and system time of the whole process
//   rss_kib          resident memory at the end; rss_ratio = the service's over the loop's
// One line per case:
//   case=service tasks=… seconds=… wakeups_per_min=… cpu_ms_per_min=… rss_kib=… rss_ratio=…
//   case=loop … (the reference)
// Arguments: [seconds (60)] [tasks (10000)]. TAVIX_DAEMON_PROGRAM names an installed
// service to measure instead of the build's.
#include "BenchSupport.h"

#include "Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace {

struct Sample {
    QHash<QString, qint64> switches; // by thread
    qint64 cpuMs = 0;
    qint64 rssKiB = 0;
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
    return result;
}

// Every alarm ahead: the first an hour from now, the others a minute apart after it.
bool moveAlarmsAhead(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray first = storedDate(QDateTime::currentDateTimeUtc().addSecs(3600));
    const QByteArray sql = "UPDATE ALARM SET alarm_time = strftime('%Y-%m-%d %H:%M:%f', '" + first
                           + "', '+' || (alarm_id * 60) || ' seconds')";
    const bool ok = executeSql(db, sql.constData());
    sqlite3_close(db);
    return ok;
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
    std::printf("case=%s tasks=%d seconds=%d wakeups_per_min=%.2f cpu_ms_per_min=%.1f rss_kib=%lld%s\n", name,
                tasks, seconds, switches / minutes, (after.cpuMs - before.cpuMs) / minutes,
                after.rssKiB, extra.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 60;
    const int tasks = argc > 2 ? qMax(1, atoi(argv[2])) : 10000;
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    if (qEnvironmentVariableIsEmpty("TAVIX_SHARE_DIR"))
        qputenv("TAVIX_SHARE_DIR", TAVIX_STAGE_SHARE_DIR);
    QDir().mkpath(Tavix::Paths::userDataDir());
    if (!generateTaskDatabase(Tavix::Paths::databaseFile(), tasks) || !moveAlarmsAhead(Tavix::Paths::databaseFile()))
        return 1;
    {
        QSettings settings(Tavix::Paths::settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), true);
    }

    const QString program = qEnvironmentVariableIsSet("TAVIX_DAEMON_PROGRAM")
                                ? qEnvironmentVariable("TAVIX_DAEMON_PROGRAM")
                                : QStringLiteral(TAVIX_DAEMON);
    QProcess service;
    QProcess loop;
    for (QProcess* process : {&service, &loop})
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.setStandardOutputFile(home.path() + QStringLiteral("/service.log"));
    service.start(program, {});
    loop.start(QStringLiteral(TAVIX_IDLE_LOOP), {});
    if (!service.waitForStarted() || !loop.waitForStarted()) {
        std::fprintf(stderr, "idlebench: cannot start %s or the loop program\n", qPrintable(program));
        return 1;
    }
    // Measured from the service's first pass on: its ledger is written then.
    const bool passed = waitFor([] { return QFile::exists(Tavix::Paths::daemonStateFile()); }, 60000);
    if (!passed || service.state() != QProcess::Running) {
        std::fprintf(stderr, "idlebench: the service made no first pass (log in %s)\n",
                     qPrintable(home.path() + "/service.log"));
        return 1;
    }
    // The start's work on other threads ends first.
    QThread::sleep(5);
    const Sample serviceBefore = sample(service.processId());
    const Sample loopBefore = sample(loop.processId());
    QThread::sleep(ulong(seconds));
    const Sample serviceAfter = sample(service.processId());
    const Sample loopAfter = sample(loop.processId());
    const bool stillRunning = service.state() == QProcess::Running;

    print("loop", tasks, seconds, loopBefore, loopAfter, QByteArray());
    const double ratio = loopAfter.rssKiB > 0 ? double(serviceAfter.rssKiB) / double(loopAfter.rssKiB) : 0.0;
    print("service", tasks, seconds, serviceBefore, serviceAfter,
          " rss_ratio=" + QByteArray::number(ratio, 'f', 2) + " goal_wakeups_per_min=0.1 goal_rss_ratio=1.5");

    for (QProcess* process : {&service, &loop}) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(2000);
    }
    if (!stillRunning) {
        std::fprintf(stderr, "idlebench: the service ended during the run\n");
        return 1;
    }
    return 0;
}
