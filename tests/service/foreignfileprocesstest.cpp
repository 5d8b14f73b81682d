// Something else than the user's own file at the programs' paths: the installed service,
// main program and launcher, on a private X server and bus, beside a named pipe at the
// service's state file, at the settings file and at the address book, start (or give way)
// within seconds, the service rings an alarm on a pinned clock and each program ends on
// SIGTERM at once; another user's file at the end of a link at the state path is left
// exactly as it was. A pipe, a folder or a dangling link at the store's journal keeps the
// store closed (Tavix says so in a box, the service in a note) and at the settings' lock
// keeps the settings from being saved (Tavix says so in a note); either is told once, and
// nothing waits on it.
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoredAlarm.h"

#include <QDir>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// A loaded machine can take a minute to start or end a program. Whether a program waits on
// the pipe shows against its own start: an end that waits for a while is longer than both
// starts several times over, while one that does not comes within a few starts' time however
// busy the machine is (both are measured in the same run, under the same load).
const int StartLimitMs = ServiceWorld::StartTimeoutMs;
// How often the service tries again to instance the recurrences.
const int InstancingRetryMs = 10000;
// Beside a side file or a lock: a program that waited on the node would never end on
// SIGTERM; one that does not ends, on a loaded machine within the limit of a start.

bool answers(const QString& socket)
{
    QLocalSocket probe;
    probe.connectToServer(socket);
    return probe.waitForConnected(500);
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

// What a node is as the system sees it: kind, node and link count, or where a link leads.
QString nodeOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(info.st_mode, 0, 8)
        .arg(info.st_ino)
        .arg(qulonglong(info.st_nlink))
        .arg(QFile::symLinkTarget(path));
}

