// The installed launcher, end to end: installed into a scratch folder with the main
// program and the service, started in a home of its own on the private bus. It starts
// both and ends with the main program, shows a running main program and ends by itself,
// leaves a running or disabled service alone, forwards the program's output and ends
// with 0 on SIGTERM.
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const int StartTimeoutMs = 60000;
const char* const ReadyLine = "Home shown with ";
const char* const DaemonReadyLine = "TavixDaemon is running.";

// A user: a home, settings that skip the first-start question, a private runtime folder.
class Sandbox
{
public:
    explicit Sandbox(bool daemonEnabled)
    {
        QDir root(m_dir.path());
        root.mkpath("home/.tavix");
        root.mkpath("config/Dravmoor");
        root.mkpath("runtime");
        QFile::setPermissions(root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSettings settings(m_dir.filePath("config/Dravmoor/Tavix.conf"), QSettings::IniFormat);
        settings.setValue("FirstStart", false);
        settings.setValue("EnableDaemon", daemonEnabled);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QProcessEnvironment environment(const QString& root) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", path("home"));
        environment.insert("XDG_CONFIG_HOME", path("config"));
        environment.insert("XDG_RUNTIME_DIR", path("runtime"));
        environment.insert("TMPDIR", path("runtime"));
        environment.insert("TAVIX_SHARE_DIR", root + "/usr/share");
        environment.insert("TAVIX_BIN_DIR", root + "/usr/bin");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    bool serviceAnswers() const
    {
        QLocalSocket probe;
        probe.connectToServer(path("runtime/TavixDaemonService"));
        return probe.waitForConnected(5000);
    }

    // The service runs detached; its lock file names it.
    qint64 servicePid() const
    {
        qint64 pid = 0;
        QString host;
        QString application;
        QLockFile(path("home/.tavix/TavixDaemon.lock")).getLockInfo(&pid, &host, &application);
        return pid;
    }

    void stopService() const
    {
        const qint64 pid = servicePid();
        if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
            return;
        if (!QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, StartTimeoutMs))
            qWarning() << "The service did not end on SIGTERM";
    }

private:
    QTemporaryDir m_dir;
};

// One program, its output collected.
class Run
{
public:
    Run(const QString& program, const QProcessEnvironment& environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList());
    }
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString log()
    {
        m_log += process.readAll();
        return QString::fromLocal8Bit(m_log);
    }
    bool waitFor(const QString& text, int timeoutMs = StartTimeoutMs)
    {
        return QTest::qWaitFor([&] { return log().contains(text) || process.state() == QProcess::NotRunning; },
                               timeoutMs)
               && log().contains(text);
    }
    bool ended(int timeoutMs = StartTimeoutMs)
    {
        const bool stopped = QTest::qWaitFor([&] { log(); return process.state() == QProcess::NotRunning; }, timeoutMs);
        log();
        return stopped && process.exitStatus() == QProcess::NormalExit;
    }
    bool signal(int number) const
    {
        const qint64 pid = process.processId();
        return pid > 0 && ::kill(pid_t(pid), number) == 0;
    }
    // The processes this one started itself.
    QList<qint64> children() const
    {
        QList<qint64> pids;
        const QString pid = QString::number(process.processId());
        QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& word : file.readAll().split(' '))
                if (word.trimmed().toLongLong() > 0)
                    pids << word.trimmed().toLongLong();
        }
        return pids;
    }

    QProcess process;

private:
    QByteArray m_log;
};

} // namespace

class LauncherProcessTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_destination;
    QString m_root;

    QString program(const QString& name) const { return m_root + "/usr/bin/" + name; }

