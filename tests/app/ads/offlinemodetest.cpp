/*
 * Tests the watch that switches the banners between online and offline mode, the probe it uses to
 * reach the ad server, and the desktop notes. The device network is simulated by an override and
 * the ad server by a local one in the shared test environment. Most watch tests stop the timer and
 * drive the ticks by hand, so they can count on which tick something happens. A tick looks at the
 * device network, and the tenth one starts a probe whose result arrives through the event loop.
 * Override, port and server are put back before each test; other changed settings are restored by
 * the test that changed them.
 */
#include "AdTestEnvironment.h"
#include "DeviceNetwork.h"
#include "FakeDBusService.h"
#include "NetworkStatus.h"
#include "OfflineMode.h"
#include "SystemNotes.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

using namespace BannerAdFramework;
using Tavix::DeviceNetwork;

namespace {

// Finds the timer by its object name, which therefore has to stay the same in OfflineMode. The
// interval can be read even while the timer is stopped.
QTimer* watchTimer(OfflineMode& watch)
{
    return watch.findChild<QTimer*>(QStringLiteral("watchTimer"));
}

// Calls the slot by name, which works whatever its access level. The watch lives in the calling
// thread, so each call has finished before the next begins, and no event loop runs in between.
void tick(OfflineMode& watch, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(&watch, "timerTick");
}

// Listening without a port number lets the system pick a free one. The number is read before the
// local server is destroyed, which closes the port again, so a connection to it is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class OfflineModeTest : public QObject
{
    Q_OBJECT

private:
    AdTestEnvironment* env = nullptr;

    // The spy is connected before the state is read, so that a change cannot be missed. A watch
    // that is already online returns at once, as its signal may not come again; otherwise the
    // event loop runs for up to five seconds.
    static bool waitForOnline(OfflineMode& watch)
    {
        QSignalSpy online(&watch, &OfflineMode::onlineModeStarted);
        return watch.isOnline() || online.wait(5000);
    }

private slots:
    void initTestCase()
    {
        env = new AdTestEnvironment;
    }

    void cleanupTestCase()
    {
        delete env;
    }

    // Runs before each test and each data row. The port is set again because one test points it at
    // a closed port. As the server is not stopped after each test, start() must also succeed while
    // it is running.
    void init()
    {
        DeviceNetwork::setOverride(DeviceNetwork::Override::Online);
        AdTestEnvironment::setBannerSetting(QStringLiteral("Port"), env->server.port());
        QVERIFY(env->server.start());
    }

    void shouldAnnounceOfflineOnceWhenTheDeviceHasNoNetworkFromTheStart()
    {
        DeviceNetwork::setOverride(DeviceNetwork::Override::Offline);
        auto watch = std::make_unique<OfflineMode>();
        // With the timer stopped, the hand-made ticks are the only ones and the counts below are
        // exact.
        watch->stop();
        // Those who take the watch connect after building it: the news waits for them.
        QSignalSpy offline(watch.get(), &OfflineMode::offlineModeStarted);
        QSignalSpy online(watch.get(), &OfflineMode::onlineModeStarted);
        QVERIFY(!watch->isOnline());
        QCOMPARE(offline.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(offline.count(), 1);
        // Staying offline is no news: further ticks must not repeat the announcement.
        tick(*watch, 3);
        QCoreApplication::processEvents();
        QCOMPARE(offline.count(), 1);
        QVERIFY(!watch->isOnline());
        // The interval remains at one second because this watch was never online; the quick 250 ms
        // ticks follow the loss of a network it had.
        QCOMPARE(watchTimer(*watch)->interval(), 1000);

        // The network comes back: the probe of the tenth tick brings the mode online.
        DeviceNetwork::setOverride(DeviceNetwork::Override::Online);
        // Three ticks above and these six make nine, so no probe may be running yet. The next one
        // is the tenth.
        tick(*watch, 6);
        QVERIFY(!watch->findChild<NetworkStatus*>()->isProbing());
        tick(*watch);
        QVERIFY(watch->findChild<NetworkStatus*>()->isProbing());
        QVERIFY(online.wait(5000));
        QVERIFY(watch->isOnline());
        QCOMPARE(watchTimer(*watch)->interval(), 1000);
    }

    void shouldStayQuietlyOfflineWithoutAConfiguredAdServer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("deviceOnline");
        QTest::newRow("no host, network up") << "Host" << true;
        QTest::newRow("no host, no network") << "Host" << false;
        QTest::newRow("no CA, network up") << "CaCertificateData" << true;
    }

    void shouldStayQuietlyOfflineWithoutAConfiguredAdServer()
    {
        QFETCH(QString, key);
        QFETCH(bool, deviceOnline);
        QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
        // init() does not restore the host or the certificate, so the test keeps the value and
        // writes it back at the end.
        const QVariant kept = settings.value(QStringLiteral("BannerAds/") + key);
        AdTestEnvironment::setBannerSetting(key, QString());
        DeviceNetwork::setOverride(deviceOnline ? DeviceNetwork::Override::Online : DeviceNetwork::Override::Offline);

        auto watch = std::make_unique<OfflineMode>();
        QSignalSpy offline(watch.get(), &OfflineMode::offlineModeStarted);
        QSignalSpy online(watch.get(), &OfflineMode::onlineModeStarted);
        QVERIFY(!watch->isOnline());
        // stop() is not called here: without a configured server the watch must leave its timer
        // off by itself.
        QVERIFY(!watchTimer(*watch)->isActive());
        // 25 ticks pass the tenth and the twentieth, where a configured watch would start a probe.
        tick(*watch, 25);
        QTest::qWait(200);
        // No announcement, no probe and so no socket and no name lookup.
        QCOMPARE(offline.count(), 0);
        QCOMPARE(online.count(), 0);
        QVERIFY(!watch->isOnline());
        QVERIFY(!watch->findChild<NetworkStatus*>()->isProbing());
        QVERIFY(!watch->findChild<QTcpSocket*>());

        AdTestEnvironment::setBannerSetting(key, kept);
    }

    void shouldAnnounceOnlineModeThroughTheEventLoop()
    {
        auto watch = std::make_unique<OfflineMode>();
        // No tick follows, so the result awaited below can only come from a probe begun when the
        // watch was built. It needs the event loop, which is why the watch is still offline right
        // after construction.
        watch->stop();
        QSignalSpy online(watch.get(), &OfflineMode::onlineModeStarted);
        QVERIFY(!watch->isOnline());
        QVERIFY(online.wait(5000));
        QCOMPARE(online.count(), 1);
        QVERIFY(watch->isOnline());
    }

    void shouldGoOfflineOnceWhenTheDeviceLosesItsNetwork()
    {
        auto watch = std::make_unique<OfflineMode>();
        watch->stop();
        QVERIFY(waitForOnline(*watch));
        QSignalSpy offline(watch.get(), &OfflineMode::offlineModeStarted);
        DeviceNetwork::setOverride(DeviceNetwork::Override::Offline);
        // A lost device network is seen by the tick itself, without a probe, so the signal is
        // there before any event loop runs.
        tick(*watch);
        QCOMPARE(offline.count(), 1);
        QVERIFY(!watch->isOnline());
        // Ticks now come four times as fast, so ten of them take 2.5 seconds instead of 10 and the
        // return of the network is noticed sooner.
        QCOMPARE(watchTimer(*watch)->interval(), 250);
        tick(*watch, 12);
        QCOMPARE(offline.count(), 1);

        // Within ten quick ticks of the network's return the server is probed again.
        DeviceNetwork::setOverride(DeviceNetwork::Override::Online);
        QSignalSpy online(watch.get(), &OfflineMode::onlineModeStarted);
        // Thirteen ticks have passed, but the exact count does not matter: any ten ticks in a row
        // include a tenth one.
        tick(*watch, 10);
        QVERIFY(online.wait(5000));
        QCOMPARE(watchTimer(*watch)->interval(), 1000);
    }

    void shouldGoOfflineWhenTheServerStopsAnswering()
    {
        auto watch = std::make_unique<OfflineMode>();
        watch->stop();
        QVERIFY(waitForOnline(*watch));
        env->server.stop();
        QSignalSpy offline(watch.get(), &OfflineMode::offlineModeStarted);
        // The device network is still up, so these nine ticks notice nothing. Only the probe of
        // the tenth can find that the server is gone, and its result has to be waited for.
        tick(*watch, 9);
        QCOMPARE(offline.count(), 0);
        tick(*watch);
        QVERIFY(offline.wait(5000));
        QCOMPARE(offline.count(), 1);
        // No quick ticks here, unlike after a lost device network.
        QCOMPARE(watchTimer(*watch)->interval(), 1000);

        // Back on the next tenth tick once it answers again.
        QVERIFY(env->server.start());
        QSignalSpy online(watch.get(), &OfflineMode::onlineModeStarted);
        tick(*watch, 10);
        QVERIFY(online.wait(5000));
    }

    void shouldReportAClosedPortAsUnreachable()
    {
        AdTestEnvironment::setBannerSetting(QStringLiteral("Port"), closedPort());
        NetworkStatus status;
        QSignalSpy finished(&status, &NetworkStatus::pingCheckFinished);
        status.checkConnection();
        QVERIFY(finished.wait(5000));
        // The signal's first argument is the result: 7 means unreachable and 0 means that the
        // server was reached.
        QCOMPARE(finished.first().first().toInt(), 7);
        QVERIFY(!status.isProbing());
    }

    void shouldReportUnreachableOnTheNextTurnWithoutADeviceNetwork()
    {
        DeviceNetwork::setOverride(DeviceNetwork::Override::Offline);
        NetworkStatus status;
        QSignalSpy finished(&status, &NetworkStatus::pingCheckFinished);
        status.checkConnection();
        // The result is not sent from within checkConnection(), so a caller may connect or finish
        // its own work first. Until it is sent, the probe counts as under way and the second call
        // below must be ignored.
        QCOMPARE(finished.count(), 0);
        QVERIFY(status.isProbing());
        status.checkConnection();
        QVERIFY(finished.wait(5000));
        // Gives a wrongly queued second result the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 7);
        QVERIFY(!status.isProbing());
    }

    void shouldIgnoreAProbeWhileOneIsUnderWay()
    {
        NetworkStatus status;
        QSignalSpy finished(&status, &NetworkStatus::pingCheckFinished);
        status.checkConnection();
        status.checkConnection();
        QVERIFY(finished.wait(5000));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
    }

    void shouldEndAProbeThatTakesLongerThanTheProbeTimeout()
    {
        // A value unlike the usual 10 shows that the setting is really used: 4 seconds become an
        // interval of 4000 ms.
        AdTestEnvironment::setBannerSetting(QStringLiteral("ProbeTimeout"), 4);
        NetworkStatus status;
        QSignalSpy finished(&status, &NetworkStatus::pingCheckFinished);
        status.checkConnection();
        QTimer* timer = status.findChild<QTimer*>(QStringLiteral("probeTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 4000);
        // Calls the time-out slot directly instead of waiting four seconds. The event loop has not
        // run since the probe began, so no connection can have been reported yet.
        QMetaObject::invokeMethod(&status, "probeTimedOut");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 7);
        QVERIFY(!status.isProbing());
        // The late connection changes nothing; the next probe starts afresh.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        status.checkConnection();
        QVERIFY(status.isProbing());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().first().toInt(), 0);
        // Put back by hand, since init() does not reset this setting.
        AdTestEnvironment::setBannerSetting(QStringLiteral("ProbeTimeout"), 10);
    }

    void shouldBeOfflineUntilTheFirstResult()
    {
        // The shared instance, whereas the other tests build a watch of their own.
        OfflineMode* watch = OfflineMode::instance();
        QCOMPARE(OfflineMode::instance(), watch);
        QVERIFY(!watch->isOnline());
        QVERIFY(waitForOnline(*watch));
        // The shared instance outlives this test, and its timer would otherwise go on ticking
        // during the following ones.
        watch->stop();
        QVERIFY(!watchTimer(*watch)->isActive());
    }

    void shouldSendTheSystemNotes()
    {
        FakeDBusService* service = FakeDBusService::notifications(this);
        QVERIFY(service->start());
        showInfoprint(QStringLiteral("Opening ad website..."));
        showNoteDialog(QStringLiteral("A newer version of Tavix is available."));
        // Both calls must have arrived before the list is copied; their order is checked as well.
        QVERIFY(service->waitForCalls(2));
        const QList<FakeDBusService::Call> calls = service->calls();
        QCOMPARE(calls.at(0).interface, QStringLiteral("org.freedesktop.Notifications"));
        QCOMPARE(calls.at(0).member, QStringLiteral("SystemNoteInfoprint"));
        QCOMPARE(calls.at(0).arguments, QStringList{QStringLiteral("Opening ad website...")});
        QCOMPARE(calls.at(1).member, QStringLiteral("SystemNoteDialog"));
        // The extra parentheses keep the macro from taking the commas of the list as separators
        // between its own arguments.
        QCOMPARE(calls.at(1).arguments, (QStringList{QStringLiteral("A newer version of Tavix is available."),
                                                     QStringLiteral("0"), QStringLiteral("OK")}));
        delete service;
    }
};

QTEST_MAIN(OfflineModeTest)
#include "offlinemodetest.moc"
