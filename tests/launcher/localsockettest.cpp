// The launcher's passes against stand-in servers and stand-in programs: what it sends to
// a running main program, when it starts the main program and the service, its one second
// pass, and when it tells the launcher to end.
#include "LocalSocket.h"
#include "ServiceProbe.h"

#include "LogCapture.h"
#include "Paths.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ShowCommand = QStringLiteral("SHOW_MAIN_WINDOW");

// A local server in the user's runtime folder that keeps what each connection sent.
class StandInServer : public QObject
{
public:
    explicit StandInServer(const QString& name)
    {
        m_server.listen(Tavix::Paths::socketPath(name));
        QObject::connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                const int index = m_received.size();
                m_received.append(QByteArray());
                QObject::connect(socket, &QLocalSocket::readyRead, this,
                                 [this, socket, index] { m_received[index] += socket->readAll(); });
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }
    QList<QByteArray> received() const { return m_received; }

private:
    QLocalServer m_server;
    QList<QByteArray> m_received;
};

} // namespace

class LocalSocketTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_bin;

    QString marker(const QString& program) const { return m_bin.filePath(program + ".runs"); }

    // A stand-in program that adds a line to its marker file and ends with exitCode.
    void writeProgram(const QString& name, int exitCode)
    {
        QFile script(m_bin.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho ran >> '%1'\nexit %2\n").arg(marker(name)).arg(exitCode).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    int runsOf(const QString& program) const
    {
        QFile file(marker(program));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    static void writeSettings(const QByteArray& content)
    {
        const QString path = QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dravmoor", "Tavix").fileName();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        qputenv("TAVIX_BIN_DIR", QFile::encodeName(m_bin.path()));
        QCOMPARE(Tavix::Paths::mainProgram(), m_bin.filePath("Tavix"));
        QCOMPARE(Tavix::Paths::daemonProgram(), m_bin.filePath("TavixDaemon"));
    }

    void init()
    {
        QFile::remove(m_bin.filePath("Tavix"));
        QFile::remove(m_bin.filePath("TavixDaemon"));
        QFile::remove(marker("Tavix"));
        QFile::remove(marker("TavixDaemon"));
        writeSettings(QByteArray());
    }

    void shouldShowTheRunningProgramStartNothingAndEnd()
    {
        writeProgram("Tavix", 0);
        writeProgram("TavixDaemon", 0);
        StandInServer gui("TavixLocalService");
        StandInServer daemon("TavixDaemonService");
        QVERIFY(gui.isListening() && daemon.isListening());
        LogCapture log;
        LocalSocket launcher;
        QSignalSpy finished(&launcher, &LocalSocket::finished);

        launcher.sendMagicPacket();

        QCOMPARE(finished.count(), 1);
        QTRY_COMPARE(gui.received(), QList<QByteArray>{ShowCommand.toLatin1()});
        QVERIFY(log.contains("Tavix is already running. Opening it..."));
        QVERIFY(!log.contains("Starting Tavix"));
        // The service only proves that it runs: it hears a line it lets go, not a silent client.
        QVERIFY(log.contains("Connecting to Tavix Daemon..."));
        QTRY_COMPARE(daemon.received(), QList<QByteArray>{ServiceProbe::HelloLine});
        QVERIFY(!log.contains("TavixDaemon is not running. Firing it up..."));
        QCOMPARE(runsOf("Tavix"), 0);
        QCOMPARE(runsOf("TavixDaemon"), 0);
    }

    void shouldReadWhetherTheServiceIsEnabled_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no settings file") << QByteArray() << true;
        QTest::newRow("enabled") << QByteArray("[General]\nEnableDaemon=true\n") << true;
        QTest::newRow("disabled") << QByteArray("[General]\nEnableDaemon=false\n") << false;
        QTest::newRow("not a flag") << QByteArray("[General]\nEnableDaemon=often\n") << true;
        // A damaged setting costs only its own line: the user's "off" stands.
        QTest::newRow("damaged setting") << QByteArray("[General]\nEnableDaemon=false\nBroken=@Variant(\\0\\0\\0\\b"
                                                       "\\xff\\xff\\xff\\xff)\n")
                                         << false;
    }

    void shouldReadWhetherTheServiceIsEnabled()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, enabled);
        writeSettings(settings);
        StandInServer gui("TavixLocalService");
        StandInServer daemon("TavixDaemonService");
        LogCapture log;
        LocalSocket launcher;

        launcher.sendMagicPacket();

        QVERIFY(log.contains("Settings loaded"));
        QCOMPARE(log.contains("Daemon detected as enabled"), enabled);
        QCOMPARE(log.contains("Connecting to Tavix Daemon..."), enabled);
        QTRY_COMPARE(daemon.received().size(), enabled ? 1 : 0);
        QCOMPARE(log.contains("Broken (line 3: a serialised value of type 8)"),
                 QTest::currentDataTag() == QByteArray("damaged setting"));
    }

    void shouldStartTheServiceOnceAndPassOnceMore()
    {
        writeProgram("TavixDaemon", 0);
        StandInServer gui("TavixLocalService");
        LogCapture log;
        LocalSocket launcher;
        QSignalSpy finished(&launcher, &LocalSocket::finished);

        launcher.sendMagicPacket();

        QCOMPARE(finished.count(), 0);
        QVERIFY(log.contains("TavixDaemon is not running. Firing it up..."));
        QVERIFY(log.contains("Daemon is up and running"));
        QVERIFY(log.contains("Sending magic packet..."));
        QTRY_COMPARE(runsOf("TavixDaemon"), 1);
        // The second pass shows the program again, finds no service and arms nothing more.
        QVERIFY(finished.wait(10000));
        QCOMPARE(log.count("Settings loaded"), 2);
        QCOMPARE(log.count("TavixDaemon is not running. Firing it up..."), 1);
        QTRY_COMPARE(gui.received(), (QList<QByteArray>{ShowCommand.toLatin1(), ShowCommand.toLatin1()}));
        QCOMPARE(runsOf("TavixDaemon"), 1);
    }

    // On a first start the Tavix the launcher started itself answers at the second pass:
    // it is shown again, and not called one that ran already.
    void shouldNotCallTheTavixItStartedOneThatRanAlready()
    {
        writeProgram("Tavix", 0);
        writeProgram("TavixDaemon", 0);
        LogCapture log;
        LocalSocket launcher;
        launcher.sendMagicPacket();
        QVERIFY(log.contains("Starting Tavix"));
        QVERIFY(log.contains("Sending magic packet..."));
        // The started Tavix listens by the second pass.
        StandInServer gui("TavixLocalService");
        QTRY_COMPARE_WITH_TIMEOUT(gui.received(), QList<QByteArray>{ShowCommand.toLatin1()}, 10000);
        QVERIFY2(!log.contains("Tavix is already running. Opening it..."), qPrintable(log.plainLines().join('\n')));
        QCOMPARE(runsOf("Tavix"), 1);
    }

    void shouldEndThePassQuietlyWhenTheServiceCannotStart()
    {
        StandInServer gui("TavixLocalService");
        LogCapture log;
        LocalSocket launcher;
        QSignalSpy finished(&launcher, &LocalSocket::finished);

        launcher.sendMagicPacket();

        QVERIFY(log.contains("TavixDaemon is not running. Firing it up..."));
        QVERIFY(!log.contains("Daemon is up and running"));
        QVERIFY(!log.contains("Sending magic packet..."));
        QCOMPARE(finished.count(), 1);
    }

    void shouldStartTheProgramAndEndWithIt()
    {
        writeSettings("[General]\nEnableDaemon=false\n");
        writeProgram("Tavix", 3);
        LogCapture log;
        LocalSocket launcher;
        QSignalSpy finished(&launcher, &LocalSocket::finished);

        launcher.sendMagicPacket();

        QVERIFY(log.contains("Starting Tavix"));
        QVERIFY(!log.contains("Tavix is already running. Opening it..."));
        QCOMPARE(finished.count(), 0);
        // Whatever the program's exit code, the launcher ends with it, once.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(runsOf("Tavix"), 1);
        QVERIFY(!launcher.guiRunning());
    }

    void shouldEndWhenTheProgramCannotStart()
    {
        writeSettings("[General]\nEnableDaemon=false\n");
        LogCapture log;
        LocalSocket launcher;
        QSignalSpy finished(&launcher, &LocalSocket::finished);

        launcher.sendMagicPacket();

        QVERIFY(log.contains("Starting Tavix"));
        QTRY_VERIFY(log.plainLines().join('\n').contains("Cannot start " + m_bin.filePath("Tavix") + ": "));
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_GUILESS_MAIN(LocalSocketTest)
#include "localsockettest.moc"
