// The banner framework's core: one backend for all strips, the relayed modes, the event
// log, the update dialog and the flush at quit.
#include "AdTestEnvironment.h"
#include "BannerAdBackend.h"
#include "BannerAdControl.h"
#include "BannerAdWidget.h"
#include "BannerConfig.h"
#include "Dialogs.h"
#include "OfflineMode.h"
#include "UrlCatcher.h"
#include "VersionInfo.h"

#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace BannerAdFramework;

namespace {

const QByteArray VersionPath = "/lastversion/TAVIX/lite/n900";

QByteArray versionAnswer(const QByteArray& version, bool forced, bool free, int products = 1)
{
    QByteArray body = "<?xml version=\"1.0\"?><answer>";
    for (int i = 0; i < products; ++i) {
        body += "<product group=\"TAVIX\" platform=\"n900\"><variant name=\"lite\" version=\"" + version
                + "\" md5=\"00ff\" forced_upgrade=\"" + (forced ? "true" : "false") + "\" free=\""
                + (free ? "true" : "false") + "\" url=\"https://tavix.example.com/get/" + QByteArray::number(i)
                + "\"/></product>";
    }
    return body + "</answer>";
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pendingReplies(QObject* versionInfo)
{
    return versionInfo->findChildren<QNetworkReply*>().size();
}

} // namespace

class BannerAdBackendTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdTestEnvironment> env;
    UrlCatcher catcher{{QStringLiteral("https")}};

    // Feeds an answer through a backend's own update check, as the server would give it.
    void answerUpdateCheck(BannerAdBackend* backend, const QByteArray& answer)
    {
        env->server.setAnswer(VersionPath, FakeAdServer::body(answer));
        auto* info = backend->findChild<VersionInfo*>();
        QSignalSpy offered(info, &VersionInfo::versionInfoDownloaded);
        const int before = env->server.requests(VersionPath).size();
        QMetaObject::invokeMethod(backend, "checkForUpdates");
        QVERIFY(pendingReplies(info) > 0);
        QTRY_COMPARE(env->server.requests(VersionPath).size(), before + 1);
        QTRY_VERIFY(!offered.isEmpty());
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<AdTestEnvironment>();
        QVERIFY(AdTestEnvironment::goOnline());
    }

    void cleanupTestCase()
    {
        Dialogs::setAnswerer({});
    }

