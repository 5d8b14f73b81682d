#include "FakeDBusService.h"
#include "NoteBanner.h"
#include "UiUtilities.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>

class InfoprintTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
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
        if (hungService) {
            service.setSilent(true);
            QVERIFY(service.start());
        }
        QWidget window;
        window.resize(800, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QElapsedTimer clock;
        clock.start();
        showInfoprint("Photo attached");
        // Far below the bus's own 25 s: a missing service must not freeze the screen.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        const QList<Tavix::NoteBanner*> banners = window.findChildren<Tavix::NoteBanner*>();
        QCOMPARE(banners.size(), 1);
        Tavix::NoteBanner* banner = banners.first();
        QCOMPARE(banner->text(), QString("Photo attached"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->y(), 8);
        QVERIFY(banner->geometry().right() < window.width());

        if (hungService)
            return;
        // A second note replaces the first; the banner goes away by itself.
        showInfoprint("Saving, please wait...");
        QTRY_COMPARE(window.findChildren<Tavix::NoteBanner*>().size(), 1);
        QPointer<Tavix::NoteBanner> latest = window.findChildren<Tavix::NoteBanner*>().first();
        QCOMPARE(latest->text(), QString("Saving, please wait..."));
        QTRY_VERIFY_WITH_TIMEOUT(latest.isNull(), Tavix::NoteBanner::ShowTimeMs + 3000);
    }
};

QTEST_MAIN(InfoprintTest)
#include "infoprinttest.moc"
