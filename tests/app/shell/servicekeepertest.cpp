#include "Config.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "ProcessLock.h"
#include "ServiceKeeper.h"
#include "ServiceProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const CannotStart = "The background service cannot be started";
// A real service's start, which a loaded machine may hold up for long.
const int StartTimeoutMs = 60000;

qint64 servicePid()
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Never a read of a pipe that a case left there.
    if (QFileInfo(Tavix::Paths::daemonLockFile()).isFile())
        QLockFile(Tavix::Paths::daemonLockFile()).getLockInfo(&pid, &host, &application);
    return pid > 0 && ::kill(pid_t(pid), 0) == 0 ? pid : 0;
}

bool serviceAnswers()
{
    QLocalSocket socket;
    return ServiceProbe::connectWaiting(&socket, 1000);
}

} // namespace

// The keeper against the built service, started as Tavix starts it (detached, from the
// program folder), and against a folder without it. Checks are driven by hand.
class ServiceKeeperTest : public QObject
{
    Q_OBJECT

private:
    static void check(ServiceKeeper& keeper) { QMetaObject::invokeMethod(&keeper, "check"); }

private slots:
    void init()
    {
        Config::instance()->enableDaemon = true;
    }

    void cleanup()
    {
        // Whatever a case left at the lock file's place.
        QDir().rmdir(Tavix::Paths::daemonLockFile());
        if (!QFileInfo(Tavix::Paths::daemonLockFile()).isFile())
            QFile::remove(Tavix::Paths::daemonLockFile());
        if (const qint64 pid = servicePid()) {
            ::kill(pid_t(pid), SIGKILL);
            QTRY_VERIFY(servicePid() == 0);
        }
    }