    void init()
    {
        // The shared backend's own checks stay out of these tests' dialogs.
        if (BannerAdBackend* shared = BannerAdBackend::instance())
            qDeleteAll(shared->findChildren<QTimer*>(QStringLiteral("updateCheckTimer")));
        catcher.urls.clear();
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::No)); });
    }

    void shouldShareOneBackendBetweenStrips()
    {
        QSignalSpy offline(BannerAdControl::instance(), &BannerAdControl::offlineMode);
        QSignalSpy warnings(BannerAdControl::instance(), &BannerAdControl::guiWarningMessage);
        BannerAdWidget first;
        BannerAdWidget second;
        QCOMPARE(BannerAdBackend::instance(), BannerAdBackend::instance());
        QCOMPARE(BannerAdControl::instance(), BannerAdControl::instance());

        AdTestEnvironment::goOffline();
        QCOMPARE(offline.size(), 1);
        QVERIFY(AdTestEnvironment::goOnline());
        AdTestEnvironment::goOffline();
        QCOMPARE(offline.size(), 2);
        emit OfflineMode::instance()->guiWarningMessage(QStringLiteral("Check the ad server"));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().first().toString(), QStringLiteral("Check the ad server"));
        QVERIFY(AdTestEnvironment::goOnline());
    }

    void shouldLogTheReportedBanners()
    {
        BannerAdBackend* backend = BannerAdBackend::instance();
        const int before = AdTestEnvironment::loggedEvents().size();
        backend->bannerAdHidden(0);
        backend->bannerAdShown(0);
        backend->bannerAdShown(17);
        backend->bannerAdClicked(17);
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before),
                 (QStringList{"0 HIDDEN", "0 SHOWN", "17 SHOWN", "17 CLICKED"}));
    }

    void shouldArmTheUpdateCheckAndUploadsOnEveryOnlineStart()
    {
        BannerAdBackend backend;
        auto checks = [&backend]() { return backend.findChildren<QTimer*>(QStringLiteral("updateCheckTimer")); };
        QTimer* upload = backend.findChild<QTimer*>(QStringLiteral("uploadTimer"));
        QVERIFY(checks().isEmpty());
        AdTestEnvironment::goOffline();
        QVERIFY(!upload->isActive());
        QVERIFY(AdTestEnvironment::goOnline());
        QCOMPARE(checks().size(), 1);
        QCOMPARE(checks().first()->interval(), 30000);
        QVERIFY(checks().first()->isSingleShot() && checks().first()->isActive());
        QVERIFY(upload->isActive());
        QCOMPARE(upload->interval(), 60000);

        // The first upload comes a minute after going online, then every quarter of an hour.
        QMetaObject::invokeMethod(&backend, "uploadBannerLog");
        QCOMPARE(upload->interval(), 15 * 60 * 1000);
        QVERIFY(upload->isActive());

        AdTestEnvironment::goOffline();
        QVERIFY(!upload->isActive());
        QVERIFY(AdTestEnvironment::goOnline());
        QCOMPARE(checks().size(), 2);
        QCOMPARE(upload->interval(), 60000);
    }

    void shouldOfferANewerVersion_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");

        const QString head = QStringLiteral("New Tavix version available: 1.2.0.");
        const QString optionalFree = head + "\nThe update is free of charge.\nDo you want to open the product page?";
        QTest::newRow("free, optional, yes") << false << true << int(QMessageBox::Yes) << optionalFree << true;
        QTest::newRow("free, optional, no") << false << true << int(QMessageBox::No) << optionalFree << false;
        QTest::newRow("paid, forced")
            << true << false << int(QMessageBox::Ok)
            << head + "\nYou have to update to this version.\nYou might be required to pay for the update."
                      "\nAfter closing this dialog you will be navigated to the product page."
            << true;
    }

    void shouldOfferANewerVersion()
    {
        QFETCH(bool, forced);
        QFETCH(bool, free);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(bool, opens);

        Dialogs::setAnswerer([answer](const Dialogs::Request&) { return QVariant(answer); });
        BannerAdBackend backend;
        // Two matching products in one answer: still one box.
        answerUpdateCheck(&backend, versionAnswer("1.2.0", forced, free, 2));
        QCOMPARE(Dialogs::requests().size(), 1);
        const Dialogs::Request asked = Dialogs::requests().first();
        QCOMPARE(asked.title, QStringLiteral("Tavix update"));
        QCOMPARE(asked.text, text);
        QCOMPARE(asked.kind, forced ? Dialogs::Information : Dialogs::Question);
        if (forced) {
            QCOMPARE(asked.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(asked.defaultButton, QMessageBox::No);
        }
        QCOMPARE(catcher.urls, opens ? QList<QUrl>{QUrl("https://tavix.example.com/get/0")} : QList<QUrl>());

        // The run has had its answer: no further request, no further box.
        auto* info = backend.findChild<VersionInfo*>();
        QTRY_COMPARE(pendingReplies(info), 0);
        QMetaObject::invokeMethod(&backend, "checkForUpdates");
        QCOMPARE(pendingReplies(info), 0);
        info->parseAnswer(versionAnswer("1.3.0", forced, free));
        QCOMPARE(Dialogs::requests().size(), 1);
    }

    void shouldEndTheChecksOnAVersionNotNewer_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("equal") << QByteArray("1.0.1");
        QTest::newRow("older") << QByteArray("0.9.8");
    }

    void shouldEndTheChecksOnAVersionNotNewer()
    {
        QFETCH(QByteArray, version);
        BannerAdBackend backend;
        answerUpdateCheck(&backend, versionAnswer(version, true, true));
        QCOMPARE(Dialogs::requests().size(), 0);
        QCOMPARE(catcher.urls, QList<QUrl>());
        auto* info = backend.findChild<VersionInfo*>();
        QTRY_COMPARE(pendingReplies(info), 0);
        QMetaObject::invokeMethod(&backend, "checkForUpdates");
        QCOMPARE(pendingReplies(info), 0);
    }

    void shouldNotOpenAnUpdateAddressThatIsNoWebAddress()
    {
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
        BannerAdBackend backend;
        QByteArray answer = versionAnswer("2.0.0", true, true);
        answer.replace("https://tavix.example.com/get/0", "file:///home/user/.tavix/private.key");
        answerUpdateCheck(&backend, answer);
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(catcher.urls, QList<QUrl>());
    }

    // Last: it ends the application's event loop.
    void shouldFlushBothStoresWhenQuitting()
    {
        BannerAdBackend::instance();
        Config* config = Config::instance();
        const QString cxml = config->configStore->fileName();
        const QString xcache = config->cacheStore->fileName();
        config->configStore->sync();
        config->cacheStore->sync();
        const QByteArray cxmlBefore = fileContents(cxml);
        const QByteArray xcacheBefore = fileContents(xcache);
        config->configStore->setValue(QStringLiteral("Test/Unsaved"), 1);
        config->cacheStore->setValue(QStringLiteral("Test/Unsaved"), 2);

        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QVERIFY(fileContents(cxml) != cxmlBefore);
        QVERIFY(fileContents(xcache) != xcacheBefore);
        QVERIFY(!OfflineMode::instance()->findChild<QTimer*>(QStringLiteral("watchTimer"))->isActive());
    }
};

QTEST_MAIN(BannerAdBackendTest)
#include "banneradbackendtest.moc"
