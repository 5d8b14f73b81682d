// The ad-network kit's stand-in: its answers come from the event loop, its house ad goes
// into its own views only, and tests can make it fail.
#include "InnerActiveAdModule.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

// Needs a running application with widgets, since the ad is shown in a label and the answers
// arrive as queued work.
class InnerActiveAdModuleTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldAnswerARequestFromTheEventLoop()
    {
        // The host is declared before the module, its child, so the module is destroyed first and
        // leaves the host's child list. The other way round, the host would try to delete an
        // object on the stack.
        QWidget host;
        InnerActiveAdModule module(&host, QStringLiteral("App_Id"), 30);
        QCOMPARE(module.parent(), &host);
        QCOMPARE(module.applicationId(), QStringLiteral("App_Id"));
        QWidget* view = module.createAdView(&host);
        QCOMPARE(view->parentWidget(), &host);
        // The view is already the module's own, so this result is about the missing ad and not
        // about the view.
        QCOMPARE(module.displayAd(view), InnerActiveAdModule::NoAdLoaded);

        QSignalSpy ready(&module, &InnerActiveAdModule::adDataReady);
        module.requestAd();
        // Nothing may be emitted inside requestAd() itself; a caller can still connect its slots
        // after calling it.
        QCOMPARE(ready.size(), 0);
        QVERIFY(ready.wait());
        QCOMPARE(module.displayAd(view), InnerActiveAdModule::Ok);
        QVERIFY(qobject_cast<QLabel*>(view)->text().contains(QStringLiteral("Your app could be here")));
        // An ad is loaded by now, so the refusal can come only from the label not being one that
        // createAdView() made.
        QLabel stranger;
        QCOMPARE(module.displayAd(&stranger), InnerActiveAdModule::UnknownView);
        QVERIFY(stranger.text().isEmpty());

        // Its own refresh runs while the ad is on show.
        QTimer* reload = module.findChild<QTimer*>(QStringLiteral("reloadTimer"));
        QVERIFY(reload->isActive());
        // The constructor's 30 is in seconds, the timer's interval in milliseconds.
        QCOMPARE(reload->interval(), 30000);
    }

    void shouldReportTheNetworkErrorATestAsksFor()
    {
        InnerActiveAdModule module(nullptr, QStringLiteral("App_Id"), 0);
        QSignalSpy ready(&module, &InnerActiveAdModule::adDataReady);
        QSignalSpy failed(&module, &InnerActiveAdModule::networkError);
        // The error is static and applies to modules in general, so it has to be emptied again
        // before another test asks for an ad.
        InnerActiveAdModule::setNetworkErrorForTests(QStringLiteral("No fill"));
        module.requestAd();
        QVERIFY(failed.wait());
        InnerActiveAdModule::setNetworkErrorForTests(QString());
        QCOMPARE(failed.first().first().toString(), QStringLiteral("No fill"));
        QCOMPARE(ready.size(), 0);
    }
};

QTEST_MAIN(InnerActiveAdModuleTest)
#include "inneractiveadmoduletest.moc"
