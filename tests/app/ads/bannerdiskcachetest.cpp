/*
 * Runs the banner disk cache, the network manager and the markup loader against a local HTTPS
 * server that logs the requests it gets. A cached resource is kept in the settings group of a
 * banner record, so the tests write a record first and then pass the resource through prepare,
 * write and insert. The clock is fixed, and the records and the request log are cleared before
 * each test. Online or offline mode is not reset, so a test that depends on it sets or checks it
 * itself. The last test joins the parts: download, store, then show with the server gone.
 */
#include "AdTestEnvironment.h"
#include "BannerConfig.h"
#include "BannerDiskCache.h"
#include "BannerMarkup.h"
#include "Clock.h"
#include "NetworkAccessManager.h"
#include "OfflineMode.h"
#include "RecipeDownloader.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkCacheMetaData>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <QSignalSpy>
#include <QTest>

using namespace BannerAdFramework;

namespace {

// Fixed in UTC, so that results do not depend on the time zone or the day of the run. Validity in
// record() counts from here.
const QDateTime Now(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// Serves two ends: with markup it is a record to store, with an empty string it is a lookup key,
// because the group name is built from adId and sizeType alone.
BannerCacheRecord record(int adId, const QString& html)
{
    BannerCacheRecord result;
    result.adId = adId;
    result.sizeType = Size300x50;
    result.url = QUrl(QStringLiteral("https://ads.example/go/%1").arg(adId));
    result.bannerHtml = html;
    result.validity = Now.addDays(30);
    result.interval = 30;
    return result;
}

// The URL is what ties an entry to a record: the cache looks for a record whose markup names it.
// Metadata without a URL is refused by prepare().
QNetworkCacheMetaData metaFor(const QUrl& url)
{
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setRawHeaders({{"Content-Type", "image/png"}});
    return meta;
}

// Reads the settings store directly, past the cache's own lookup, so a test sees under which
// record an entry was filed. Returns the names without their prefix; an unknown record gives an
// empty list.
QStringList entryNames(const BannerCacheRecord& key)
{
    QSettings* store = Config::instance()->cacheStore;
    // The store is the one Config itself uses. Without the matching endGroup() below, later reads
    // and writes through it would land inside this group.
    store->beginGroup(QStringLiteral("Cache_Recipe_%1_%2").arg(key.adId).arg(key.sizeType));
    QStringList names = store->childKeys().filter(QRegularExpression(QStringLiteral("^Meta_")));
    store->endGroup();
    return names.replaceInStrings(QStringLiteral("Meta_"), QString());
}

void clearCacheRecords()
{
    Config* config = Config::instance();
    // Works on its own copy of the list, so removing records cannot disturb the loop.
    const QList<BannerCacheRecord> records = config->cacheRecords();
    for (const BannerCacheRecord& each : records)
        config->removeCacheRecord(each);
}

// Inserts body for url as Qt's network reply would.
QPointer<QIODevice> insert(BannerDiskCache& cache, const QUrl& url, const QByteArray& body)
{
    QIODevice* device = cache.prepare(metaFor(url));
    if (!device)
        return nullptr;
    device->write(body);
    // The guard has to exist before insert() takes the device over. It turns null when the cache
    // deletes the device, where a raw pointer would dangle.
    QPointer<QIODevice> guarded(device);
    cache.insert(device);
    return guarded;
}

// The width of 120 is the number the offline test later expects from the page layout, as proof
// that the image itself was decoded and shown.
QImage bannerImage()
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x7a, 0xd6));
    return image;
}