    void shouldStartTheServiceWhenNobodyAnswersAndAgainAfterItDied()
    {
        qputenv("TAVIX_BIN_DIR", QFileInfo(QStringLiteral(TAVIX_DAEMON)).absolutePath().toLocal8Bit());
        ServiceKeeper keeper;
        LogCapture log;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(!serviceAnswers());
            check(keeper);
            QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), StartTimeoutMs);
            QVERIFY(log.contains("The background service does not run; Tavix starts it."));
            // The second look, RecheckDelayMs later, finds it running: nothing is reported.
            QTest::qWait(ServiceKeeper::RecheckDelayMs + 1000);
            QVERIFY(log.plainLines().filter(CannotStart).isEmpty());
            QVERIFY(log.plainLines().filter("does not run and could not be started").isEmpty());
            // Killed: the next look starts it again. The looks stay driven by hand: the
            // keeper's own look at the end of the lock is left out.
            keeper.stop();
            const qint64 pid = servicePid();
            QVERIFY(pid > 0);
            ::kill(pid_t(pid), SIGKILL);
            QTRY_VERIFY(servicePid() == 0);
        }
    }

    // While the service runs the keeper sets no timer off: the end of the service's lock is
    // what wakes it, and it starts the service again by itself.
    void shouldRestartADeadServiceWithNoTimerRunningMeanwhile()
    {
        qputenv("TAVIX_BIN_DIR", QFileInfo(QStringLiteral(TAVIX_DAEMON)).absolutePath().toLocal8Bit());
        ServiceKeeper keeper;
        auto* timer = keeper.findChild<QTimer*>();
        QVERIFY(timer);
        LogCapture log;
        check(keeper);
        QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), StartTimeoutMs);
        // The look after the start finds it running.
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 3 * ServiceKeeper::RecheckDelayMs);
        const qint64 first = servicePid();
        QVERIFY(first > 0);
        ::kill(pid_t(first), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(servicePid() > 0 && servicePid() != first, StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 3 * ServiceKeeper::RecheckDelayMs);
        QCOMPARE(log.plainLines().filter("Tavix starts it").size(), 2);
        QVERIFY(log.plainLines().filter("WARNING").isEmpty());
    }

    // Off, the keeper sets no timer off; turned on in the settings, it starts the service
    // as soon as they are saved (when the settings hub is left), as its question says.
    void shouldStartNothingWhileTheServiceIsOffAndStartItOnceTurnedOn()
    {
        qputenv("TAVIX_BIN_DIR", QFileInfo(QStringLiteral(TAVIX_DAEMON)).absolutePath().toLocal8Bit());
        Config* config = Config::instance();
        config->enableDaemon = false;
        QVERIFY(config->save());
        ServiceKeeper keeper;
        check(keeper);
        QVERIFY(!keeper.findChild<QTimer*>()->isActive());
        QTest::qWait(3000);
        QVERIFY(!serviceAnswers());
        QCOMPARE(servicePid(), qint64(0));

        LogCapture log;
        config->enableDaemon = true;
        QVERIFY(config->save());
        QVERIFY(log.contains("The background service does not run; Tavix starts it."));
        QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), StartTimeoutMs);
        keeper.stop();
    }

    // Tavix never starts a service that would read itself turned off: the file, not what
    // Tavix holds in memory, is what the service goes by.
    void shouldStartNoServiceThatTheSettingsFileTurnsOff()
    {
        qputenv("TAVIX_BIN_DIR", QFileInfo(QStringLiteral(TAVIX_DAEMON)).absolutePath().toLocal8Bit());
        QSettings(Tavix::Paths::settingsFile(), QSettings::IniFormat).setValue("EnableDaemon", false);
        ServiceKeeper keeper;
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            check(keeper);
            QTest::qWait(ServiceKeeper::RecheckDelayMs);
        }
        QSettings(Tavix::Paths::settingsFile(), QSettings::IniFormat).remove("EnableDaemon");
        QCOMPARE(servicePid(), qint64(0));
        QVERIFY(!log.contains("Tavix starts it"));
        QCOMPARE(log.plainLines().filter("is off in the settings file").size(), 1);
        QVERIFY(log.plainLines().filter("WARNING").isEmpty());
    }

    // A running service is known by its lock alone: its socket is never touched, so that it
    // sleeps on, and one that holds its lock without answering is not doubled.
    void shouldLeaveARunningServiceAsleep_data()
    {
        QTest::addColumn<bool>("answering");
        QTest::newRow("answering") << true;
        QTest::newRow("holding its lock, silent") << false;
    }

    void shouldLeaveARunningServiceAsleep()
    {
        QFETCH(bool, answering);
        QTemporaryDir empty;
        qputenv("TAVIX_BIN_DIR", empty.path().toLocal8Bit());
        QVERIFY(QDir().mkpath(Tavix::Paths::userDataDir()));
        Tavix::ProcessLock lock(Tavix::Paths::daemonLockFile());
        QVERIFY(lock.tryLock(0));
        QLocalServer service;
        int connections = 0;
        connect(&service, &QLocalServer::newConnection, &service, [&] {
            while (service.hasPendingConnections())
                service.nextPendingConnection();
            ++connections;
        });
        if (answering) {
            // A service killed by an earlier case left its socket file.
            QLocalServer::removeServer(Tavix::Paths::socketPath(ServiceProbe::ServiceName));
            QVERIFY(service.listen(Tavix::Paths::socketPath(ServiceProbe::ServiceName)));
        }
        ServiceKeeper keeper;
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            check(keeper);
            QTest::qWait(300);
        }
        QCOMPARE(connections, 0);
        QVERIFY(!log.contains("Tavix starts it"));
        QVERIFY(log.plainLines().filter(CannotStart).isEmpty());
    }

    // Nothing any service could take stands at its lock file: no service is started, and
    // the user hears of it once, with the path, until it can be used again.
    void shouldTellABlockedLockOnceAndStartNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("file of another user") << "foreign";
    }

    void shouldTellABlockedLockOnceAndStartNothing()
    {
        QFETCH(QString, kind);
        qputenv("TAVIX_BIN_DIR", QFileInfo(QStringLiteral(TAVIX_DAEMON)).absolutePath().toLocal8Bit());
        QVERIFY(QDir().mkpath(Tavix::Paths::userDataDir()));
        const QString path = Tavix::Paths::daemonLockFile();
        const QByteArray name = QFile::encodeName(path);
        QFile::remove(path);
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile foreign(path);
            QVERIFY(foreign.open(QIODevice::WriteOnly));
            foreign.close();
            if (::chown(name.constData(), 65534, 65534) != 0)
                QSKIP("giving a file to another user takes root");
        }
        QScopedPointer<FakeDBusService> notes(FakeDBusService::notifications());
        QVERIFY(notes->start());
        ServiceKeeper keeper;
        LogCapture log;
        for (int i = 0; i < 4; ++i) {
            check(keeper);
            QTest::qWait(ServiceKeeper::RecheckDelayMs / 2);
        }
        QVERIFY2(!log.contains("Tavix starts it"), qPrintable(log.plainLines().join('\n')));
        // On screen, once: a note that stays until the user confirms it.
        QStringList shown;
        for (const FakeDBusService::Call& call : notes->calls())
            shown << call.member + ": " + call.arguments.join(' ');
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("SystemNoteDialog: Alarms cannot ring") && shown.first().contains(path),
                 qPrintable(shown.first()));
        const QStringList told = log.plainLines().filter("Alarms cannot ring");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path), qPrintable(told.first()));
        QCOMPARE(servicePid(), qint64(0));

        // Usable again: the next look starts the service.
        if (kind == "folder")
            QVERIFY(QDir().rmdir(path));
        else
            QVERIFY(QFile::remove(path));
        check(keeper);
        QTRY_VERIFY_WITH_TIMEOUT(serviceAnswers(), StartTimeoutMs);
        QVERIFY(log.contains("Tavix starts it"));
    }

    // A service that starts but never comes up is started again later each time.
    void shouldWaitLongerAfterEachServiceThatDoesNotComeUp()
    {
        QTemporaryDir bin;
        QFile program(bin.filePath("TavixDaemon"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexit 0\n");
        program.close();
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("TAVIX_BIN_DIR", bin.path().toLocal8Bit());
        ServiceKeeper keeper;
        auto* timer = keeper.findChild<QTimer*>();
        QVERIFY(timer);
        LogCapture log;
        QList<int> waits;
        for (int i = 0; i < 4; ++i) {
            check(keeper); // starts it
            QCOMPARE(timer->interval(), ServiceKeeper::RecheckDelayMs);
            // Finds it gone once the started program has ended (it is waited for meanwhile).
            for (int tries = 0; tries < 400 && timer->interval() == ServiceKeeper::RecheckDelayMs; ++tries) {
                QTest::qWait(50);
                check(keeper);
            }
            waits << timer->interval();
        }
        QCOMPARE(waits, (QList<int>{ServiceKeeper::CheckIntervalMs, 2 * ServiceKeeper::CheckIntervalMs,
                                    4 * ServiceKeeper::CheckIntervalMs, 8 * ServiceKeeper::CheckIntervalMs}));
        QCOMPARE(log.plainLines().filter("does not run and could not be started").size(), 1);
    }

    void shouldReportAServiceThatCannotStartOnce()
    {
        QTemporaryDir empty;
        qputenv("TAVIX_BIN_DIR", empty.path().toLocal8Bit());
        ServiceKeeper keeper;
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            check(keeper);
            QTest::qWait(300);
        }
        QCOMPARE(log.plainLines().filter(CannotStart).size(), 1);
        QVERIFY(log.plainLines().filter(CannotStart).first().contains(empty.path() + "/TavixDaemon"));
    }
};

QTEST_MAIN(ServiceKeeperTest)
#include "servicekeepertest.moc"
