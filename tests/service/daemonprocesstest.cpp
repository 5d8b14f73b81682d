#include "AlarmChecker.h"
#include "FakeDBusService.h"
#include "Paths.h"
#include "ServiceFixture.h"
#include "SocketCrowd.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString ReadyLine = QStringLiteral("TavixDaemon is running.");
const QString AnotherInstance = QStringLiteral("Another TavixDaemon instance is already running.");
// A loaded machine can take a minute to start or end a program, or to let it act.
const int ProgramTimeoutMs = 60000;

// One TavixDaemon process with its output collected.
class Daemon
{
public:
    explicit Daemon(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProgram(QStringLiteral(TAVIX_DAEMON));
    }
    ~Daemon()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(ProgramTimeoutMs);
        }
    }

    void start() { process.start(); }
    QString output()
    {
        log += QString::fromUtf8(process.readAll());
        return log;
    }
    bool waitFor(const QString& line, int timeoutMs = ProgramTimeoutMs)
    {
        return QTest::qWaitFor([&] { return output().contains(line); }, timeoutMs);
    }
    bool waitForExit(int timeoutMs = ProgramTimeoutMs) { return process.waitForFinished(timeoutMs); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    bool running() const { return process.state() == QProcess::Running; }

    QProcess process;
    QString log;
};

// The files mapped into a running process.
QString mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

// The programs a running process started that still run, by file name, with their ids.
QMap<qint64, QString> childPrograms(qint64 pid)
{
    QMap<qint64, QString> children;
    QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!list.open(QIODevice::ReadOnly))
        return children;
    for (const QByteArray& child : list.readAll().simplified().split(' ')) {
        if (!child.isEmpty())
            children.insert(child.toLongLong(),
                            QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(child))))
                                .fileName());
    }
    return children;
}

bool serviceAnswers()
{
    QLocalSocket probe;
    probe.connectToServer(Tavix::Paths::socketPath(QStringLiteral("TavixDaemonService")));
    return probe.waitForConnected(1000);
}

} // namespace

class DaemonProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        setSetting(QStringLiteral("EnableDaemon"), QVariant());
    }

    void shouldRunWithoutTheSettingAndEndWithZeroOnSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void shouldRunWithoutTheSettingAndEndWithZeroOnSignals()
    {
        QFETCH(int, signalNumber);
        Daemon daemon;
        daemon.start();
        QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
        QVERIFY(serviceAnswers());
        daemon.signal(signalNumber);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(daemon.process.exitCode(), 0);
    }

    // Until an alarm rings the service holds what it needs to wait and nothing of the main
    // program's QML, media, web or GTK parts, nor the alarm sound's player; it paints
    // nothing, so no display platform is loaded.
    void shouldMapNoLibraryItDoesNotUseWhileWaiting()
    {
        Daemon daemon;
        daemon.start();
        QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
        const QString mapped = mappedFiles(daemon.process.processId());
        QVERIFY(mapped.contains("libQt5Widgets"));
        for (const char* library : {"libQt5Quick", "libQt5Qml", "libQt5Multimedia", "libQt5WebKit", "libgtk",
                                    "libphonon4qt5", "libgstreamer", "/platforms/"})
            QVERIFY2(!mapped.contains(QLatin1String(library)), library);
    }

    void shouldNotRunWhenTurnedOff()
    {
        setSetting(QStringLiteral("EnableDaemon"), "false");
        Daemon daemon;
        daemon.start();
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 1);
        QVERIFY(!daemon.output().contains(ReadyLine));
        QVERIFY(!serviceAnswers());
    }

    // One line that cannot be read safely costs only that line: the user's "off" stands.
    void shouldKeepEveryReadableSettingBesideADamagedOne_data()
    {
        QTest::addColumn<QByteArray>("enableDaemon");
        QTest::addColumn<bool>("runs");
        QTest::newRow("turned off") << QByteArray("false") << false;
        QTest::newRow("turned on") << QByteArray("true") << true;
    }

    void shouldKeepEveryReadableSettingBesideADamagedOne()
    {
        QFETCH(QByteArray, enableDaemon);
        QFETCH(bool, runs);
        const QString path = Tavix::Paths::settingsFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A serialised map that claims four billion entries.
        file.write("[General]\nEnableDaemon=" + enableDaemon
                   + "\nBroken=@Variant(\\0\\0\\0\\b\\xff\\xff\\xff\\xff)\nAlarmVolume=30\n");
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        Daemon daemon;
        daemon.start();
        if (runs) {
            QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
            daemon.signal(SIGTERM);
        }
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), runs ? 0 : 1);
        QVERIFY2(daemon.output().contains("Broken (line 3: a serialised value of type 8)"), qPrintable(daemon.output()));
        QCOMPARE(daemon.output().contains("The background service is turned off."), !runs);
        QCOMPARE(serviceAnswers(), false);
        // The file belongs to the main program: the service leaves it as it is.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        QFile::remove(path);
    }

    // What stands at the socket path: only a socket left by a dead service is replaced;
    // with anything else the service rings alarms without its socket, and says so.
    void shouldRunBesideWhateverStandsAtItsSocketPath_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("listens");
        QTest::newRow("stale socket") << "socket" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("plain file") << "file" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("path too long") << "long" << false;
    }

    void shouldRunBesideWhateverStandsAtItsSocketPath()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, listens);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QTemporaryDir scratch;
        QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (obstacle == QLatin1String("long")) {
            runtime = scratch.path() + QLatin1Char('/') + QString(150 - scratch.path().size(), QLatin1Char('r'));
            QVERIFY(QDir().mkpath(runtime));
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        const QString path = runtime + QStringLiteral("/TavixDaemonService");
        QFile::remove(path);
        if (obstacle == QLatin1String("socket")) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
            ::close(fd); // bound and never listening: a socket file nobody answers on
        } else if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (obstacle == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep me") == 7);
        } else if (obstacle == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        struct stat before {};
        const bool existed = ::lstat(QFile::encodeName(path).constData(), &before) == 0;

        Daemon daemon(environment);
        daemon.start();
        QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
        QCOMPARE(daemon.output().contains("cannot listen on \"TavixDaemonService\""), !listens);
        if (listens) {
            QVERIFY(serviceAnswers());
        } else {
            struct stat after {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after) == 0, existed);
            if (existed) {
                QCOMPARE(after.st_ino, before.st_ino);
                QCOMPARE(after.st_mode, before.st_mode);
            }
            if (obstacle == QLatin1String("long"))
                QVERIFY2(daemon.output().contains("File name too long"), qPrintable(daemon.output()));
            else
                QVERIFY2(daemon.output().contains("is in the way; it is left as it is"), qPrintable(daemon.output()));
            // It keeps its passes going all the same, and ends as usual.
            QTest::qWait(1500);
            QVERIFY(daemon.running());
        }
        daemon.signal(SIGTERM);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 0);
        if (obstacle == QLatin1String("folder"))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    // A crowd of clients that never write, more than the process may hold open, does not
    // cost the service its socket: an honest client is served afterwards.
    void shouldServeAnHonestClientAfterACrowdOfSilentOnes()
    {
        SocketCrowd::raiseOpenFileLimit();
        Daemon daemon;
        daemon.process.setProgram(QStringLiteral("/bin/sh"));
        daemon.process.setArguments({QStringLiteral("-c"), QStringLiteral("ulimit -n 1024 && exec \"$0\""),
                                     QStringLiteral(TAVIX_DAEMON)});
        daemon.start();
        QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
        const QString path = Tavix::Paths::socketPath(QStringLiteral("TavixDaemonService"));
        SocketCrowd crowd;
        QVERIFY(crowd.join(path, 1100) > 1000);

        QLocalSocket honest;
        QVERIFY(QTest::qWaitFor([&] {
            honest.abort();
            honest.connectToServer(path);
            return honest.waitForConnected(500);
        }, ProgramTimeoutMs));
        honest.write("PING\r\n");
        QVERIFY(honest.waitForBytesWritten(ProgramTimeoutMs));
        // Served: the service read the line and closed the connection.
        QVERIFY(QTest::qWaitFor([&] { return honest.state() == QLocalSocket::UnconnectedState
                                             || honest.waitForDisconnected(100); }, ProgramTimeoutMs));
        crowd.clear();
        QVERIFY(daemon.running());
        QVERIFY(serviceAnswers());
        daemon.signal(SIGTERM);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 0);
    }

    void shouldStepAsideForARunningInstance()
    {
        Daemon first;
        first.start();
        QVERIFY(first.waitFor(ReadyLine));
        Daemon second;
        second.start();
        QVERIFY(second.waitForExit());
        QCOMPARE(second.process.exitCode(), 1);
        QVERIFY(second.output().contains(AnotherInstance));
        QVERIFY(first.running());
        QVERIFY(serviceAnswers());
        // The probe's connection closes without data and is dropped without a word.
        QTest::qWait(300);
        QVERIFY(!first.output().contains("Packet length invalid"));
    }

    void shouldLetOneOfTwoSimultaneousStartsRun()
    {
        Daemon first;
        Daemon second;
        first.start();
        second.start();
        QVERIFY(first.process.waitForStarted(ProgramTimeoutMs) && second.process.waitForStarted(ProgramTimeoutMs));
        QVERIFY(QTest::qWaitFor([&] { return !first.running() || !second.running(); }, ProgramTimeoutMs));
        Daemon& loser = first.running() ? second : first;
        Daemon& winner = first.running() ? first : second;
        QCOMPARE(loser.process.exitCode(), 1);
        QVERIFY(loser.output().contains(AnotherInstance));
        QVERIFY(winner.waitFor(ReadyLine));
        QVERIFY(serviceAnswers());
    }

    void shouldTakeOverFromAnInstanceThatDied()
    {
        Daemon dead;
        dead.start();
        QVERIFY(dead.waitFor(ReadyLine));
        dead.signal(SIGKILL);
        QVERIFY(dead.waitForExit());
        // Its socket file and its lock file are left behind.
        QVERIFY(QFile::exists(Tavix::Paths::socketPath(QStringLiteral("TavixDaemonService"))));
        Daemon next;
        next.start();
        QVERIFY2(next.waitFor(ReadyLine), qPrintable(next.output()));
        QVERIFY(serviceAnswers());
    }

    void shouldRingBesideASilentClientAndStopVibratingOnSIGTERM()
    {
        FakeDBusService mce(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request");
        QVERIFY(mce.start());
        const QDateTime start = QDateTime::currentDateTimeUtc();
        {
            ServiceStore store;
            store.clear();
            const int task = store.addTask("Ring beside a silent client");
            store.addAlarm(task, start.addSecs(10));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVIX_CLOCK_START", start.toString(Qt::ISODateWithMs));
        Daemon daemon(environment);
        daemon.start();
        QVERIFY(daemon.waitFor(ReadyLine));
        QLocalSocket silent;
        silent.connectToServer(Tavix::Paths::socketPath(QStringLiteral("TavixDaemonService")));
        QVERIFY(silent.waitForConnected(ProgramTimeoutMs));
        // The first pass comes 20 s after the start; the alarm is 10 s old by then.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const FakeDBusService::Call& call : mce.calls()) {
                    if (call.member == "req_vibrator_pattern_activate")
                        return true;
                }
                return false;
            },
            AlarmChecker::PassIntervalMs + ProgramTimeoutMs));
        // A client that says nothing is dropped long before; the alarm rings regardless.
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, ProgramTimeoutMs);
        // The alarm window rings in a program of its own, which brought its sound player
        // with it, in a program of its own too.
        const QMap<qint64, QString> children = childPrograms(daemon.process.processId());
        QCOMPARE(children.values(), QStringList{"tavix-alarmwindow"});
        QMap<qint64, QString> players;
        QTRY_VERIFY_WITH_TIMEOUT(!(players = childPrograms(children.firstKey())).isEmpty(), ProgramTimeoutMs);
        QCOMPARE(players.values(), QStringList{"tavix-alarmsound"});
        // The service itself neither plays nor paints.
        for (const char* library : {"libphonon4qt5", "/platforms/"})
            QVERIFY2(!mappedFiles(daemon.process.processId()).contains(QLatin1String(library)), library);
        daemon.signal(SIGTERM);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 0);
        // The window and its player go with the service.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(children.firstKey()), 0) != 0, ProgramTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(players.firstKey()), 0) != 0, ProgramTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(mce.calls().last().member, QString("req_vibrator_pattern_deactivate"), ProgramTimeoutMs);
    }

    void shouldStopWithinAPassWhenTurnedOff()
    {
        Daemon daemon;
        daemon.start();
        QVERIFY(daemon.waitFor(ReadyLine));
        setSetting(QStringLiteral("EnableDaemon"), false);
        QVERIFY(daemon.waitForExit(AlarmChecker::PassIntervalMs + ProgramTimeoutMs));
        QCOMPARE(daemon.process.exitCode(), 0);
    }
};

QTEST_MAIN(DaemonProcessTest)
#include "daemonprocesstest.moc"
