// Something else than the user's own file at the programs' paths: the installed service,
// main program and launcher, on a private X server and bus, beside a named pipe at the
// service's state file, at the settings file and at the address book, start (or give way)
// within seconds, the service rings an alarm on a pinned clock and each program ends on
// SIGTERM at once; another user's file at the end of a link at the state path is left
// exactly as it was.
#include "Alarm.h"
#include "Clock.h"
#include "Pool.h"
#include "ServiceWorld.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "XServer.h"

#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// A loaded machine can take a minute to start or end a program. Whether a program waits on
// the pipe shows against its own start: an end that waits is longer than both starts.
const int StartLimitMs = ServiceWorld::StartTimeoutMs;
const int EndLimitMs = 1000;

void fillStore(const QString& path)
{
    Clock::setFixed(Start);
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        Todo* task = pool.newTodo();
        task->note = task->format_string = QStringLiteral("Feed the cat");
        task->setTimeZone(QStringLiteral("+00:00"));
        task->setStartDate(Start.addSecs(3600));
        task->setEndDate(Start.addSecs(7200));
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(task);
        alarm->setAlarmTime(Start.addSecs(4));
        alarm->is_active = true;
        alarm->snooze_interval = 300;
        pool.synchronizeToDatabase();
    }
    Clock::setFixed(QDateTime());
}

bool answers(const QString& socket)
{
    QLocalSocket probe;
    probe.connectToServer(socket);
    return probe.waitForConnected(500);
}

// Ends a run with SIGTERM; how long it took, or -1 when it did not end of itself.
qint64 terminate(ProgramRun* run)
{
    QElapsedTimer spent;
    spent.start();
    if (!run->signal(SIGTERM) || !run->waitForEnd(StartLimitMs) || run->process.exitStatus() != QProcess::NormalExit)
        return -1;
    return spent.elapsed();
}

QString fingerprint(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QStringLiteral("%1 %2 %3").arg(info.st_mode, 0, 8).arg(info.st_uid).arg(QString::fromLatin1(file.readAll()));
}

} // namespace

class ForeignFileProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldRunRingAndEndBesideAPipe_data()
    {
        QTest::addColumn<QString>("at");
        QTest::newRow("state file") << "home/.tavix/TavixDaemon.state";
        QTest::newRow("settings file") << "config/Dravmoor/Tavix.conf";
        QTest::newRow("address book") << "home/.tavix/contacts.vcf";
    }

    void shouldRunRingAndEndBesideAPipe()
    {
        QFETCH(QString, at);
        XServer xvfb;
        const QString display = xvfb.start(ServiceWorld::StartTimeoutMs);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        QVERIFY(desktop->start());
        FakeDBusService mce(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request");
        QVERIFY(mce.start());
        ProgramUser user;
        fillStore(user.store());
        ServiceWorld world(m_programs, user, display, Start);
        const QString pipe = user.filePath(at);
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        QElapsedTimer spent;
        spent.start();
        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running.", StartLimitMs), qPrintable(world.logs()));
        const qint64 serviceStart = spent.restart();
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(QTest::qWaitFor([&] { return answers(user.socket()) || tavix->process.state() == QProcess::NotRunning; },
                                 StartLimitMs),
                 qPrintable(world.logs()));
        QVERIFY2(tavix->process.state() == QProcess::Running, qPrintable(world.logs()));
        const qint64 tavixStart = spent.elapsed();
        // The launcher finds both running: it brings the main program to the front and ends.
        ProgramRun launcher(m_programs.program("TavixLoader"), world.environment());
        QVERIFY2(launcher.waitForEnd(StartLimitMs), qPrintable(launcher.log()));
        QCOMPARE(launcher.process.exitCode(), 0);

        QVERIFY2(QTest::qWaitFor([&] { return !world.alarmWindow().isEmpty(); }, StartLimitMs),
                 qPrintable(world.logs()));

        const qint64 tavixEnd = terminate(tavix);
        const qint64 serviceEnd = terminate(service);
        const qint64 starts = serviceStart + tavixStart;
        QVERIFY2(tavixEnd >= 0 && tavixEnd < starts,
                 qPrintable(QStringLiteral("%1 ms against starts of %2 ms\n").arg(tavixEnd).arg(starts) + world.logs()));
        QVERIFY2(serviceEnd >= 0 && serviceEnd < starts,
                 qPrintable(QStringLiteral("%1 ms against starts of %2 ms\n").arg(serviceEnd).arg(starts) + world.logs()));
        // Left as it was, and told.
        struct stat info = {};
        QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QVERIFY2(service->log().contains(pipe + " is not read: a named pipe is in its place"),
                 qPrintable(service->log()));
    }

    void shouldLeaveAnotherUsersFileAtTheEndOfALinkAsItIs()
    {
        ProgramUser user;
        fillStore(user.store());
        const QString foreign = user.filePath("foreign-state");
        {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"version\":1,\"handledUntil\":\"2026-01-01 00:00:00.000\",\"pending\":[]}\n");
        }
        QVERIFY(QFile::setPermissions(foreign, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther));
        if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
            QSKIP("giving a file to another user takes root");
        const QString state = user.filePath("home/.tavix/TavixDaemon.state");
        QVERIFY(QFile::link(foreign, state));
        const QString before = fingerprint(foreign);
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("EnableDaemon", true);

        QProcessEnvironment environment = user.environment(m_programs);
        environment.insert("TAVIX_CLOCK_START", Start.toString(Qt::ISODate));
        environment.insert("TAVIX_ALARM_PASS_MS", "300");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        ProgramRun service(m_programs.program("TavixDaemon"), environment);
        QVERIFY2(service.waitFor("TavixDaemon is running.", StartLimitMs), qPrintable(service.log()));
        // Its first pass would write the state.
        QVERIFY2(service.waitFor("is not written: it is a link to a file of another user", StartLimitMs),
                 qPrintable(service.log()));
        QVERIFY(terminate(&service) >= 0);
        QCOMPARE(fingerprint(foreign), before);
        QVERIFY(QFileInfo(state).isSymLink());
    }
};

QTEST_GUILESS_MAIN(ForeignFileProcessTest)
#include "foreignfileprocesstest.moc"
