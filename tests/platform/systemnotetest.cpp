#include "FakeDBusService.h"
#include "LogCapture.h"
#include "Paths.h"
#include "SystemNote.h"

#include <QScopeGuard>
#include <QTest>

namespace {
// How long a call without a time-out of its own waits for a service that never answers.
const int BusDefaultTimeoutMs = 25000;
} // namespace

// The private bus serves as both system and session bus: a phone's note service takes the
// name on one, a desktop's notification service (which knows only "Notify") on the other.
// Without the bus plug-in the program reaches neither.
class SystemNoteTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldReachThePhoneOrElseTheDesktop_data()
    {
        QTest::addColumn<QString>("service"); // "phone", "desktop", "hung" or "none"
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("plugin");
        // A run of refused notes is told once: each refused row follows a shown one.
        QTest::newRow("phone") << "phone" << false << QStringList{"SystemNoteInfoprint"} << true << true;
        QTest::newRow("hung service") << "hung" << false << QStringList{"SystemNoteInfoprint", "Notify"} << false << true;
        QTest::newRow("phone, dialog") << "phone" << true << QStringList{"SystemNoteDialog"} << true << true;
        QTest::newRow("no service") << "none" << false << QStringList{} << false << true;
        QTest::newRow("desktop") << "desktop" << false << QStringList{"SystemNoteInfoprint", "Notify"} << true << true;
        QTest::newRow("no plug-in") << "phone" << true << QStringList{} << false << false;
        QTest::newRow("desktop, dialog") << "desktop" << true << QStringList{"SystemNoteDialog", "Notify"} << true << true;
    }

    void shouldReachThePhoneOrElseTheDesktop()
    {
        QFETCH(QString, service);
        QFETCH(bool, dialog);
        QFETCH(QStringList, members);
        QFETCH(bool, shown);
        QFETCH(bool, plugin);
        QScopedPointer<FakeDBusService> fake(service == "desktop" ? FakeDBusService::desktopNotifications()
                                                                  : FakeDBusService::notifications());
        fake->setSilent(service == "hung");
        if (service != "none")
            QVERIFY(fake->start());
        const QString text = "3 Tavix alarms were triggered while Tavix's background service was off.";
        LogCapture log;
        QTemporaryDir emptyShare;
        if (!plugin)
            Tavix::Paths::setShareDirOverride(emptyShare.path());
        const auto restoreShare = qScopeGuard([] { Tavix::Paths::setShareDirOverride(QString()); });
        QElapsedTimer clock;
        clock.start();
        const bool sent = dialog ? Tavix::sendSystemNoteDialog(text, 300) : Tavix::sendSystemNote(text, 300);
        QCOMPARE(sent, shown);
        // A service that never answers costs the note's own time-out, never the bus's.
        QVERIFY2(clock.elapsed() < BusDefaultTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(fake->waitForCalls(members.size(), BusDefaultTimeoutMs));
        QStringList received;
        for (const FakeDBusService::Call& call : fake->calls())
            received << call.member;
        QCOMPARE(received, members);
        if (members.contains("Notify")) {
            // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
            const QStringList arguments = fake->calls().last().arguments;
            QCOMPARE(arguments.size(), 8);
            QCOMPARE(arguments.at(3), QString("Tavix"));
            QCOMPARE(arguments.at(4), text);
            // A short note goes by itself within seconds and stays out of the desktop's
            // history; a dialog stays.
            QCOMPARE(arguments.at(6), QString(dialog ? "{}" : "{transient=true}"));
            QCOMPARE(arguments.at(7), QString(dialog ? "0" : "3000"));
        }
        const QStringList complaints = log.plainLines().filter("Neither the phone's note service nor the desktop's");
        QCOMPARE(complaints.size(), shown ? 0 : 1);
        QVERIFY(!complaints.join(' ').contains(text));
        QCOMPARE(log.plainLines().filter("libtavix-bus.so cannot be loaded").size(), plugin ? 0 : 1);
    }

    // A desktop without a notification service refuses every note: the log says so once,
    // and again only when the service went away after answering.
    void shouldTellOnceThatNotesAreRefused()
    {
        const auto complaints = [](const LogCapture& log) {
            return log.plainLines().filter("Neither the phone's note service nor the desktop's").size();
        };
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        LogCapture log;
        for (int k = 0; k < 3; ++k)
            QVERIFY(!Tavix::sendSystemNote(QStringLiteral("Settings saved"), 300));
        QCOMPARE(complaints(log), 1);
        QVERIFY(desktop->start());
        QVERIFY(Tavix::sendSystemNote(QStringLiteral("Settings saved"), 300));
        desktop->stop();
        QVERIFY(!Tavix::sendSystemNote(QStringLiteral("Settings saved"), 300));
        QVERIFY(!Tavix::sendSystemNote(QStringLiteral("Settings saved"), 300));
        QCOMPARE(complaints(log), 2);
    }
};

QTEST_GUILESS_MAIN(SystemNoteTest)
#include "systemnotetest.moc"
