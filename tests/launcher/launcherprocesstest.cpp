// The installed launcher, end to end: installed into a scratch folder with the main
// program and the service, started in a home of its own on the private bus. It starts
// both and ends with the main program, shows a running main program and ends by itself,
// leaves a running or disabled service alone, forwards the program's output and ends
// with 0 on SIGTERM.
#include "InstalledPrograms.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "SocketCrowd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const int StartTimeoutMs = 60000;
// How long the launcher waits for the service's socket to connect.
const int LauncherConnectWaitMs = 3000;
const char* const ReadyLine = "Home shown with ";
const char* const DaemonReadyLine = "TavixDaemon is running.";

// The installed programs' environment for a user who wants the service on or off.
QProcessEnvironment launcherEnvironment(const ProgramUser& user, const InstalledPrograms& programs, bool daemonEnabled)
{
    QSettings(user.settingsFile(), QSettings::IniFormat).setValue("EnableDaemon", daemonEnabled);
    QProcessEnvironment environment = user.environment(programs);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

bool serviceAnswers(const ProgramUser& user)
{
    QLocalSocket probe;
    probe.connectToServer(user.runtime() + "/TavixDaemonService");
    return probe.waitForConnected(5000);
}

// The service runs detached; its lock file names it.
qint64 servicePid(const ProgramUser& user)
{
    qint64 pid = 0;
    QString host;
    QString application;
    QLockFile(user.home() + "/.tavix/TavixDaemon.lock").getLockInfo(&pid, &host, &application);
    return pid;
}

void stopService(const ProgramUser& user)
{
    const qint64 pid = servicePid(user);
    if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
        return;
    if (!QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, StartTimeoutMs))
        qWarning() << "The service did not end on SIGTERM";
}

// True when the run ended of itself, without a crash.
bool endedNormally(ProgramRun& run)
{
    return run.waitForEnd(StartTimeoutMs) && run.process.exitStatus() == QProcess::NormalExit;
}

// The processes a run started itself.
QList<qint64> childProcesses(const ProgramRun& run)
{
    QList<qint64> pids;
    const QString pid = QString::number(run.process.processId());
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& word : file.readAll().split(' '))
            if (word.trimmed().toLongLong() > 0)
                pids << word.trimmed().toLongLong();
    }
    return pids;
}

// The running processes of the installed program.
int runningCopies(const QString& program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    int copies = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toLongLong() > 0 && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted
            && ProgramUser::isAlive(pid.toLongLong()))
            ++copies;
    }
    return copies;
}

} // namespace

class LauncherProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

    QString program(const QString& name) const { return m_programs.program(name); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText()));
        for (const char* name : {"TavixLoader", "Tavix", "TavixDaemon"})
            QVERIFY2(QFileInfo(program(QLatin1String(name))).isExecutable(), name);
    }

    void shouldStartTavixAndTheServiceAndEndWithTavix()
    {
        ProgramUser user;
        ProgramRun launcher(program("TavixLoader"), launcherEnvironment(user, m_programs, true));
        QVERIFY2(launcher.waitFor("Starting Tavix"), qPrintable(launcher.log()));
        // The program's own log comes out of the launcher.
        QVERIFY2(launcher.waitFor(ReadyLine), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor("Daemon is up and running"), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor(DaemonReadyLine), qPrintable(launcher.log()));
        // One second pass, which starts nothing more; then nothing more. It comes 2 s after
        // the first: on a loaded machine Tavix may not listen yet and is not brought forward.
        QVERIFY2(QTest::qWaitFor([&] { return launcher.log().count("Connecting to Tavix Daemon...") == 2; },
                                 StartTimeoutMs),
                 qPrintable(launcher.log()));
        // The Tavix it started is never called one that ran already.
        QVERIFY2(!launcher.log().contains("Tavix is already running. Opening it..."), qPrintable(launcher.log()));
        QCOMPARE(launcher.log().count("Starting Tavix"), 1);
        QCOMPARE(launcher.log().count("Firing it up..."), 1);
        QCOMPARE(launcher.process.state(), QProcess::Running);

        const QList<qint64> started = childProcesses(launcher);
        QCOMPARE(started.size(), 1);
        QVERIFY(::kill(pid_t(started.first()), SIGTERM) == 0);
        QVERIFY2(endedNormally(launcher), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);
        QCOMPARE(launcher.log().count("Settings loaded"), 2);
        // The service outlives the launcher.
        QVERIFY(serviceAnswers(user));
        stopService(user);
    }

    // A service that is stopped with its socket's backlog full still holds its lock: the
    // launcher leaves it running, starts no second one and does not wait long for it.
    void shouldNeverStartASecondServiceBesideABusyOne()
    {
        ProgramUser user;
        const QProcessEnvironment environment = launcherEnvironment(user, m_programs, true);
        QElapsedTimer daemonStart;
        daemonStart.start();
        ProgramRun daemon(program("TavixDaemon"), environment);
        QVERIFY2(daemon.waitFor(DaemonReadyLine), qPrintable(daemon.log()));
        const qint64 daemonStartMs = daemonStart.elapsed();
        QVERIFY(daemon.signal(SIGSTOP));
        SocketCrowd backlog;
        QVERIFY(backlog.fill(user.runtime() + "/TavixDaemonService"));

        QElapsedTimer probe;
        probe.start();
        ProgramRun launcher(program("TavixLoader"), environment);
        QVERIFY2(launcher.waitFor("holds its lock but does not answer", StartTimeoutMs), qPrintable(launcher.log()));
        // Its own start and one connect wait, against a program's start on this machine now.
        QVERIFY2(probe.elapsed() < 2 * (daemonStartMs + LauncherConnectWaitMs),
                 qPrintable(QStringLiteral("%1 ms against a start of %2 ms").arg(probe.elapsed()).arg(daemonStartMs)));
        QVERIFY(!launcher.log().contains("Firing it up..."));
        QCOMPARE(servicePid(user), daemon.process.processId());

        // The launcher started Tavix; ending it ends the launcher.
        QVERIFY2(launcher.waitFor(ReadyLine), qPrintable(launcher.log()));
        const QList<qint64> started = childProcesses(launcher);
        QCOMPARE(started.size(), 1);
        QVERIFY(::kill(pid_t(started.first()), SIGTERM) == 0);
        QVERIFY2(endedNormally(launcher), qPrintable(launcher.log()));
        QVERIFY(!launcher.log().contains("Firing it up..."));
        backlog.clear();
        QVERIFY(daemon.signal(SIGCONT));
        QVERIFY(daemon.signal(SIGTERM));
        QVERIFY(daemon.waitForEnd());
        QCOMPARE(daemon.process.exitCode(), 0);
    }

    // Many launches at once, as a desktop may make on a double tap or at log-in: one Tavix
    // and one service run, and every other launch hands over and ends.
    void shouldRunOneTavixAndOneServiceForLaunchesAtOnce()
    {
        const int Launches = 20;
        ProgramUser user;
        const QProcessEnvironment environment = launcherEnvironment(user, m_programs, true);
        std::vector<std::unique_ptr<ProgramRun>> launches;
        for (int i = 0; i < Launches; ++i)
            launches.push_back(std::make_unique<ProgramRun>(program("TavixLoader"), environment));
        const auto running = [&] {
            return std::count_if(launches.begin(), launches.end(), [](const std::unique_ptr<ProgramRun>& run) {
                return run->process.state() != QProcess::NotRunning;
            });
        };
        const auto logs = [&] {
            QString text;
            for (const auto& run : launches)
                text += run->log().right(400) + "\n---\n";
            return text;
        };
        QVERIFY2(QTest::qWaitFor([&] { return running() <= 1; }, 3 * StartTimeoutMs), qPrintable(logs()));
        QCOMPARE(running(), 1L);
        ProgramRun& kept = **std::find_if(launches.begin(), launches.end(), [](const std::unique_ptr<ProgramRun>& run) {
            return run->process.state() != QProcess::NotRunning;
        });
        QVERIFY2(kept.waitFor(ReadyLine, StartTimeoutMs), qPrintable(kept.log()));
        QVERIFY(QTest::qWaitFor([&] { return serviceAnswers(user); }, StartTimeoutMs));
        // A service that lost the race ends within its wait for the lock; then one runs, and so
        // it stays through Tavix's first look for the service.
        QVERIFY(QTest::qWaitFor([&] { return runningCopies(program("TavixDaemon")) == 1; }, StartTimeoutMs));
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 12000) {
            QCOMPARE(runningCopies(program("Tavix")), 1);
            QCOMPARE(runningCopies(program("TavixDaemon")), 1);
            QTest::qWait(500);
        }
        QCOMPARE(servicePid(user) > 0, true);
        stopService(user);
    }

    void shouldShowTheRunningTavixAndEndByItself_data()
    {
        QTest::addColumn<bool>("daemonEnabled");
        QTest::newRow("service disabled") << false;
        QTest::newRow("service running") << true;
    }

    void shouldShowTheRunningTavixAndEndByItself()
    {
        QFETCH(bool, daemonEnabled);
        ProgramUser user;
        const QProcessEnvironment environment = launcherEnvironment(user, m_programs, daemonEnabled);
        ProgramRun tavix(program("Tavix"), environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        std::unique_ptr<ProgramRun> daemon;
        if (daemonEnabled) {
            daemon.reset(new ProgramRun(program("TavixDaemon"), environment));
            QVERIFY2(daemon->waitFor(DaemonReadyLine), qPrintable(daemon->log()));
        }

        ProgramRun launcher(program("TavixLoader"), environment);
        QVERIFY2(endedNormally(launcher), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);
        QVERIFY(launcher.log().contains("Tavix is already running. Opening it..."));
        QVERIFY2(tavix.waitFor("Applied the command \"SHOW_MAIN_WINDOW\""), qPrintable(tavix.log()));
        QVERIFY(!launcher.log().contains("Starting Tavix"));
        QCOMPARE(launcher.log().contains("Connecting to Tavix Daemon..."), daemonEnabled);
        QVERIFY(!launcher.log().contains("Firing it up..."));
        if (!daemonEnabled)
            QVERIFY(!serviceAnswers(user));
        QCOMPARE(servicePid(user), daemon ? daemon->process.processId() : 0);

        QVERIFY(tavix.signal(SIGTERM) && endedNormally(tavix));
        if (daemon)
            QVERIFY(daemon->signal(SIGTERM) && endedNormally(*daemon));
    }

    void shouldSayThatAStoppedTavixDoesNotAnswerAndStartOneThatWaitsForIt_data()
    {
        QTest::addColumn<bool>("backlogFull");
        QTest::newRow("connected, never read") << false;
        QTest::newRow("backlog full") << true;
    }

    // A connection that the system takes for a stopped Tavix is no answer: nothing opens,
    // and the launcher says so. The Tavix it starts then says on screen that it waits, and
    // hands over once the first one runs again.
    void shouldSayThatAStoppedTavixDoesNotAnswerAndStartOneThatWaitsForIt()
    {
        QFETCH(bool, backlogFull);
        ProgramUser user;
        const QProcessEnvironment environment = launcherEnvironment(user, m_programs, false);
        ProgramRun tavix(program("Tavix"), environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        QVERIFY(tavix.signal(SIGSTOP));
        SocketCrowd backlog;
        if (backlogFull)
            QVERIFY(backlog.fill(user.socket()));

        ProgramRun launcher(program("TavixLoader"), environment);
        QVERIFY2(launcher.waitFor("Tavix is already running but does not answer.", StartTimeoutMs),
                 qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor("Another program holds the task store; Tavix waits for it.", StartTimeoutMs),
                 qPrintable(launcher.log()));
        QVERIFY(!launcher.log().contains("Opening it..."));

        backlog.clear();
        QVERIFY(tavix.signal(SIGCONT));
        QVERIFY2(launcher.waitFor("its window was brought to the front", StartTimeoutMs), qPrintable(launcher.log()));
        QVERIFY2(endedNormally(launcher), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);
        QVERIFY2(tavix.waitFor("Applied the command \"SHOW_MAIN_WINDOW\""), qPrintable(tavix.log()));
        QVERIFY(tavix.signal(SIGTERM) && endedNormally(tavix));
    }

    // A stand-in main program that writes 1 MiB of log before it reports ready, then
    // waits for its input to close (when the launcher has ended).
    void shouldForwardTheProgramsOutputAndEndWithZeroOnSigterm()
    {
        ProgramUser user;
        QDir().mkpath(user.filePath("bin"));
        QFile script(user.filePath("bin/Tavix"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nhead -c 1048576 /dev/zero | tr '\\0' x >&2\necho\necho stand-in ready\nexec cat\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment environment = launcherEnvironment(user, m_programs, false);
        environment.insert("TAVIX_BIN_DIR", user.filePath("bin"));

        ProgramRun launcher(program("TavixLoader"), environment);
        QVERIFY2(launcher.waitFor("stand-in ready"), qPrintable(launcher.log().right(2000)));
        QVERIFY(launcher.log().count('x') >= 1048576);
        QVERIFY(launcher.signal(SIGTERM));
        QVERIFY(endedNormally(launcher));
        QCOMPARE(launcher.process.exitCode(), 0);
        QVERIFY2(launcher.log().contains("Caught TERM signal (15). Shutting down..."),
                 qPrintable(launcher.log().right(2000)));
    }
};

QTEST_GUILESS_MAIN(LauncherProcessTest)
#include "launcherprocesstest.moc"
