#include "FakeDBusService.h"
#include "Paths.h"
#include "ServiceFixture.h"

#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const QString ReadyLine = QStringLiteral("TavixDaemon is running.");
const QString AnotherInstance = QStringLiteral("Another TavixDaemon instance is already running.");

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
            process.waitForFinished(5000);
        }
    }

    void start() { process.start(); }
    QString output()
    {
        log += QString::fromUtf8(process.readAll());
        return log;
    }
    bool waitFor(const QString& line, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return output().contains(line); }, timeoutMs);
    }
    bool waitForExit(int timeoutMs = 10000) { return process.waitForFinished(timeoutMs); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    bool running() const { return process.state() == QProcess::Running; }

    QProcess process;
    QString log;
};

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

    void shouldRunOnTheDefaultsBesideADamagedSettingsFile()
    {
        const QString path = QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravmoor", "Tavix").fileName();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A serialised map that claims four billion entries.
        file.write("[General]\nEnableDaemon=false\nBroken=@Variant(\\0\\0\\0\\b\\xff\\xff\\xff\\xff)\n");
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        Daemon daemon;
        daemon.start();
        QVERIFY2(daemon.waitFor(ReadyLine), qPrintable(daemon.output()));
        QVERIFY(daemon.output().contains("is damaged"));
        // The file belongs to the main program: the service leaves it as it is.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        daemon.signal(SIGTERM);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 0);
        QFile::remove(path);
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
        QVERIFY(first.process.waitForStarted(5000) && second.process.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return !first.running() || !second.running(); }, 15000));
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
        QVERIFY(silent.waitForConnected(2000));
        // The first pass comes 20 s after the start; the alarm is 10 s old by then.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const FakeDBusService::Call& call : mce.calls()) {
                    if (call.member == "req_vibrator_pattern_activate")
                        return true;
                }
                return false;
            },
            30000));
        QCOMPARE(silent.state(), QLocalSocket::ConnectedState);
        daemon.signal(SIGTERM);
        QVERIFY(daemon.waitForExit());
        QCOMPARE(daemon.process.exitCode(), 0);
        QTRY_COMPARE(mce.calls().last().member, QString("req_vibrator_pattern_deactivate"));
    }

    void shouldStopWithinAPassWhenTurnedOff()
    {
        Daemon daemon;
        daemon.start();
        QVERIFY(daemon.waitFor(ReadyLine));
        setSetting(QStringLiteral("EnableDaemon"), false);
        QVERIFY(daemon.waitForExit(25000));
        QCOMPARE(daemon.process.exitCode(), 0);
    }
};

QTEST_MAIN(DaemonProcessTest)
#include "daemonprocesstest.moc"
