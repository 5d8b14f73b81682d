/*
 * Checks what happens at start-up inside a real QApplication: event logging chosen by arguments,
 * font and palette, the pixmap cache, emoji drawing, input blocking and the splash. The tests
 * share that one application, so whatever prepareApplication() sets in one stays set for those
 * after it. Each test that needs the prepared state calls it again, and so also works when run
 * alone. Event logging and input blocks outlive a test as well, which is why cleanup() takes both
 * back.
 */
#include "Contrast.h"
#include "EventWatcher.h"
#include "LogCapture.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "PopupManager.h"
#include "Startup.h"
#include "ThemeFont.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScroller>
#include <QScrollArea>
#include <QSplashScreen>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        EventWatcher::stopLogging();
        // Blocks add up and each call ends just one, so a test that failed between blocking and
        // answering can leave two behind.
        while (EventWatcher::isBlocking())
            EventWatcher::unblockInputEvents();
    }

    void shouldLogTheEventsTheOptionsAskFor_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("logsInput");
        QTest::addColumn<bool>("logsOther");

        QTest::newRow("no option") << QStringList{"Tavix"} << false << false;
        QTest::newRow("every event") << QStringList{"Tavix", "-logevents"} << true << true;
        QTest::newRow("input events") << QStringList{"Tavix", "-loginputevents"} << true << false;
        // The wider option wins even when it comes second: events other than input are logged too.
        QTest::newRow("both: every event") << QStringList{"Tavix", "-loginputevents", "-logevents"} << true << true;
        // This row and the next pin the match to the exact case and the whole argument.
        QTest::newRow("other letter case") << QStringList{"Tavix", "-LogEvents"} << false << false;
        QTest::newRow("only part of an argument") << QStringList{"Tavix", "-logevents2"} << false << false;
    }

    void shouldLogTheEventsTheOptionsAskFor()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, logsInput);
        QFETCH(bool, logsOther);

        // The result is true as soon as either option is given, so it matches the input column;
        // for -loginputevents alone the other column is false.
        QCOMPARE(Startup::startEventLogging(arguments), logsInput);
        LogCapture log;
        QObject receiver;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent() delivers before it returns, so the log can be compared below without running
        // an event loop.
        QCoreApplication::sendEvent(&receiver, &press);
        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &other);

        QCOMPARE(log.contains(QStringLiteral("KeyPress")), logsInput);
        QCOMPARE(log.contains(QStringLiteral("QEvent(User")), logsOther);
    }

    void shouldPrepareTheApplicationAsTheProgramDoes()
    {
        Startup::prepareApplication();
        Startup::prepareApplication(); // a second call changes nothing

        // Scrollers made from now on start from the start-up preset.
        QScrollArea area;
        QScroller* scroller = QScroller::scroller(area.viewport());
        // Qt takes this delay in seconds: 0.05 is 50 ms.
        QCOMPARE(scroller->scrollerProperties().scrollMetric(QScrollerProperties::MousePressEventDelay).toReal(), 0.05);
        QCOMPARE(scroller->scrollerProperties().scrollMetric(QScrollerProperties::DecelerationFactor).toReal(), 0.125);

        // The theme's installed font for every word, light words on dark ground for every
        // role a widget takes its colours from, and muted but readable ones when disabled.
        QCOMPARE(QFontInfo(QApplication::font()).family(), ThemeFont::family());
        // QFontInfo tells the family really in use, where QFont would only repeat the one asked
        // for; a font that failed to load shows up here.
        QCOMPARE(QFontInfo(ThemeFont::font(20)).family(), ThemeFont::family());
        const QPalette palette = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            QCOMPARE(palette.color(QPalette::Active, role), Startup::windowTextColor());
            // 4.5 is the WCAG AA minimum for text of normal size. Both grounds are checked because
            // widgets draw text on Window as well as on Base.
            QVERIFY(Contrast::ratio(palette.color(QPalette::Active, role), palette.color(QPalette::Window)) >= 4.5);
            QVERIFY(Contrast::ratio(palette.color(QPalette::Active, role), palette.color(QPalette::Base)) >= 4.5);
            QVERIFY(Contrast::ratio(palette.color(QPalette::Disabled, role), palette.color(QPalette::Base)) >= 4.5);
        }
        QVERIFY(Contrast::ratio(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)) >= 4.5);
        QVERIFY(!qApp->styleSheet().isEmpty());
        // A path beginning with ":/" is read from the resources built into the binary, so this
        // fails if they were not linked in or registered.
        QVERIFY(QFile::exists(QStringLiteral(":/guide/screens/main-lite.qml")));
    }

    // Qt trims its pixmap cache in steps of ten seconds for minutes after the last paint;
    // the prepared application empties it once nothing has painted for a while.
    void shouldEmptyThePixmapCacheOnceNothingPaints()
    {
        Startup::prepareApplication();
        QPixmap cached(64, 64);
        cached.fill(Qt::darkCyan);
        // Older pixmaps before the probe: Qt's own trim takes the oldest first, a quarter
        // of the cache a step, and does not come to the probe within the wait below.
        for (int i = 0; i < 16; ++i)
            QVERIFY(QPixmapCache::insert(QStringLiteral("tavix-rest-filler-%1").arg(i), cached));
        // Put in last, the probe is the newest of 17 entries. Three steps of a quarter each leave
        // about 13, 10 and 7 of them, the probe included, so its loss within 25 seconds is not the
        // work of Qt's own trim.
        QVERIFY(QPixmapCache::insert(QStringLiteral("tavix-rest-probe"), cached));
        QWidget page;
        page.resize(120, 80);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // repaint() paints at once instead of queueing, so there is a definite last paint from
        // which the quiet time runs.
        page.repaint();
        // The probe must have survived the painting, or the wait below would succeed at once and
        // show nothing.
        QVERIFY(QPixmapCache::find(QStringLiteral("tavix-rest-probe"), &cached));

        QTRY_VERIFY_WITH_TIMEOUT(!QPixmapCache::find(QStringLiteral("tavix-rest-probe"), &cached), 25000);
    }

    void shouldDrawEmojiInColourBehindTheThemeFont()
    {
        Startup::prepareApplication();
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(ThemeFont::font(24));
        painter.setPen(Qt::black);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromUtf8("\xE2\x8F\xB0 \xF0\x9F\x93\x85")); // an alarm clock, a calendar
        painter.end();

        // Black, white and the greys between them have saturation 0, so plain outlines in the
        // pen's colour would hardly count. A pixel counts above 80 of 255, and more than 100 of
        // the picture's 7200 pixels must.
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                coloured += QColor(picture.pixel(x, y)).hsvSaturation() > 80 ? 1 : 0;
        }
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    void shouldUnblockInputOnceTheNewPageHasPaintedOrGone_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("window painted") << 0;
        QTest::newRow("popup painted") << 1;
        // A page that goes again before it ever painted: its wait ends with it.
        QTest::newRow("window hidden unpainted") << 2;
        QTest::newRow("popup closed unpainted") << 3;
    }

    void shouldUnblockInputOnceTheNewPageHasPaintedOrGone()
    {
        QFETCH(int, answer);
        // Prepared twice on purpose: if the second call connected the signals again, one answer
        // would end both blocks and the first isBlocking() check below would fail.
        Startup::prepareApplication();
        Startup::prepareApplication();
        auto emitAnswer = [answer] {
            switch (answer) {
            // The signals are emitted by hand with a null window or popup, so the unblocking must
            // not depend on which page answered.
            case 0: emit Window::Notifier::instance()->fullyShown(nullptr); break;
            case 1: emit PopupManager::instance()->popupFullyShown(nullptr); break;
            case 2: emit Window::Notifier::instance()->hidden(nullptr); break;
            default: emit PopupManager::instance()->popupClosed(nullptr); break;
            }
        };

        // Two requests are open; one answer ends one of them, not both.
        EventWatcher::blockInputEvents();
        EventWatcher::blockInputEvents();
        // The open blocks go from two to one here, and to none with the second answer.
        emitAnswer();
        QVERIFY(EventWatcher::isBlocking());
        emitAnswer();
        QVERIFY(!EventWatcher::isBlocking());
    }

    void shouldStretchTheSplashOverTheWholeScreen()
    {
        Startup::prepareApplication();
        const QSize screen = Startup::primaryScreenSize();
        const QPixmap picture = Startup::splashPixmap(screen);
        QCOMPARE(picture.size(), screen);

        // Under X11 the bypass hint keeps a window manager from placing or resizing the splash, so
        // its size is the program's own doing.
        QSplashScreen splash(picture, Qt::SplashScreen | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        splash.setContentsMargins(0, 0, 0, 0);
        splash.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // grab() renders the widget as it is now, so a splash that did not fill the screen would
        // give a picture of another size.
        const QPixmap shown = splash.grab();
        QCOMPARE(shown.size(), screen);
        splash.close();

        // The splash as the phone's screen shows it.
        const QSize phone(Screenshots::ScreenWidth, Screenshots::ScreenHeight);
        // Shown with show() rather than full screen, a splash takes its size from its pixmap; that
        // gives the phone's size on a screen of any larger size.
        QSplashScreen onPhone(Startup::splashPixmap(phone), Qt::SplashScreen | Qt::FramelessWindowHint);
        onPhone.setContentsMargins(0, 0, 0, 0);
        onPhone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&onPhone));
        QCOMPARE(onPhone.size(), phone);
        VERIFY_SCREEN(&onPhone);
        QVERIFY(Screenshots::save(&onPhone, "SplashScreen.png"));
    }
};

QTEST_MAIN(StartupTest)
#include "startuptest.moc"