private slots:
    void initTestCase()
    {
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", m_destination.path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start("cmake", {"--install", qEnvironmentVariable("TAVIX_BUILD_DIR"), "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
        m_root = m_destination.path();
        for (const char* name : {"TavixLoader", "Tavix", "TavixDaemon"})
            QVERIFY2(QFileInfo(program(QLatin1String(name))).isExecutable(), name);
    }

    void shouldStartTavixAndTheServiceAndEndWithTavix()
    {
        Sandbox user(true);
        Run launcher(program("TavixLoader"), user.environment(m_root));
        QVERIFY2(launcher.waitFor("Starting Tavix"), qPrintable(launcher.log()));
        // The program's own log comes out of the launcher.
        QVERIFY2(launcher.waitFor(ReadyLine), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor("Daemon is up and running"), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor(DaemonReadyLine), qPrintable(launcher.log()));
        // One second pass, which finds both running; then nothing more.
        QVERIFY2(QTest::qWaitFor([&] { return launcher.log().count("Connecting to Tavix Daemon...") == 2; },
                                 StartTimeoutMs),
                 qPrintable(launcher.log()));
        QCOMPARE(launcher.log().count("Tavix is already running. Opening it..."), 1);
        QCOMPARE(launcher.log().count("Starting Tavix"), 1);
        QCOMPARE(launcher.log().count("Firing it up..."), 1);
        QCOMPARE(launcher.process.state(), QProcess::Running);

        const QList<qint64> children = launcher.children();
        QCOMPARE(children.size(), 1);
        QVERIFY(::kill(pid_t(children.first()), SIGTERM) == 0);
        QVERIFY2(launcher.ended(), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);
        QCOMPARE(launcher.log().count("Settings loaded"), 2);
        // The service outlives the launcher.
        QVERIFY(user.serviceAnswers());
        user.stopService();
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
        Sandbox user(daemonEnabled);
        Run tavix(program("Tavix"), user.environment(m_root));
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        std::unique_ptr<Run> daemon;
        if (daemonEnabled) {
            daemon.reset(new Run(program("TavixDaemon"), user.environment(m_root)));
            QVERIFY2(daemon->waitFor(DaemonReadyLine), qPrintable(daemon->log()));
        }

        Run launcher(program("TavixLoader"), user.environment(m_root));
        QVERIFY2(launcher.ended(), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);
        QVERIFY(launcher.log().contains("Tavix is already running. Opening it..."));
        QVERIFY2(tavix.waitFor("Applied the command \"SHOW_MAIN_WINDOW\"", 10000), qPrintable(tavix.log()));
        QVERIFY(!launcher.log().contains("Starting Tavix"));
        QCOMPARE(launcher.log().contains("Connecting to Tavix Daemon..."), daemonEnabled);
        QVERIFY(!launcher.log().contains("Firing it up..."));
        if (!daemonEnabled)
            QVERIFY(!user.serviceAnswers());
        QCOMPARE(user.servicePid(), daemon ? daemon->process.processId() : 0);

        QVERIFY(tavix.signal(SIGTERM) && tavix.ended());
        if (daemon)
            QVERIFY(daemon->signal(SIGTERM) && daemon->ended());
    }

    // A stand-in main program that writes 1 MiB of log before it reports ready, then
    // waits for its input to close (when the launcher has ended).
    void shouldForwardTheProgramsOutputAndEndWithZeroOnSigterm()
    {
        Sandbox user(false);
        QDir().mkpath(user.path("bin"));
        QFile script(user.path("bin/Tavix"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nhead -c 1048576 /dev/zero | tr '\\0' x >&2\necho\necho stand-in ready\nexec cat\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment environment = user.environment(m_root);
        environment.insert("TAVIX_BIN_DIR", user.path("bin"));

        Run launcher(program("TavixLoader"), environment);
        QVERIFY2(launcher.waitFor("stand-in ready"), qPrintable(launcher.log().right(2000)));
        QVERIFY(launcher.log().count('x') >= 1048576);
        QVERIFY(launcher.signal(SIGTERM));
        QVERIFY(launcher.ended());
        QCOMPARE(launcher.process.exitCode(), 0);
        QVERIFY2(launcher.log().contains("Caught TERM signal (15). Shutting down..."),
                 qPrintable(launcher.log().right(2000)));
    }
};

QTEST_GUILESS_MAIN(LauncherProcessTest)
#include "launcherprocesstest.moc"
