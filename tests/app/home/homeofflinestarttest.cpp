// The home started on a device without a network, with an ad server configured: the banner
// framework finds itself offline while the home is still being built, and the home tells
// the user once.
#include "BannerAdControl.h"
#include "FrameworkSettings.h"
#include "HomeFixture.h"
#include "NativeWindow.h"
#include "Startup.h"

#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace HomeFixture;
using BannerAdFramework::BannerAdControl;

class HomeOfflineStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program starts with it: the whole process sees no device network.
        qputenv("TAVIX_DEVICE_ONLINE", "0");
        Startup::prepareApplication();
        QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
        settings.setValue(QStringLiteral("BannerAds/Host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("BannerAds/CaCertificateData"), QStringLiteral("U2FsdGVkX1+test"));
        settings.sync();
        BannerAdFramework::FrameworkSettings::reload();
        resetUserData();
        answerDialogs();
    }

    void cleanupTestCase()
    {
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldShowTheOfflineNoticeWhenTheDeviceIsOfflineFromTheStart()
    {
        QSignalSpy offline(BannerAdControl::instance(), &BannerAdControl::offlineMode);
        auto* home = new SummaryMainWindow;
        auto window = std::make_unique<NativeWindow<SummaryMainWindow>>(home, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        QVERIFY(waitForCounts(home));
        QTRY_COMPARE(offline.count(), 1);

        home->launchWarnings();
        home->launchWarnings();
        QStringList notices;
        for (const Dialogs::Request& request : Dialogs::requests()) {
            if (request.title == "Offline mode")
                notices << request.text;
        }
        QCOMPARE(notices,
                 QStringList{"You are currently using the free (banner ad) version of Tavix, which needs a working "
                             "Internet connection to show advertisements properly. \nPlease connect your device to "
                             "the Internet."});
    }
};

QTEST_MAIN(HomeOfflineStartTest)
#include "homeofflinestarttest.moc"