// Loads html into a fresh framework web view; returns the width the first image takes.
int renderedImageWidth(const QString& html)
{
    QWebView view;
    // The manager must be in place before the load starts, or the page would fetch its image
    // through the default one and bypass the banner cache.
    NetworkAccessManager::attachTo(&view);
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    BannerMarkup::load(&view, html);
    // The load may finish inside load() itself. wait() counts just new signals, so without the
    // isEmpty() check it would then run into its timeout.
    if (loaded.isEmpty() && !loaded.wait(10000))
        return -1;
    // A page without an img element gives a null element with empty geometry, so 0; the -1 above
    // stands for a load that did not finish.
    return view.page()->mainFrame()->findFirstElement(QStringLiteral("img")).geometry().width();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and the first test needs that order.
// A slot ending in _data supplies the rows for the slot of the same name.
class BannerDiskCacheTest : public QObject
{
    Q_OBJECT

private:
    // Owned by this class: made in initTestCase() and deleted in cleanupTestCase(), while the
    // application object still exists.
    AdTestEnvironment* env = nullptr;

    // The port is asked for at each call, so nothing is kept from an earlier start of the server.
    QUrl imageUrl(const QString& name) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/%2").arg(env->server.port()).arg(name));
    }

private slots:
    void initTestCase()
    {
        env = new AdTestEnvironment;
    }

    void cleanupTestCase()
    {
        delete env;
        Tavix::Clock::setFixed(QDateTime());
    }

    // Runs before each data row too. The request log must start empty because tests compare exact
    // counts, and a failed start() here makes Qt Test skip the test body.
    void init()
    {
        Tavix::Clock::setFixed(Now);
        clearCacheRecords();
        env->server.clearRequests();
        QVERIFY(env->server.start());
    }

    // First, while the connectivity watch has not decided yet.
    void shouldDemandTheCacheUntilTheFrameworkIsOnline()
    {
        NetworkAccessManager manager;
        // Guards the order of the tests: once an earlier one had gone online, the rest of this
        // test would check the wrong mode.
        QVERIFY(!OfflineMode::instance()->isOnline());
        // get() hands back the reply at once, and its request() shows what the manager made of the
        // request. The caller owns the reply, hence the unique_ptr.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(imageUrl(QStringLiteral("a.png")))));
        QCOMPARE(reply->request().attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                 int(QNetworkRequest::AlwaysCache));
        QVERIFY(!reply->request().hasRawHeader("Expires"));
        QVERIFY(!reply->request().hasRawHeader("Cache-Control"));
    }

    void shouldPreferTheCacheWithFreshnessHeadersOnline()
    {
        QVERIFY(AdTestEnvironment::goOnline());
        NetworkAccessManager manager;
        QNetworkRequest request(imageUrl(QStringLiteral("a.png")));
        // A caller's own header must give way: no-cache would defeat the cache preference, so the
        // manager has to replace it with the max-age checked below.
        request.setRawHeader("Cache-Control", "no-cache");
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QCOMPARE(reply->request().attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                 int(QNetworkRequest::PreferCache));
        QCOMPARE(reply->request().rawHeader("Expires"), QByteArray("Mon, 15 Jun 2020 00:00:00 GMT"));
        // max-age counts seconds: 3600000 / 3600 gives 1000 hours, a little under 42 days.
        QCOMPARE(reply->request().rawHeader("Cache-Control"), QByteArray("max-age=3600000"));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(env->server.requests().size(), 1);
        // Checks the header as the server received it, not just as the request object holds it.
        QCOMPARE(env->server.requests().first().header("Cache-Control"), QByteArray("max-age=3600000"));
    }

    void shouldKeepOfflineRequestsOffTheNetwork_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("GET, not cached") << false;
        QTest::newRow("POST") << true;
    }

    void shouldKeepOfflineRequestsOffTheNetwork()
    {
        QFETCH(bool, post);
        AdTestEnvironment::goOffline();
        NetworkAccessManager manager;
        QNetworkRequest request(imageUrl(QStringLiteral("a.png")));
        std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, QByteArray("x=1")) : manager.get(request));
        // The cache attribute is checked for GET alone; for POST the test asks merely that it
        // fails without reaching the server.
        if (!post) {
            QCOMPARE(reply->request().attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                     int(QNetworkRequest::AlwaysCache));
        }
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A refused request may be finished before the spy exists, so the state is asked first and
        // the signal awaited second.
        QVERIFY(reply->isFinished() || finished.wait(5000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
        // The server is running, started by init(), so an empty log means that the request was
        // held back and not that nobody was listening.
        QVERIFY(env->server.requests().isEmpty());
    }

    // %1 stands for the port of the HTTPS server and %2 for its plain port; the test fills them
    // in. The scheme is judged before the address: plain http to the right host is a protocol
    // error, while https to the wrong host or port is denied access.
    void shouldLoadOnlyFromTheAdServerOverHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("error");
        const int scheme = QNetworkReply::ProtocolUnknownError;
        const int elsewhere = QNetworkReply::ContentAccessDenied;
        QTest::newRow("file") << "file:///etc/passwd" << scheme;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << scheme;
        QTest::newRow("qrc") << "qrc:/ads/testca.pem" << scheme;
        QTest::newRow("plain http to the ad server") << "http://127.0.0.1:%2/a.png" << scheme;
        QTest::newRow("https elsewhere") << "https://ads.example/a.png" << elsewhere;
        QTest::newRow("https to another port of the host") << "https://127.0.0.1:%2/a.png" << elsewhere;
        QTest::newRow("data") << "data:text/plain,hello" << int(QNetworkReply::NoError);
        QTest::newRow("https to the ad server") << "https://127.0.0.1:%1/a.png" << int(QNetworkReply::NoError);
    }

    void shouldLoadOnlyFromTheAdServerOverHttps()
    {
        QFETCH(QString, url);
        QFETCH(int, error);
        env->server.setAnswer("/a.png", FakeAdServer::png(bannerImage()));
        QVERIFY(AdTestEnvironment::goOnline());
        NetworkAccessManager manager;
        // replace() is used because arg() fills the lowest placeholder present: in a row with %2
        // alone, the first arg() would put the HTTPS port there. Rows without a placeholder pass
        // unchanged.
        const QUrl address(QString(url)
                               .replace(QLatin1String("%1"), QString::number(env->server.port()))
                               .replace(QLatin1String("%2"), QString::number(env->server.plainPort())));
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(address)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        QCOMPARE(int(reply->error()), error);
        QCOMPARE(reply->readAll().isEmpty(), error != QNetworkReply::NoError);
        // The data row succeeds without a request, since its content is in the URL. So one request
        // is expected for the allowed https row and none for the others.
        QCOMPARE(env->server.requests().size(), address.scheme() == QLatin1String("https") && error == 0 ? 1 : 0);
    }

    void shouldKeepBannerPagesFromPluginsFilesAndPopups()
    {
        QWebView view;
        NetworkAccessManager* manager = NetworkAccessManager::attachTo(&view);
        QCOMPARE(view.page()->networkAccessManager(), manager);
        // The page is the parent, so the manager goes with the page and the view needs no cleanup
        // of its own.
        QCOMPARE(manager->parent(), view.page());
        QVERIFY(qobject_cast<BannerDiskCache*>(manager->cache()));
        QWebSettings* settings = view.page()->settings();
        QVERIFY(!settings->testAttribute(QWebSettings::PluginsEnabled));
        QVERIFY(!settings->testAttribute(QWebSettings::JavaEnabled));
        QVERIFY(!settings->testAttribute(QWebSettings::LocalContentCanAccessFileUrls));
        QVERIFY(!settings->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls));
        QVERIFY(!settings->testAttribute(QWebSettings::LocalStorageEnabled));
        QVERIFY(!settings->testAttribute(QWebSettings::JavascriptCanOpenWindows));
        // Scripts are off after attachTo(); BannerMarkup::load() switches them on for markup that
        // needs them, as the next test shows.
        QVERIFY(!settings->testAttribute(QWebSettings::JavascriptEnabled));
    }

    // The rows cover three ways to carry a script: an element, here in capitals, an event handler
    // and a javascript address. The last row holds "Script" and "on" as plain words, which must
    // not count.
    void shouldRunScriptsOnlyInMarkupThatHasThem_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("scripts");
        const QString ran = QStringLiteral("document.title='ran'");
        QTest::newRow("plain markup") << "<b>Corner Bean Coffee</b>" << false;
        QTest::newRow("script element") << "<b>Sale</b><SCRIPT>" + ran + "</SCRIPT>" << true;
        QTest::newRow("event handler") << "<img src=\"data:,\" onerror=\"" + ran + "\">" << true;
        QTest::newRow("script address") << "<a href=\"javascript:" + ran + "\">go</a>" << true;
        QTest::newRow("the words only") << "<p>Scripts and onions: only words here</p>" << false;
    }

    void shouldRunScriptsOnlyInMarkupThatHasThem()
    {
        QFETCH(QString, html);
        QFETCH(bool, scripts);
        QCOMPARE(BannerMarkup::needsScript(html), scripts);

        QWebView view;
        NetworkAccessManager::attachTo(&view);
        // Loads into the same view each time, so that a setting left by one page could show up in
        // the next. Returns whether the load finished.
        const auto load = [&view](const QString& markup) {
            QSignalSpy loaded(&view, &QWebView::loadFinished);
            BannerMarkup::load(&view, markup);
            return !loaded.isEmpty() || loaded.wait(10000);
        };
        // The page loaded before has no say over the next one.
        QVERIFY(load(scripts ? QStringLiteral("<b>before</b>") : QStringLiteral("<script></script>")));
        // The first page needs the opposite setting of the row's markup, so the check after the
        // second load cannot pass on a leftover value.
        QCOMPARE(view.page()->settings()->testAttribute(QWebSettings::JavascriptEnabled), !scripts);
        QVERIFY(load(html));
        QCOMPARE(view.page()->settings()->testAttribute(QWebSettings::JavascriptEnabled), scripts);
        // The title shows that the script really ran. The javascript link is left out because it
        // needs scripts enabled but does nothing until it is clicked.
        QCOMPARE(view.title() == QLatin1String("ran"), scripts && !html.contains(QLatin1String("href")));
    }

    void shouldStoreAResourceOnlyUnderARecordThatNamesIt()
    {
        Config* config = Config::instance();
        const QUrl url = imageUrl(QStringLiteral("shared.png"));
        // Both records name the same URL, so the cache has to pick one of them; the entry must not
        // be filed twice.
        config->writeCacheRecord(record(7, QStringLiteral("<img src=\"%1\">").arg(url.toString())));
        config->writeCacheRecord(record(12, QStringLiteral("<p><img src=\"%1\"></p>").arg(url.toString())));
        BannerDiskCache cache;

        // prepare() accepts a URL that no record names, since the stray device is not null. The
        // resource is dropped at insert().
        const QPointer<QIODevice> stray = insert(cache, imageUrl(QStringLiteral("stray.png")), "stray");
        QVERIFY(stray);
        // The cache deletes the buffer with a deferred delete, and no event loop runs here to
        // carry it out. Without this call the guard would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!stray);
        QVERIFY(!cache.metaData(imageUrl(QStringLiteral("stray.png"))).isValid());
        QVERIFY(!cache.data(imageUrl(QStringLiteral("stray.png"))));

        insert(cache, url, "picture");
        // Group names compare as text: the record of ad 12 comes first.
        QCOMPARE(entryNames(record(12, QString())).size(), 1);
        QVERIFY(entryNames(record(7, QString())).isEmpty());
        QCOMPARE(cache.metaData(url).url(), url);
        // data() passes a new device to the caller, who must delete it.
        std::unique_ptr<QIODevice> data(cache.data(url));
        QVERIFY(data);
        QCOMPARE(data->readAll(), QByteArray("picture"));

        // The same body a second later gets an entry of its own.
        Tavix::Clock::setFixed(Now.addSecs(1));
        insert(cache, url, "picture");
        const QStringList names = entryNames(record(12, QString()));
        QCOMPARE(names.size(), 2);
        for (const QString& name : names)
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(name).hasMatch());
    }

    void shouldHandOutEachPreparedDeviceForOneInsert()
    {
        const QUrl url = imageUrl(QStringLiteral("one.png"));
        Config::instance()->writeCacheRecord(record(3, QStringLiteral("<img src=\"%1\">").arg(url.toString())));
        BannerDiskCache cache;
        QVERIFY(!cache.prepare(QNetworkCacheMetaData()));
        QIODevice* first = cache.prepare(metaFor(url));
        QVERIFY(first);
        // While a device waits for its insert, asking again for the same URL returns that device
        // and not a second buffer.
        QCOMPARE(cache.prepare(metaFor(url)), first);
        first->write("body");
        cache.insert(first);
        QCOMPARE(entryNames(record(3, QString())).size(), 1);
        cache.insert(first); // already inserted: ignored
        // This buffer lives on the stack and did not come from prepare(). The cache must neither
        // store it nor try to delete it.
        QBuffer foreign;
        foreign.open(QIODevice::ReadWrite);
        foreign.write("other");
        cache.insert(&foreign);
        QCOMPARE(entryNames(record(3, QString())).size(), 1);
        QIODevice* second = cache.prepare(metaFor(url));
        QVERIFY(second && second != first);

        // A download that failed: Qt removes the URL, and the waiting buffer goes.
        const QPointer<QIODevice> waiting(second);
        // The result is false because no stored entry is removed; just the waiting buffer is
        // dropped. The count below stays at 1.
        QVERIFY(!cache.remove(url));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!waiting);
        QCOMPARE(entryNames(record(3, QString())).size(), 1);
        // clear() leaves stored entries alone as well, and the size is reported as -1 instead of a
        // count of bytes.
        cache.clear();
        QCOMPARE(entryNames(record(3, QString())).size(), 1);
        QCOMPARE(cache.cacheSize(), qint64(-1));
    }

    void shouldShowACachedBannerOfflineWithItsImage()
    {
        QVERIFY(AdTestEnvironment::goOnline());
        env->server.setAnswer("/banner.png", FakeAdServer::png(bannerImage()));
        const QString html = QStringLiteral("<html><body style=\"margin:0\"><img src=\"%1\"></body></html>")
                                 .arg(imageUrl(QStringLiteral("banner.png")).toString());
        // The recipe is cacheable and valid beyond Now, so it is stored as a record. CDATA keeps
        // the markup unescaped, and size 21 has to match the Size300x50 in the key read back
        // below.
        const QByteArray answer = "<?xml version=\"1.0\"?><answer><recipe id=\"41\" url=\"https://ads.example/41\" "
                                  "cacheable=\"true\" Cache_valid_to=\"2026-04-01T00:00:00Z\" interval=\"20\">"
                                  "<code size=\"21\"><![CDATA[" + html.toUtf8() + "]]></code></recipe></answer>";

        RecipeDownloader downloader;
        downloader.parseAnswer(answer);
        QList<QWebView*> views;
        // The downloader loads the markup in a web view of its own to fill the cache. It returns
        // no handle to it, so the view is looked up among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<QWebView*>(widget))
                views.append(view);
        }
        QCOMPARE(views.size(), 1);
        // The view is destroyed once its work is done. Waiting for that ensures that the image has
        // been fetched and stored before the checks.
        QSignalSpy gone(views.first(), &QObject::destroyed);
        QVERIFY(gone.wait(10000));
        QCOMPARE(env->server.requests("/banner.png").size(), 1);
        BannerCacheRecord key = record(41, QString());
        QCOMPARE(Config::instance()->readCacheRecord(key).bannerHtml, html);
        QCOMPARE(entryNames(key).size(), 1);

        // Server gone and device offline: a fresh view shows the banner from the cache.
        env->server.stop();
        AdTestEnvironment::goOffline();
        // WebKit also keeps images in memory. Without clearing them the picture could come from
        // there and prove nothing about the disk cache.
        QWebSettings::clearMemoryCaches();
        QCOMPARE(renderedImageWidth(html), 120);

        // Online again, the cached image is used; the server sees no second request.
        QVERIFY(env->server.start());
        QVERIFY(AdTestEnvironment::goOnline());
        QWebSettings::clearMemoryCaches();
        QCOMPARE(renderedImageWidth(html), 120);
        // The log still holds the request of the first download, so 1 means that neither rendering
        // added another.
        QCOMPARE(env->server.requests("/banner.png").size(), 1);
    }
};

// The web views are widgets and need a full QApplication, which this macro creates.
QTEST_MAIN(BannerDiskCacheTest)
#include "bannerdiskcachetest.moc"
