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
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QByteArray ShowLine = QByteArrayLiteral("SHOW_MAIN_WINDOW\r\n");

// A local server in the user's runtime folder that keeps what each connection sent, on a
// thread of its own as a program of its own would be: the launcher's waits block its own
// thread. Like the real servers it closes a connection once its line is whole; one that
// does not read (a program stopped, or too busy) leaves every connection as the system
// took it.
class StandInServer
{
public:
    enum class Reads { Lines, Nothing };

    explicit StandInServer(const QString& name, Reads reads = Reads::Lines)
        : m_reads(reads)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this, name] { listen(name); }, Qt::BlockingQueuedConnection);
    }
    ~StandInServer()
    {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool isListening() const { return m_listening; }
    QList<QByteArray> received() const
    {
        QMutexLocker locker(&m_mutex);
        return m_received;
    }

private:
    void listen(const QString& name)
    {
        m_server = new QLocalServer;
        m_listening = m_server->listen(Tavix::Paths::socketPath(name));
        if (m_reads == Reads::Nothing)
            return;
        QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                int index = 0;
                {
                    QMutexLocker locker(&m_mutex);
                    index = m_received.size();
                    m_received.append(QByteArray());
                }
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, index] {
                    const QByteArray bytes = socket->readAll();
                    bool whole = false;
                    {
                        QMutexLocker locker(&m_mutex);
                        m_received[index] += bytes;
                        whole = m_received[index].endsWith("\r\n");
                    }
                    if (whole)
                        socket->disconnectFromServer();
                });
            }
        });
    }

    const Reads m_reads;
    QThread m_thread;
    QObject m_context;
    QLocalServer* m_server = nullptr;
    bool m_listening = false;
    mutable QMutex m_mutex;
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
        QTRY_COMPARE(gui.received(), QList<QByteArray>{ShowLine});
        QVERIFY(log.contains("Tavix is already running. Opening it..."));
        QVERIFY(!log.contains("Starting Tavix"));
        // The service only proves that it runs: it hears a line it lets go, not a silent client.
        QVERIFY(log.contains("Connecting to Tavix Daemon..."));
        QTRY_COMPARE(daemon.received(), QList<QByteArray>{ServiceProbe::HelloLine});
        QVERIFY(!log.contains("TavixDaemon is not running. Firing it up..."));
        QCOMPARE(runsOf("Tavix"), 0);
        QCOMPARE(runsOf("TavixDaemon"), 0);
    }

    // A Tavix that the system connects but that never reads (stopped, or too busy) is no
    // answer: the launcher says so and starts the Tavix that waits for it on screen.
    void shouldStartTavixBesideOneThatDoesNotAnswer()
    {
        writeSettings("[General]\nEnableDaemon=false\n");
        writeProgram("Tavix", 0);
        StandInServer gui("TavixLocalService", StandInServer::Reads::Nothing);
        QVERIFY(gui.isListening());
        LogCapture log;
        LocalSocket launcher;

        launcher.sendMagicPacket();

        QVERIFY2(log.contains("Tavix is already running but does not answer. Starting Tavix, which waits for it..."),
                 qPrintable(log.plainLines().join('\n')));
        QVERIFY(!log.contains("Tavix is already running. Opening it..."));
        QTRY_COMPARE(runsOf("Tavix"), 1);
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
        QTRY_COMPARE(gui.received(), (QList<QByteArray>{ShowLine, ShowLine}));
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
        QTRY_COMPARE_WITH_TIMEOUT(gui.received(), QList<QByteArray>{ShowLine}, 10000);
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