// The live processes of the installed program of that name that run in the user's home
// (one that a launcher started, say).
QList<qint64> runningIn(const ProgramUser& user, const QString& program)
{
    QList<qint64> pids;
    const QByteArray home = "HOME=" + QFile::encodeName(user.home());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).endsWith("/" + program))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home)
            && ProgramUser::isAlive(pid))
            pids << pid;
    }
    return pids;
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
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Feed the cat"), Start.addSecs(4), 300}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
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

        const qint64 tavixEnd = tavix->terminate(StartLimitMs);
        const qint64 serviceEnd = service->terminate(StartLimitMs);
        const qint64 bound = 5 * (serviceStart + tavixStart);
        QVERIFY2(tavixEnd >= 0 && tavixEnd < bound,
                 qPrintable(QStringLiteral("%1 ms against five times the starts, %2 ms\n").arg(tavixEnd).arg(bound)
                            + world.logs()));
        QVERIFY2(serviceEnd >= 0 && serviceEnd < bound,
                 qPrintable(QStringLiteral("%1 ms against five times the starts, %2 ms\n").arg(serviceEnd).arg(bound)
                            + world.logs()));
        // Left as it was, and told.
        struct stat info = {};
        QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QVERIFY2(service->log().contains(pipe + " is not read: a named pipe is in its place"),
                 qPrintable(service->log()));
    }

    void shouldStartOrRefuseBesideAnUnsoundNode_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("kind");
        for (const char* at : {"home/.tavix/tavix_db.sqlite-journal", "config/Dravmoor/Tavix.conf.lock"}) {
            for (const char* kind : {"pipe", "folder", "dangling link"})
                QTest::addRow("%s at %s", kind, at) << QString(at) << QString(kind);
        }
    }

    // Beside the store the refusal is the store's: Tavix tells it in a box and ends, the
    // service in one note and keeps running; at the settings' lock every program starts
    // and only Tavix's saves are refused. Each program ends on SIGTERM at once.
    void shouldStartOrRefuseBesideAnUnsoundNode()
    {
        QFETCH(QString, at);
        QFETCH(QString, kind);
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Feed the cat"), Start.addSecs(4), 300}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        const QString node = user.filePath(at);
        const QString nowhere = user.filePath("nowhere");
        QFile::remove(node);
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0600), 0);
        else if (kind == "folder")
            // Private already: the programs keep what lies in the data folder private.
            QCOMPARE(::mkdir(QFile::encodeName(node).constData(), 0700), 0);
        else
            QVERIFY(QFile::link(nowhere, node));
        const QString before = nodeOf(node);
        const bool storeRefused = at.endsWith("-journal");
        const QString refusal = storeRefused ? QStringLiteral("The task store %1 is not opened: ").arg(user.store())
                                             : node + QStringLiteral(" is the settings' lock file");
        const QString alarmsOff = QStringLiteral("Tavix's alarms cannot ring");

        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running.", StartLimitMs), qPrintable(world.logs()));
        ProgramRun* tavix = world.startTavix();
        if (storeRefused) {
            QVERIFY2(service->waitFor(refusal, StartLimitMs), qPrintable(world.logs()));
            QVERIFY2(tavix->waitFor(refusal, StartLimitMs), qPrintable(world.logs()));
            QVERIFY2(QTest::qWaitFor([&] { return desk.notes().filter(alarmsOff).size() == 1; },
                                     StartLimitMs),
                     qPrintable(desk.notes().join('\n') + world.logs()));
            QVERIFY(!answers(user.socket()));
        } else {
            QVERIFY2(QTest::qWaitFor([&] { return answers(user.socket()) || tavix->process.state() == QProcess::NotRunning; },
                                     StartLimitMs),
                     qPrintable(world.logs()));
            QVERIFY2(tavix->process.state() == QProcess::Running, qPrintable(world.logs()));
            QVERIFY2(tavix->waitFor(refusal, StartLimitMs), qPrintable(world.logs()));
        }

        ProgramRun launcher(m_programs.program("TavixLoader"), world.environment());
        if (storeRefused) {
            // No Tavix answers: the launcher starts one, which refuses the store as well.
            QVERIFY2(launcher.waitFor(refusal, StartLimitMs), qPrintable(launcher.log()));
            const qint64 launcherEnd = launcher.terminate(StartLimitMs);
            QVERIFY2(launcherEnd >= 0, qPrintable(launcher.log()));
            QList<qint64> started = runningIn(user, "Tavix");
            started.removeAll(tavix->process.processId());
            QCOMPARE(started.size(), 1);
            QCOMPARE(::kill(pid_t(started.first()), SIGTERM), 0);
            QVERIFY(QTest::qWaitFor([&] { return !ProgramUser::isAlive(started.first()); }, StartLimitMs));
        } else {
            // It finds both running: it brings the main program to the front and ends.
            QVERIFY2(launcher.waitForEnd(StartLimitMs), qPrintable(launcher.log()));
            QCOMPARE(launcher.process.exitCode(), 0);
        }

        // A few passes of the service go by, and a retry of its instancing: the refusal stays
        // told once, and the service's log stays as it was.
        const int serviceLines = service->log().count('\n');
        QTest::qWait(storeRefused ? InstancingRetryMs + 2000 : 3000);
        if (storeRefused)
            QVERIFY2(service->log().count('\n') == serviceLines, qPrintable(service->log().right(1500)));
        const qint64 tavixEnd = tavix->terminate(StartLimitMs);
        const qint64 serviceEnd = service->terminate(StartLimitMs);
        QVERIFY2(tavixEnd >= 0, qPrintable(world.logs()));
        QVERIFY2(serviceEnd >= 0, qPrintable(world.logs()));
        QCOMPARE(tavix->process.exitCode(), storeRefused ? 1 : 0);
        QCOMPARE(nodeOf(node), before);
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(tavix->log().count(refusal), 1);
        QCOMPARE(service->log().count(refusal), storeRefused ? 1 : 0);
        QCOMPARE(desk.notes().filter(alarmsOff).size(), storeRefused ? 1 : 0);
        // Settings that cannot be saved are told on screen too, once, in a box over the home.
        QCOMPARE(tavix->log().count(QStringLiteral("Told on screen: Tavix cannot save its settings")),
                 storeRefused ? 0 : 1);
    }

    void shouldLeaveAnotherUsersFileAtTheEndOfALinkAsItIs()
    {
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Feed the cat"), Start.addSecs(4), 300}});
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
        QVERIFY(service.terminate(StartLimitMs) >= 0);
        QCOMPARE(fingerprint(foreign), before);
        QVERIFY(QFileInfo(state).isSymLink());
    }
};

QTEST_GUILESS_MAIN(ForeignFileProcessTest)
#include "foreignfileprocesstest.moc"
