// A named pipe put at the store's journal while the installed service and main program run
// on it (on a private X server and bus): the next statement of each fails at once, told in
// its log, instead of waiting on the pipe for a writer that never comes. Tavix still carries
// out a command that writes the store, the service still reads the store once the pipe is
// gone and rings an alarm set meanwhile, and each ends on SIGTERM. The pipe is left as it is
// while it stands. Each wait below is a watchdog: a program that waits on the pipe never
// gets there.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <QLocalSocket>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
const int StartLimitMs = ServiceWorld::StartTimeoutMs;

bool send(const QString& socket, const QByteArray& line)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(2000))
        return false;
    client.write(line);
    return client.waitForBytesWritten(2000);
}

bool isPipe(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

class JournalPipeProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldFailAtOnceAndKeepRunningBesideAPipeAtTheJournal()
    {
        ServiceDesktop desk;
        QVERIFY2(desk.start(StartLimitMs), qPrintable(desk.errorText()));
        ProgramUser user;
        // Far off: the alarm is brought forward once the pipe is gone.
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Feed the cat"), Start.addDays(2), 300}});
        const int task = StoreProbe::cell(user.store(), "SELECT todo_id FROM ALARM").toInt();
        const int alarm = StoreProbe::cell(user.store(), "SELECT alarm_id FROM ALARM").toInt();
        ServiceWorld world(m_programs, user, desk.display(), Start);
        ProgramRun* service = world.startService();
        ProgramRun* tavix = world.startTavix();
        QVERIFY2(QTest::qWaitFor([&] { return world.tavixReady() && world.serviceReady(); }, StartLimitMs),
                 qPrintable(world.logs()));

        const QString journal = user.store() + "-journal";
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        // Whoever opens the store next meets the pipe and says so: the service at its next
        // pass over the alarms, Tavix at a command that writes an alarm.
        const QRegularExpression told(QRegularExpression::escape(journal) + ".*named pipe|named pipe.*"
                                      + QRegularExpression::escape(journal));
        QVERIFY2(QTest::qWaitFor([&] { return service->log().contains(told); }, StartLimitMs),
                 qPrintable(world.logs()));
        const QString command = QStringLiteral("UPDATE_TODO_ALARM %1 %2 0 1 %3")
                                    .arg(task)
                                    .arg(alarm)
                                    .arg(Start.addDays(3).toSecsSinceEpoch());
        QVERIFY(send(user.socket(), command.toLatin1() + "\r\n"));
        QVERIFY2(tavix->waitFor(QStringLiteral("Applied the command \"%1\"").arg(command), StartLimitMs),
                 qPrintable(world.logs()));
        QVERIFY2(tavix->log().contains(told), qPrintable(tavix->log()));
        // And Tavix tells its user, naming it, that the change waits: in a note on the desktop,
        // or over its home while that is still coming up.
        const QString waits = QStringLiteral("Tavix cannot save your changes: a named pipe is at ") + journal;
        const QRegularExpression shown(QStringLiteral("Told on screen: ") + QRegularExpression::escape(waits));
        const auto toldByTavix = [&] { return desk.notes().filter(waits).size() + tavix->log().count(shown); };
        QVERIFY2(QTest::qWaitFor([&] { return toldByTavix() > 0; }, StartLimitMs), qPrintable(world.logs()));
        QVERIFY(isPipe(journal));

        // Gone again: Tavix writes the next change (with the one the pipe kept out), and the
        // service reads the store at its next pass and rings the alarm.
        QVERIFY(QFile::remove(journal));
        const QDateTime due = world.now().addSecs(2);
        const QString bringForward = QStringLiteral("UPDATE_TODO_ALARM %1 %2 0 1 %3")
                                         .arg(task)
                                         .arg(alarm)
                                         .arg(due.toSecsSinceEpoch());
        QVERIFY(send(user.socket(), bringForward.toLatin1() + "\r\n"));
        QVERIFY2(tavix->waitFor(QStringLiteral("Applied the command \"%1\"").arg(bringForward), StartLimitMs),
                 qPrintable(world.logs()));
        QCOMPARE(DateText::parse(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString()),
                 QDateTime::fromSecsSinceEpoch(due.toSecsSinceEpoch(), Qt::UTC));
        QVERIFY2(QTest::qWaitFor([&] { return !world.alarmWindow().isEmpty(); }, StartLimitMs),
                 qPrintable(world.logs()));

        QVERIFY2(tavix->terminate(StartLimitMs) >= 0, qPrintable(world.logs()));
        QVERIFY2(service->terminate(StartLimitMs) >= 0, qPrintable(world.logs()));
        // Told once by each while it stood, however many statements met it.
        QCOMPARE(service->log().count(told), 1);
        QCOMPARE(tavix->log().count(told) - tavix->log().count(shown), 1);
        QCOMPARE(toldByTavix(), 1);
    }
};

QTEST_GUILESS_MAIN(JournalPipeProcessTest)
#include "journalpipeprocesstest.moc"
