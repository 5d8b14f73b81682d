// An alarm saved in Tavix's editor rings on its minute though the service never heard
// Tavix's notice of it: the installed programs on a private X server and bus, started by
// the launcher; once the service listens, another program takes its socket's path, so the
// editor's notice reaches that program instead. The service's sleep ends on the store's
// change all the same.
#include "AlarmRoad.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <cstdio>

namespace {

// The road waits for its alarm's minute, longer than QtTest's watchdog of five minutes
// allows on a loaded machine; it is set before the test runs.
[[maybe_unused]] const bool LongRoad = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

const int Timeout = TavixDesktop::Timeout;
const QDateTime Start(QDate(2027, 2, 11), QTime(9, 0), Qt::UTC);
// How long the programs' clock runs before the alarm is due: the user's road to the
// editor's Save, on a busy machine.
const int RoadSecs = 150;

// Listens where the service's socket was, and keeps every line sent to it. Its socket is
// made beside the service's and renamed over it in one step: a socket file that went for a
// moment would have the service listen there again at once.
class SocketThief : public QObject
{
public:
    explicit SocketThief(const QString& path)
    {
        const QString taken = path + QStringLiteral(".taken");
        QLocalServer::removeServer(taken);
        listening = server.listen(taken) && ::rename(QFile::encodeName(taken), QFile::encodeName(path)) == 0;
        connect(&server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { heard += socket->readAll(); });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool isListening() const { return listening; }
    QByteArray heard;

private:
    QLocalServer server;
    bool listening = false;
};

} // namespace

class AlarmNoticeProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    const TavixDesktop& desktop = road.desktop();

private slots:
    void initTestCase() { QVERIFY2(road.start(), qPrintable(road.errorText())); }

    void shouldRingAnAlarmWhoseNoticeNeverReachedTheService()
    {
        ProgramUser user;
        const QDateTime due = Start.addSecs(RoadSecs);
        AlarmRoad::storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmRoad::AlarmBeforeSecs)}});
        QProcessEnvironment environment = road.environment(user, Start, true);
        QElapsedTimer clock;
        clock.start();
        ProgramRun launcher(desktop.programs().program(QStringLiteral("TavixLoader")), environment);
        QVERIFY2(launcher.waitFor(QStringLiteral("Home shown with "), Timeout), qPrintable(launcher.log()));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Offline mode"), Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(launcher.log()));
        QVERIFY2(launcher.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(launcher.log()));

        SocketThief thief(user.runtime() + QStringLiteral("/TavixDaemonService"));
        QVERIFY(thief.isListening());
        road.saveAlarmInEditor(launcher, AlarmRoad::FirstRowEditStrip, QStringLiteral("AlarmNotice"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(AlarmRoad::activeAlarmAt(user.store(), due), Timeout);
        // The save's notice went to the other program, not to the service.
        QTRY_VERIFY_WITH_TIMEOUT(thief.heard.contains("ALARMS_CHANGED"), Timeout);
        road.ringsOnItsMinute(Start, clock, due, launcher.log());
        AlarmRoad::cleanLogs({launcher.log()});
    }
};

QTEST_GUILESS_MAIN(AlarmNoticeProcessTest)
#include "alarmnoticeprocesstest.moc"
