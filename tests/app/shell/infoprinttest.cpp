/*
 * Checks where a short note to the user ends up: at the system note service, at the desktop's
 * notification service, or in a banner inside the window. Each test first sets up a fake bus
 * service, then shows a window and calls showInfoprint, and at last reads either the calls the
 * fake recorded or the NoteBanner children of the window. A note taken by a service must leave no
 * banner behind, and an unanswered one must leave exactly one.
 */
#include "FakeDBusService.h"
#include "NoteBanner.h"
#include "UiUtilities.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QTest>

namespace {
// How long a call without a time-out of its own waits for a service that never answers.
const int BusDefaultTimeoutMs = 25000;
} // namespace

class InfoprintTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The windows of these tests live on the stack and are already gone, so this clears
        // whatever else still stands at top level before the next test.
        qDeleteAll(QApplication::topLevelWidgets());
    }

    void shouldHandTheNoteToTheSystemNoteService()
    {
        FakeDBusService service(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                                "/org/freedesktop/Notifications");
        QVERIFY(service.start());
        QWidget window;
        window.show();
        showInfoprint("Settings saved.");
        QVERIFY(service.waitForCalls(1));
        const FakeDBusService::Call call = service.calls().first();
        QCOMPARE(call.interface, QString("org.freedesktop.Notifications"));
        QCOMPARE(call.member, QString("SystemNoteInfoprint"));
        QCOMPARE(call.arguments, QStringList{"Settings saved."});
        QVERIFY(window.findChildren<Tavix::NoteBanner*>().isEmpty());
    }

    // Progress and confirmation words on a desktop: each short-lived and out of the
    // desktop's history, the next one in the place of the one before.
    void shouldSendShortTransientNotesToTheDesktop()
    {
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        QVERIFY(desktop->start());
        QWidget window;
        window.show();
        showInfoprint("Saving, please wait...");
        showInfoprint("Settings saved.");
        QList<FakeDBusService::Call> notes;
        // Every poll builds the list afresh; without the clear, a second poll would count the same
        // calls again.
        QVERIFY(QTest::qWaitFor([&] {
            notes.clear();
            for (const FakeDBusService::Call& call : desktop->calls())
                if (call.member == "Notify")
                    notes << call;
            return notes.size() == 2;
        }));
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        QCOMPARE(notes.at(0).arguments.at(4), QString("Saving, please wait..."));
        QCOMPARE(notes.at(1).arguments.at(4), QString("Settings saved."));
        QCOMPARE(notes.at(0).arguments.at(1), QString("0"));
        // An id of 0 asks for a new note, so the second note names id 1 to take the place of the
        // first instead of standing beside it.
        QCOMPARE(notes.at(1).arguments.at(1), QString("1"));
        for (const FakeDBusService::Call& note : qAsConst(notes)) {
            QCOMPARE(note.arguments.at(6), QString("{transient=true}"));
            const int expiry = note.arguments.at(7).toInt();
            // Zero would mean a note that never expires and a negative number the server's own
            // choice, so both fail, as does text that toInt turns into 0.
            QVERIFY2(expiry > 0 && expiry <= 5000, qPrintable(note.arguments.at(7)));
        }
        QVERIFY(window.findChildren<Tavix::NoteBanner*>().isEmpty());
    }

    void shouldShowABannerWhenNoServiceAnswers_data()
    {
        QTest::addColumn<bool>("hungService");
        QTest::newRow("no service") << false;
        QTest::newRow("service never answers") << true;
    }

    void shouldShowABannerWhenNoServiceAnswers()
    {
        QFETCH(bool, hungService);
        FakeDBusService service(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                                "/org/freedesktop/Notifications");
        // In the other row the fake is built but not started, so it does not answer at all.
        if (hungService) {
            service.setSilent(true);
            QVERIFY(service.start());
        }
        QWidget window;
        window.resize(800, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer clock;
        // The limit below is 25000 / 2 = 12500 ms, which a call that waits out the default
        // time-out cannot meet.
        clock.start();
        showInfoprint("Photo attached");
        // Far below the bus's own time-out: a missing service must not freeze the screen.
        QVERIFY2(clock.elapsed() < BusDefaultTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));

        const QList<Tavix::NoteBanner*> banners = window.findChildren<Tavix::NoteBanner*>();
        QCOMPARE(banners.size(), 1);
        Tavix::NoteBanner* banner = banners.first();
        QCOMPARE(banner->text(), QString("Photo attached"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->y(), 8);
        // right() is x + width - 1, the last column the banner covers, so in a window 800 wide it
        // may be 799 at most.
        QVERIFY(banner->geometry().right() < window.width());

        if (hungService)
            return;
        // A second note replaces the first; the banner goes away by itself.
        showInfoprint("Saving, please wait...");
        QTRY_COMPARE(window.findChildren<Tavix::NoteBanner*>().size(), 1);
        // A QPointer turns null when its object is deleted, so the wait below ends with the
        // banner's destruction and not with its mere hiding.
        QPointer<Tavix::NoteBanner> latest = window.findChildren<Tavix::NoteBanner*>().first();
        QCOMPARE(latest->text(), QString("Saving, please wait..."));
        QTRY_VERIFY_WITH_TIMEOUT(latest.isNull(), Tavix::NoteBanner::ShowTimeMs + 3000);
    }
};

QTEST_MAIN(InfoprintTest)
#include "infoprinttest.moc"
