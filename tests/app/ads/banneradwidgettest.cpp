// The banner strip: its sizes, the banners it picks, taps, hiding and its background.
#include "AdTestEnvironment.h"
#include "BannerAdWidget.h"
#include "BannerQueue.h"
#include "FakeDBusService.h"
#include "FrameworkSettings.h"
#include "InnerActiveAdModule.h"
#include "LogCapture.h"
#include "RecipeDownloader.h"
#include "UrlCatcher.h"

#include <QLabel>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace BannerAdFramework;

namespace {

// A recipe with this text in place of a page gives its turn to the ad network's view, not to the
// web view.
const QString Marker = QStringLiteral("$$INNERACTIVE$$");

// By default a recipe has interval 0, which stands for no interval of its own, and a click address
// that may be opened. Intervals are in seconds, while the strip's timer counts milliseconds.
BannerAdRecipe recipe(qint32 id, const QMap<BannerSize, QString>& sizeHtml, qint32 interval = 0,
                      const QString& url = QStringLiteral("https://shop.example.com/offer"))
{
    BannerAdRecipe r;
    r.id = id;
    r.sizeHtml = sizeHtml;
    r.interval = interval;
    r.url = QUrl(url);
    return r;
}

// shouldShowTheNextRecipe looks for this text in what the web view returns from toHtml(), so it
// has to be written the way WebKit gives it back, quotes and spacing included.
QString markup(const QString& text)
{
    return QStringLiteral("<div style=\"color:#fff;font:bold 20px sans-serif\">%1</div>").arg(text);
}

} // namespace

