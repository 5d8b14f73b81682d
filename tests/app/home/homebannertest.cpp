// The banner strip on the home screen: a served banner with its image, the built-in
// banner offline, hiding and showing the home, and the framework's notices.
#include "AdTestEnvironment.h"
#include "BannerAdWidget.h"
#include "HomeFixture.h"
#include "NativeWindow.h"
#include "OfflineMode.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "ThemeEngine.h"

#include <QBuffer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <memory>

using namespace HomeFixture;
using BannerAdFramework::BannerAdWidget;

namespace {

// The expected log lines below, such as "901 HIDDEN", spell this number out and must follow any
// change to it.
const qint32 ServedAdId = 901;

// The picture of the served banner, as the ad server's image host gives it.
QImage productImage()
{
    // imagesLoaded() looks for a natural width of 56, so the size here and the number there belong
    // together.
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn with soft
    // edges.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 56);
    face.setColorAt(0, QColor(255, 196, 74));
    face.setColorAt(1, QColor(231, 109, 0));
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 52, 52));
    p.setBrush(QColor(42, 22, 0));
    p.drawRoundedRect(QRectF(16, 20, 20, 20), 4, 4);
    p.setPen(QPen(QColor(42, 22, 0), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(33, 24, 9, 10));
    // Ends the painting before the image is handed out, so that no painter is still active on it.
    p.end();
    return image;
}

// The port is known only once the test server runs, so the markup is put together at run time. The
// HTML stands in a CDATA section and needs no escaping, but it must not contain the characters
// that close such a section.
QByteArray queueAnswer(quint16 imagePort)
{
    const QByteArray markup =
        "<table cellspacing=\"0\" cellpadding=\"0\" style=\"width:770px;height:58px;margin-top:6px;"
        "background:#1c2532;border:1px solid #3c4757;border-radius:9px\"><tr>"
        "<td style=\"width:70px;text-align:center\"><img src=\"https://127.0.0.1:" + QByteArray::number(imagePort)
        + "/ads/cup.png\" width=\"50\" height=\"50\"></td>"
          "<td style=\"font-family:'DejaVu Sans';color:#eef2f7\"><b style=\"font-size:19px\">Corner Bean Coffee</b>"
          "<br><span style=\"font-size:14px;color:#b0bac8\">Two cups for one, every Monday before nine</span></td>"
          "<td style=\"width:140px;text-align:center\"><span style=\"font:bold 15px 'DejaVu Sans';color:#2a1600;"
          "background:#ffa800;border-radius:16px;padding:7px 18px\">Order now</span></td></tr></table>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer><recipe id=\"" + QByteArray::number(ServedAdId)
           + "\" interval=\"45\"><code size=\"22\"><![CDATA[" + markup + "]]></code></recipe></answer>\n";
}

BannerAdWidget* strip(QWidget* home)
{
    return home->findChild<BannerAdWidget*>(QStringLiteral("BannerAdWidget"));
}

bool imagesLoaded(BannerAdWidget* banner)
{
    QWebView* view = banner->findChild<QWebView*>();
    // Gives false until the web view exists and is on show, so the function can be polled from the
    // start.
    if (!view || !view->isVisible())
        return false;
    // The banner's markup has no scripts, so its page runs none; they are let on only to ask.
    QWebSettings* settings = view->page()->settings();
    // Keeps the setting and puts it back after the question. The test checks afterwards that
    // scripts are off, and a setting left on would fail it.
    const bool scripts = settings->testAttribute(QWebSettings::JavascriptEnabled);
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    // A picture that failed to load also counts as complete, so the natural width is what proves
    // that the image arrived and was decoded. It is the picture's own width, not the 50 pixels at
    // which the markup shows it.
    const bool loaded = view->page()->mainFrame()->evaluateJavaScript(
        "document.images.length == 1 && document.images[0].complete && document.images[0].naturalWidth == 56")
                            .toBool();
    settings->setAttribute(QWebSettings::JavascriptEnabled, scripts);
    return loaded;
}

} // namespace

class HomeBannerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdTestEnvironment> env;

    // A home on the test's store; each home takes the store's pool for its life.
    std::unique_ptr<NativeWindow<SummaryMainWindow>> openHome()
    {
        // A pool left from an earlier home is deleted first, so the new home starts from the store
        // file.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
        auto* home = new SummaryMainWindow;
        auto window = std::make_unique<NativeWindow<SummaryMainWindow>>(home, nullptr);
        window->show();
        // On failure the window and its home are destroyed with the pointer and the caller gets
        // null, which is why the tests check the result before using it.
        if (!QTest::qWaitForWindowExposed(home) || !waitForCounts(home))
            return nullptr;
        Screenshots::fitUnderFrame(home);
        return window;
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        resetUserData();
        const QDateTime now(QDate(2026, 5, 12), QTime(9, 30));
        Tavix::Clock::setFixed(now);
        // The tasks are spread around the fixed time: one running since three days ago, one
        // without a date, three later the same day and one tomorrow, with an alarm 15 minutes
        // before it. "Buy milk" has a start only, and addTask() then uses the start as its end.
        fillStore([now](Tavix::Pool* pool) {
            addTask(pool, "Renew the car insurance", now.addDays(-3), now.addDays(20));
            addTask(pool, "Book the dentist");
            addTask(pool, "Team stand-up", now.addSecs(1800), now.addSecs(2700));
            addTask(pool, "Pick up the dry cleaning", now.addSecs(7 * 3600), now.addSecs(8 * 3600));
            addTask(pool, "Buy milk, bread and coffee", now.addSecs(9 * 3600));
            addAlarm(pool, addTitled(pool, "Call Anna about the weekend trip", now.addDays(1)),
                     now.addDays(1).addSecs(-900));
        });
        // The environment comes before the answers, since the queue answer needs the port of its
        // server. Both answers are set before going online, so the first request already finds
        // them.
        env = std::make_unique<AdTestEnvironment>();
        env->server.setAnswer("/givequeue", FakeAdServer::body(queueAnswer(env->server.port())));
        env->server.setAnswer("/ads/cup.png", FakeAdServer::png(productImage()));
        QVERIFY(AdTestEnvironment::goOnline());
    }

    void cleanupTestCase()
    {
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void init()
    {
        answerDialogs();
    }

    void shouldShowTheServedBannerWithItsImage()
    {
        auto window = openHome();
        QVERIFY(window);
        SummaryMainWindow* home = window->content();
        BannerAdWidget* banner = strip(home);
        QVERIFY(banner);
        QCOMPARE(banner->size(), QSize(800, 72));
        // The banner and then its picture come from the server while the event loop runs, so both
        // are waited for with a longer limit than usual.
        QTRY_COMPARE_WITH_TIMEOUT(banner->currentBannerId(), ServedAdId, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(imagesLoaded(banner), 15000);
        // Exactly one request: the picture was not loaded twice. The count also makes the call to
        // first() on the next line valid.
        QCOMPARE(env->server.requests("/ads/cup.png").size(), 1);
        QVERIFY(env->server.requests("/ads/cup.png").first().secure);
        QVERIFY(!banner->findChild<QWebView*>()->page()->settings()->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(AdTestEnvironment::loggedEvents().contains(QStringLiteral("%1 SHOWN").arg(ServedAdId)));
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, "SummaryMainWindow-banner.png"));

        // Hidden, the home logs its banner as gone and nothing after; shown, the next banner.
        const int before = AdTestEnvironment::loggedEvents().size();
        window->hide();
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before), QStringList{QStringLiteral("901 HIDDEN")});
        // Both ways to a new banner, a reload and a tick of the timer, are tried on the hidden
        // home. The log must stay as it was after hiding.
        home->reloadBanner();
        // Called by name, the slot runs at once in the same thread, without waiting for the timer.
        QMetaObject::invokeMethod(banner, "bannerTimerTick");
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before), QStringList{QStringLiteral("901 HIDDEN")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        QCOMPARE(banner->currentBannerId(), 0);
        // The first HIDDEN was logged on hiding. Showing the home adds a second one as banner 901
        // gives way, followed by the built-in banner, which has the number 0.
        QCOMPARE(AdTestEnvironment::loggedEvents().mid(before),
                 (QStringList{"901 HIDDEN", "901 HIDDEN", "0 SHOWN"}));
    }

    void shouldShowTheBuiltInBannerAndTheNoticesOffline()
    {
        // Empties the stored queue, so that a banner served in the test before cannot be shown
        // offline. This and going offline come before the home opens, as its strip picks a banner
        // while it starts.
        AdTestEnvironment::storeQueue({});
        AdTestEnvironment::goOffline();
        auto window = openHome();
        QVERIFY(window);
        SummaryMainWindow* home = window->content();
        BannerAdWidget* banner = strip(home);
        QCOMPARE(banner->currentBannerId(), 0);
        QLabel* image = banner->findChild<QLabel*>(QStringLiteral("bannerLabel"));
        QVERIFY(image->isVisible());
        // The picture is 780 by 60 in a strip of 800 by 72, which leaves 20 pixels over in width
        // and 12 in height. The point (5, 36) used below is in the left margin, halfway down.
        QCOMPARE(image->pixmap(Qt::ReturnByValue).size(), QSize(780, 60));
        // The strip's own background shows around the banner.
        const QImage shown = banner->grab().toImage();
        const QPixmap theme = ThemeEngine::instance()->pixmap(QStringLiteral("BannerBg"));
        QVERIFY(!theme.isNull());
        const QColor expected =
            theme.scaled(banner->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage().pixelColor(5, 36);
        const QColor corner = shown.pixelColor(5, 36);
        QVERIFY2(qAbs(corner.red() - expected.red()) <= 2 && qAbs(corner.green() - expected.green()) <= 2
                     && qAbs(corner.blue() - expected.blue()) <= 2 && qAbs(corner.alpha() - expected.alpha()) <= 2,
                 qPrintable(corner.name(QColor::HexArgb) + " " + expected.name(QColor::HexArgb)));
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, "SummaryMainWindow-banner-offline.png"));

        // The framework's offline start and its warnings reach the home's notices.
        AdTestEnvironment::goOnline();
        // The home was opened offline, so the framework goes online first; only then is this a
        // real change that gives a notice while the home exists.
        AdTestEnvironment::goOffline();
        emit BannerAdFramework::OfflineMode::instance()->guiWarningMessage(QStringLiteral("Ad server busy"));
        // Shows the notices gathered so far as dialogs. The answerer set in init() answers them,
        // so nothing blocks, and the requests can be read afterwards.
        home->launchWarnings();
        QStringList titles;
        for (const Dialogs::Request& request : Dialogs::requests())
            titles << request.title + ": " + request.text;
        QVERIFY2(titles.contains(QStringLiteral("Warning!: Ad server busy")), qPrintable(titles.join('\n')));
        // Only the beginning of the offline notice is matched, so the rest of its wording may
        // change.
        QVERIFY2(!titles.filter(QRegularExpression("^Offline mode: You are currently using the free")).isEmpty(),
                 qPrintable(titles.join('\n')));
    }
};

QTEST_MAIN(HomeBannerTest)
#include "homebannertest.moc"