// Each test stores a queue of recipes, shows a strip and looks at what it displays, logs and
// opens. The strip makes its choice while being shown, so queue, settings and server answers have
// to be in place before showStrip(). Events are compared as what was added since a snapshot,
// because earlier tests leave theirs in the log.
class BannerAdWidgetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdTestEnvironment> env;
    // Declared after env and therefore destroyed before it, as members go in reverse order.
    std::unique_ptr<FakeDBusService> notes;
    // Catches the addresses the strip opens, so no browser starts. The file scheme is included so
    // that a file address opened by mistake would show up in urls.
    UrlCatcher catcher{{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file")}};

    // A strip on its own window, shown.
    std::unique_ptr<BannerAdWidget> showStrip(const QSize& size = QSize(800, 72))
    {
        auto strip = std::make_unique<BannerAdWidget>();
        strip->resize(size);
        strip->show();
        // Callers check for the null returned here. A strip that never got onto the screen would
        // otherwise fail later with a misleading comparison.
        if (!QTest::qWaitForWindowExposed(strip.get()))
            return nullptr;
        return strip;
    }

    // Null until a served banner has been shown, because the strip makes its web view late.
    QWebView* webView(QWidget* strip) { return strip->findChild<QWebView*>(); }
    QLabel* label(QWidget* strip) { return strip->findChild<QLabel*>(QStringLiteral("bannerLabel")); }
    // Null until a recipe has handed the strip to the ad network, so visibleView() tests it before
    // use.
    QWidget* kitView(QWidget* strip) { return strip->findChild<QWidget*>(QStringLiteral("innerActiveAdView")); }
    QTimer* bannerTimer(QWidget* strip) { return strip->findChild<QTimer*>(QStringLiteral("bannerTimer")); }

    // Which of the three views shows; "" when not exactly one does.
    QString visibleView(QWidget* strip)
    {
        // The label is asked without a null test because the strip has it from the start.
        // Collecting the names, not stopping at the first, reveals two views shown at once.
        QStringList shown;
        if (webView(strip) && webView(strip)->isVisible())
            shown << "web";
        if (label(strip)->isVisible())
            shown << "image";
        if (kitView(strip) && kitView(strip)->isVisible())
            shown << "kit";
        return shown.size() == 1 ? shown.first() : QString();
    }

    void tap(QWidget* strip, const QPoint& from, const QPoint& to)
    {
        // The events go to the window and not to a widget, so Qt picks the child under the point
        // as it does for a real tap. The strip is its own window, so the points are also strip
        // coordinates.
        QWindow* window = strip->window()->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    }

private slots:
    void initTestCase()
    {
        // The environment comes first, then the connection, then the fake notification service
        // whose calls the tap test counts.
        env = std::make_unique<AdTestEnvironment>();
        QVERIFY(AdTestEnvironment::goOnline());
        notes.reset(FakeDBusService::notifications());
        QVERIFY(notes->start());
    }

    void cleanupTestCase()
    {
        InnerActiveAdModule::setNetworkErrorForTests(QString());
    }

    void init()
    {
        // With an empty queue a strip falls back to the built-in banner, so a test that stores
        // nothing gets that one.
        AdTestEnvironment::storeQueue({});
        catcher.urls.clear();
    }

    void shouldChooseTheBannerSizesThatFit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<BannerSize>>("fitting");
        QTest::addColumn<int>("preferred");

        // The order matters as well, since the lists are compared element by element. The numbers
        // in the rows are the values of the preferred size, with 255 for no size at all.
        const QList<BannerSize> strip{Size468x60, Size234x60, Size120x60, Size88x31, Size120x20,
                                      Size168x28, Size216x36, Size300x50, Size780x60};
        QTest::newRow("home strip") << QSize(800, 72) << strip << 22;
        QTest::newRow("exact 780 x 60") << QSize(780, 60) << strip << 22;
        QList<BannerSize> narrow = strip;
        // Takes out Size780x60, the last entry, which needs 780 pixels of width and so misses 779
        // by one.
        narrow.removeLast();
        QTest::newRow("one pixel too narrow") << QSize(779, 72) << narrow << 2;
        QTest::newRow("narrowest home") << QSize(600, 72) << narrow << 2;
        // A width of 320 rules out 468x60 and 780x60, and a height of 100 rules out 120x240 and
        // the other taller sizes.
        QTest::newRow("wide but low beaten by higher")
            << QSize(320, 100)
            << QList<BannerSize>{Size300x100, Size234x60, Size120x90, Size120x60, Size88x31, Size120x20, Size168x28,
                                 Size216x36, Size300x50}
            << 0;
        QTest::newRow("medium rectangle")
            << QSize(300, 250)
            << QList<BannerSize>{Size300x100, Size234x60, Size120x240, Size300x250, Size120x90, Size120x60, Size88x31,
                                 Size250x250, Size180x150, Size125x125, Size120x20, Size168x28, Size216x36, Size300x50}
            << 5;
        // The narrowest size is 88 wide and the lowest 20 high. 87 and 19 each miss by one pixel,
        // while the other dimension has room to spare.
        QTest::newRow("too narrow for anything") << QSize(87, 72) << QList<BannerSize>() << 255;
        QTest::newRow("too low for anything") << QSize(800, 19) << QList<BannerSize>() << 255;
    }

    void shouldChooseTheBannerSizesThatFit()
    {
        QFETCH(QSize, size);
        QFETCH(QList<BannerSize>, fitting);
        QFETCH(int, preferred);

        // Nothing that fits nothing may show: the queue is asked for size 255 alone.
        AdTestEnvironment::storeQueue({recipe(7, {{Size468x60, markup("Fits a home strip")}})});
        auto strip = showStrip(size);
        QVERIFY(strip);
        // Makes sure the window really got the size asked for. The expected sizes would mean
        // nothing for a different one.
        QCOMPARE(strip->size(), size);
        QCOMPARE(int(strip->preferredBannerSize()), preferred);
        QCOMPARE(strip->fittingBannerSizes(), fitting);
        // Recipe 7 is in the queue but has no page for this strip, so the built-in banner with id
        // 0 stays.
        if (preferred == 255) {
            QCOMPARE(strip->currentBannerId(), 0);
            QCOMPARE(visibleView(strip.get()), QString("image"));
        }
    }

    void shouldShowTheNextRecipe_data()
    {
        QTest::addColumn<BannerAdRecipe>("next");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("intervalMs");

        const QString wide = markup("Spring sale: 20 % off");
        const QString small = markup("Spring sale");
        // The page for 468x60 is there to be passed over: on a strip of 800 x 72 the 780x60 page
        // wins. The interval of 45 seconds becomes 45000 ms.
        QTest::newRow("preferred size, own interval")
            << recipe(41, {{Size468x60, small}, {Size780x60, wide}}, 45) << "web" << wide << 45000;
        QTest::newRow("preferred size, no interval")
            << recipe(42, {{Size780x60, wide}}, 0) << "web" << wide << 30000;
        // Without a 780x60 page the larger of the two others is taken. The recipe's 45 seconds are
        // then not used, and the turn lasts the default 30000 ms.
        QTest::newRow("largest other size") << recipe(43, {{Size468x60, small}, {Size88x31, markup("88")}}, 45)
                                            << "web" << small << 30000;
        // A turn of the ad network without an interval lasts 120000 ms, four times the default of
        // a served banner. With one, as in the next row, the interval counts.
        QTest::newRow("ad network, no interval") << recipe(44, {{Size780x60, Marker}}, 0) << "kit" << QString()
                                                 << 120000;
        QTest::newRow("ad network, own interval") << recipe(45, {{Size780x60, Marker}}, 45) << "kit" << QString()
                                                  << 45000;
        QTest::newRow("nothing to show") << BannerAdRecipe() << "image" << QString() << 30000;
    }

    void shouldShowTheNextRecipe()
    {
        QFETCH(BannerAdRecipe, next);
        QFETCH(QString, view);
        QFETCH(QString, page);
        QFETCH(int, intervalMs);

        // The empty recipe of the last row is stored as an empty queue, not as a queue holding one
        // empty recipe.
        AdTestEnvironment::storeQueue(next.isEmpty() ? BannerAdRecipeList() : BannerAdRecipeList{next});
        const QStringList before = AdTestEnvironment::loggedEvents();
        auto strip = showStrip();
        QVERIFY(strip);
        // The list an empty queue asks for is refused (404); the turns start from then on.
        QTRY_VERIFY(!strip->findChild<BannerQueue*>()->isDownloadPending());

        QCOMPARE(visibleView(strip.get()), view);
        // The web view, the heaviest part of the strip, is made only for a served banner.
        QCOMPARE(webView(strip.get()) != nullptr, view == "web");
        QCOMPARE(bannerTimer(strip.get())->interval(), intervalMs);
        QVERIFY(bannerTimer(strip.get())->isActive());
        const QStringList logged = AdTestEnvironment::loggedEvents().mid(before.size());
        if (view == "kit") {
            // The kit's turn is the kit's own: nothing is logged, nothing opens.
            QCOMPARE(logged, QStringList());
            QVERIFY(strip->isAdNetworkActive());
            QCOMPARE(strip->findChildren<InnerActiveAdModule*>().size(), 1);
            QCOMPARE(strip->findChild<InnerActiveAdModule*>()->applicationId(),
                     QStringLiteral("RpqnLrhe_XcrauZbkxs_Kbgpi"));
            // The kit fills its view some time after the request, so the text is polled.
            QTRY_VERIFY(!kitView(strip.get())->property("text").toString().isEmpty());
            return;
        }
        QVERIFY(!strip->isAdNetworkActive());
        // Showing the first recipe also ends the turn of the built-in banner, id 0. In the row
        // with nothing to show, next.id is 0 as well and the pair reads 0 HIDDEN, 0 SHOWN.
        QCOMPARE(logged, (QStringList{"0 HIDDEN", QString("%1 SHOWN").arg(next.id)}));
        QCOMPARE(strip->currentBannerId(), next.id);
        if (view == "web") {
            QCOMPARE(strip->currentClickUrl(), next.url);
            // The page is loaded through the event loop, hence the retry. The strip sets the
            // recipe's page into one of its own, which is where the center element comes from.
            QTRY_VERIFY(webView(strip.get())->page()->mainFrame()->toHtml().contains(page));
            QVERIFY(webView(strip.get())->page()->mainFrame()->toHtml().contains("<center>"));
        } else {
            // A tap on the built-in banner leads to the configured web site, as it has no recipe
            // to take an address from.
            QCOMPARE(strip->currentClickUrl(), FrameworkSettings::instance().websiteUrl());
            QCOMPARE(label(strip.get())->pixmap(Qt::ReturnByValue).size(), QSize(780, 60));
        }
    }

    void shouldMakeTheKitModuleOnceAndHandTheStripBack()
    {
        // Two turns of the ad network in a row, then a served banner. The first comes with
        // showStrip(), the others with one reloadBanner() each.
        AdTestEnvironment::storeQueue({recipe(51, {{Size780x60, Marker}}, 0), recipe(52, {{Size780x60, Marker}}, 45),
                                       recipe(53, {{Size780x60, markup("Back to served banners")}}, 20)});
        auto strip = showStrip();
        QVERIFY(strip);
        InnerActiveAdModule* module = strip->findChild<InnerActiveAdModule*>();
        QVERIFY(module);
        QCOMPARE(module->reloadSeconds(), 30);
        // The minimum size makes the kit's view fill the strip.
        QCOMPARE(kitView(strip.get())->minimumSize(), strip->size());
        strip->reloadBanner();
        QCOMPARE(strip->findChildren<InnerActiveAdModule*>().size(), 1);
        // One request per turn: the second turn reuses the module and asks it for another ad. The
        // timer follows the new recipe and goes to 45 seconds.
        QCOMPARE(module->requestCount(), 2);
        QCOMPARE(bannerTimer(strip.get())->interval(), 45000);

        // An error of the kit leaves its view as it is until the next rotation.
        InnerActiveAdModule::setNetworkErrorForTests(QStringLiteral("No fill"));
        QSignalSpy failed(module, &InnerActiveAdModule::networkError);
        module->requestAd();
        QVERIFY(failed.wait());
        InnerActiveAdModule::setNetworkErrorForTests(QString());
        QCOMPARE(visibleView(strip.get()), QString("kit"));

        const QStringList before = AdTestEnvironment::loggedEvents();
        strip->reloadBanner();
        QCOMPARE(visibleView(strip.get()), QString("web"));
        QVERIFY(!strip->isAdNetworkActive());
        // The ad network's turns were not logged, so the event that ends them names banner 0 and
        // neither 51 nor 52.
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()), (QStringList{"0 HIDDEN", "53 SHOWN"}));
    }

    void shouldOpenTheBannerOnATap_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");

        const QString page = QStringLiteral("https://shop.example.com/offer");
        QTest::newRow("still") << QPoint(0, 0) << page << true;
        QTest::newRow("30 across") << QPoint(30, 0) << page << true;
        // The distance is the sum of both directions: 18 + 12 = 30 still counts as a tap, while 16
        // + 15 = 31 below does not. The signs show that the direction plays no part.
        QTest::newRow("30 diagonally") << QPoint(-18, 12) << page << true;
        QTest::newRow("31 across: a drag") << QPoint(31, 0) << page << false;
        QTest::newRow("31 diagonally: a drag") << QPoint(16, -15) << page << false;
        QTest::newRow("plain http") << QPoint(2, 2) << QStringLiteral("http://shop.example.com/") << true;
        // Both refused addresses are tapped without any movement, so it is the scheme alone that
        // keeps them from opening.
        QTest::newRow("file address") << QPoint(0, 0) << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QPoint(0, 0) << QStringLiteral("javascript:alert(1)") << false;
    }

    void shouldOpenTheBannerOnATap()
    {
        QFETCH(QPoint, move);
        QFETCH(QString, url);
        QFETCH(bool, opens);

        AdTestEnvironment::storeQueue({recipe(61, {{Size780x60, markup("Tap me")}}, 0, url)});
        auto strip = showStrip();
        QVERIFY(strip);
        QCOMPARE(visibleView(strip.get()), QString("web"));
        const int notesBefore = notes->calls().size();
        const QStringList before = AdTestEnvironment::loggedEvents();
        // The middle of a strip of 800 x 72, so that even the longest move ends inside the strip.
        const QPoint press(400, 36);
        LogCapture log;
        tap(strip.get(), press, press + move);

        const QStringList logged = AdTestEnvironment::loggedEvents().mid(before.size());
        const bool isTap = move.manhattanLength() <= BannerAdWidget::TapDistance;
        // A tap is logged as a click before or apart from the question whether its address may
        // open, so the refused addresses count too. A drag logs nothing.
        QCOMPARE(logged, isTap ? QStringList{"61 CLICKED"} : QStringList());
        if (opens) {
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl(url)});
            // The notification arrives over D-Bus some time after the tap and has to be waited
            // for, unlike the caught address.
            QVERIFY(notes->waitForCalls(notesBefore + 1));
            QVERIFY(notes->calls().last().arguments.contains(QStringLiteral("Opening ad website...")));
        } else {
            QCOMPARE(catcher.urls, QList<QUrl>());
            // A drag never gets as far as looking at the address, so the warning is expected for
            // taps alone.
            if (isTap)
                QVERIFY(log.contains(QStringLiteral("[Banner: WARN] Not opening an address of scheme ")
                                     + QUrl(url).scheme() + ": only http and https addresses open."));
        }
    }

    void shouldOpenTheWebSiteOrTheAboutPageFromTheBuiltInBanner_data()
    {
        QTest::addColumn<QString>("website");
        QTest::newRow("web site configured") << "https://example.org/tavix";
        QTest::newRow("no web site") << QString();
    }

    void shouldOpenTheWebSiteOrTheAboutPageFromTheBuiltInBanner()
    {
        QFETCH(QString, website);
        // Set before the strip is made. The empty value of the second row means that no web site
        // is configured.
        AdTestEnvironment::setBannerSetting(QStringLiteral("WebsiteUrl"), website);
        auto strip = showStrip();
        QVERIFY(strip);
        QCOMPARE(visibleView(strip.get()), QString("image"));
        QSignalSpy about(strip.get(), &BannerAdWidget::aboutPageRequested);
        const QStringList before = AdTestEnvironment::loggedEvents();
        LogCapture log;
        // 10 across and 10 down give 20, well inside the distance allowed for a tap.
        tap(strip.get(), QPoint(100, 30), QPoint(110, 40));
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()), QStringList{"0 CLICKED"});
        if (website.isEmpty()) {
            QCOMPARE(about.count(), 1);
            QCOMPARE(catcher.urls, QList<QUrl>());
            // An empty address must lead to the about page without first being refused as an
            // address of an unknown scheme.
            QVERIFY(log.lines().filter(QStringLiteral("[Banner: WARN]")).isEmpty());
        } else {
            QCOMPARE(about.count(), 0);
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl(website)});
        }
        // The setting outlives the strip, so it is emptied again for the tests that follow.
        AdTestEnvironment::setBannerSetting(QStringLiteral("WebsiteUrl"), QString());
    }

    void shouldShowTheWidestBuiltInBannerThatFitsTheStrip_data()
    {
        QTest::addColumn<QSize>("strip");
        QTest::addColumn<QSize>("turnedTo");
        QTest::addColumn<int>("width");
        // The built-in banners are 780, 468 and 234 wide. A strip of 480 therefore gets 468 and
        // one of 300 gets 234.
        QTest::newRow("landscape") << QSize(800, 72) << QSize() << 780;
        QTest::newRow("portrait") << QSize(480, 72) << QSize() << 468;
        QTest::newRow("turned to portrait") << QSize(800, 72) << QSize(480, 72) << 468;
        QTest::newRow("turned back") << QSize(480, 72) << QSize(800, 72) << 780;
        QTest::newRow("narrow") << QSize(300, 72) << QSize() << 234;
    }

    void shouldShowTheWidestBuiltInBannerThatFitsTheStrip()
    {
        QFETCH(QSize, strip);
        QFETCH(QSize, turnedTo);
        QFETCH(int, width);
        auto shown = showStrip(strip);
        QVERIFY(shown);
        // A default QSize is invalid and marks the rows without a turn. After a resize the fitting
        // picture has to be there at once, not at the next rotation.
        if (turnedTo.isValid())
            shown->resize(turnedTo);
        QCOMPARE(visibleView(shown.get()), QString("image"));
        QCOMPARE(label(shown.get())->pixmap(Qt::ReturnByValue).width(), width);
    }

    void shouldLeaveTapsOnTheKitToTheKit()
    {
        AdTestEnvironment::storeQueue({recipe(71, {{Size780x60, Marker}})});
        auto strip = showStrip();
        QVERIFY(strip);
        QCOMPARE(visibleView(strip.get()), QString("kit"));
        const QStringList before = AdTestEnvironment::loggedEvents();
        // One tap in the middle and one near the corner: the kit's view covers the strip, so
        // neither may be logged or opened as a tap on a banner of the strip.
        tap(strip.get(), QPoint(400, 36), QPoint(400, 36));
        tap(strip.get(), QPoint(5, 5), QPoint(5, 5));
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()), QStringList());
        QCOMPARE(catcher.urls, QList<QUrl>());
    }

    void shouldPickNothingWhileHidden()
    {
        // Two recipes, so that a pick made while hidden would show as id 82 or use up the second
        // one.
        AdTestEnvironment::storeQueue({recipe(81, {{Size780x60, markup("First")}}),
                                       recipe(82, {{Size780x60, markup("Second")}})});
        auto strip = showStrip();
        QVERIFY(strip);
        QCOMPARE(strip->currentBannerId(), 81);
        const QStringList before = AdTestEnvironment::loggedEvents();
        strip->hide();
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()), QStringList{"81 HIDDEN"});

        // Rotation, mode changes and a new queue change nothing nobody sees.
        QMetaObject::invokeMethod(strip.get(), "bannerTimerTick");
        strip->reloadBanner();
        emit strip->findChild<BannerQueue*>()->queueUpdated();
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()), QStringList{"81 HIDDEN"});
        QCOMPARE(strip->currentBannerId(), 81);

        strip->show();
        QCOMPARE(strip->currentBannerId(), 82);
        // Banner 81 is logged as hidden twice: once when the strip is hidden and again when 82
        // takes its place on showing.
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before.size()),
                 (QStringList{"81 HIDDEN", "81 HIDDEN", "82 SHOWN"}));
    }

    // The built-in banner standing in while the list is on its way has no turns: the list
    // shows itself when it comes, and a failed download starts the turns again.
    void shouldWaitForTheListWithoutTurns_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("list delivered") << true;
        QTest::newRow("download failed") << false;
    }

    void shouldWaitForTheListWithoutTurns()
    {
        QFETCH(bool, delivered);
        FakeAdServer::Answer held = FakeAdServer::body("<?xml version=\"1.0\"?><answer></answer>");
        // 600000 ms are ten minutes, far longer than the test runs. The real answer thus stays
        // out, and the test emits the downloader's signals itself.
        held.delayMs = 600000;
        env->server.setAnswer("/givequeue", held);
        auto strip = showStrip();
        QVERIFY(strip);
        auto* queue = strip->findChild<BannerQueue*>();
        QVERIFY(queue->isDownloadPending());
        QCOMPARE(visibleView(strip.get()), QStringLiteral("image"));
        QVERIFY(!bannerTimer(strip.get())->isActive());

        if (delivered) {
            // Emitted directly, so the queue and the strip have reacted when the line is done.
            // Recipe 91 brings 20 seconds, hence 20000 ms.
            emit queue->recipeDownloader()->recipesDownloaded({recipe(91, {{Size780x60, markup("New")}}, 20)}, 0, 0);
            QCOMPARE(strip->currentBannerId(), 91);
            QCOMPARE(bannerTimer(strip.get())->interval(), 20000);
        } else {
            emit queue->recipeDownloader()->downloadFailed();
            QCOMPARE(visibleView(strip.get()), QStringLiteral("image"));
            // The cast hands QCOMPARE a plain int of the same type as interval().
            QCOMPARE(bannerTimer(strip.get())->interval(), int(BannerAdWidget::DefaultIntervalMs));
        }
        QVERIFY(bannerTimer(strip.get())->isActive());
        // Puts back the refusal that the other tests expect for a list request, since the server
        // is shared by all of them.
        FakeAdServer::Answer missing;
        missing.status = 404;
        env->server.setAnswer("/givequeue", missing);
    }

    void shouldPaintTheBackgroundFromTheNextResize()
    {
        auto strip = showStrip(QSize(800, 72));
        QVERIFY(strip);
        const QColor green(20, 180, 60);
        QPixmap background(40, 10);
        background.fill(green);
        strip->setBackgroundPixmap(background);
        // Setting the background alone changes nothing yet on the strip, as the next resize is
        // what brings it in.
        QVERIFY(strip->grab().toImage().pixelColor(3, 3) != green);
        strip->resize(790, 72);
        const QImage shown = strip->grab().toImage();
        QCOMPARE(shown.pixelColor(3, 3), green);
        // The pixmap is just 40 x 10, so green near both opposite corners of 790 x 72 shows that
        // the background reaches over the whole strip.
        QCOMPARE(shown.pixelColor(786, 68), green);
    }

    void shouldEncodeAPixmapAsPng()
    {
        BannerAdWidget strip;
        // A null pixmap gives an empty text and not the encoding of an empty picture.
        QCOMPARE(strip.pixmapToBase64(QPixmap()), QString());
        QPixmap pixmap(4, 3);
        pixmap.fill(Qt::red);
        QImage decoded;
        // Naming the format makes loading fail for anything but PNG, where Qt would otherwise
        // detect the format by itself.
        QVERIFY(decoded.loadFromData(QByteArray::fromBase64(strip.pixmapToBase64(pixmap).toLatin1()), "PNG"));
        QCOMPARE(decoded.size(), QSize(4, 3));
    }

    void shouldCarryTheBuiltInBannersAtTheirSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("234x60") << "234x60" << QSize(234, 60);
        QTest::newRow("468x60") << "468x60" << QSize(468, 60);
        for (const char* name : {"780x60_TW", "780x60_FB", "780x60_default"})
            QTest::newRow(name) << name << QSize(780, 60);
    }

    void shouldCarryTheBuiltInBannersAtTheirSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        BannerAdWidget strip; // registers the images
        // Has to come after the strip, whose constructor makes the resource path available. An
        // image that fails to load has size 0 x 0 and is caught by the comparison below.
        const QImage image(QStringLiteral(":/DravmoorBanners/") + name);
        QCOMPARE(image.size(), size);
        // Finished pictures: opaque in the middle.
        QCOMPARE(image.pixelColor(size.width() / 2, size.height() / 2).alpha(), 255);
    }
};

// Creates the QApplication that widgets need before it constructs the test object, and destroys
// them in the opposite order.
QTEST_MAIN(BannerAdWidgetTest)
#include "banneradwidgettest.moc"
