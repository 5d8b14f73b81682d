// The about page: its title and text, how it is drawn, and a press that closes it.
#include "AboutWidget.h"
#include "Contrast.h"
#include "NativeWindow.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "SettingsFixture.h"
#include "ThemeEngine.h"

#include <QSignalSpy>

using namespace SettingsFixture;

namespace {

const QString Text = QStringLiteral("Tavix todo Manager 1.0.1 for mobile devices");

} // namespace

class AboutWidgetTest : public QObject
{
    Q_OBJECT

    Window* home = nullptr;
    AboutWidget* page = nullptr;

    // Counts the pixels of the text's box that are (nearly) white.
    static int whitePixels(const QImage& shot, const QRect& box)
    {
        int white = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            for (int y = box.top(); y <= box.bottom(); ++y)
                white += shot.pixelColor(x, y).lightness() > 245 ? 1 : 0;
        }
        return white;
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        // The default theme and one that has no images at all.
        QSettings store(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
        store.setValue(QStringLiteral("ThemeNames"), QStringList({"Default", "Bare"}));
        store.setValue(QStringLiteral("ThemePrefixes"), QStringList({"Theme", "Bare"}));
        store.setValue(QStringLiteral("ThemeSecThemes"), QStringList({"", ""}));
        store.setValue(QStringLiteral("ThemeCurrentTheme"), QStringLiteral("Default"));
        store.sync();
        ThemeEngine::instance();
    }

    void init()
    {
        home = new NativeWindow<QWidget>(nullptr);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home->contentWidget()));
        Screenshots::fitUnderFrame(home->contentWidget()->window());
        // As the home opens it: as large as the home.
        page = new AboutWidget;
        page->resize(home->contentWidget()->size());
        new NativeWindow<AboutWidget>(page, home);
    }

    void cleanup()
    {
        delete home;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeEngine::instance()->setCurrentTheme(QStringLiteral("Default"));
    }

    void shouldNameTheProgramAndItsVersion()
    {
        QCOMPARE(page->windowTitle(), QStringLiteral("About Tavix..."));
        QCOMPARE(page->text(), Text);
    }

    void shouldCloseOnAPressAndShowAgain()
    {
        Window* window = Window::fromWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QSignalSpy hiding(page, &AboutWidget::hiding);
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 30));
        QCOMPARE(hiding.count(), 1);
        QVERIFY(!page->isVisible());
        QVERIFY(home->isCurrent());
        window->show();
        QVERIFY(page->isVisible());
    }

    // The page as high as the window under the frame: the picture reaches its bottom, and
    // a theme picked after the page was made shows at once.
    void shouldCoverThePageWithTheCurrentThemesPicture()
    {
        ThemeEngine::instance()->setCurrentTheme(QStringLiteral("Bare"));
        AboutWidget about;
        about.resize(800, 449);
        QCOMPARE(about.grab().toImage().pixelColor(400, 440), QApplication::palette().color(QPalette::Window));
        ThemeEngine::instance()->setCurrentTheme(QStringLiteral("Default"));
        const QImage shot = about.grab().toImage();
        for (int y : {430, 448})
            QVERIFY(shot.pixelColor(400, y) != QApplication::palette().color(QPalette::Window));
        QVERIFY2(Contrast::ofText(shot, about.textRect()) >= 4.5, "the words stand out from the picture");
    }

    // The page in its window as the home opens it, under the frame.
    void shouldShowThePageAsTheHomeOpensIt()
    {
        Window::fromWidget(page)->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        Screenshots::fitUnderFrame(page->window());
        QCOMPARE(page->size(), QSize(Screenshots::ScreenWidth, Screenshots::WindowHeight));
        VERIFY_SCREEN(page->window());
        const QImage shot = page->grab().toImage();
        QVERIFY2(Contrast::ofText(shot, page->textRect()) >= 4.5, "the words stand out from the picture");
        QVERIFY(Screenshots::save(page, shot, QStringLiteral("About.png"), QStringLiteral("AboutWidget")));
    }

    void shouldWriteTheTextWhiteOverItsShadow_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("picture");
        QTest::newRow("with the splash picture") << "Default" << true;
        QTest::newRow("without it") << "Bare" << false;
    }

    void shouldWriteTheTextWhiteOverItsShadow()
    {
        QFETCH(QString, theme);
        QFETCH(bool, picture);
        ThemeEngine::instance()->setCurrentTheme(theme);
        AboutWidget about;
        about.resize(800, 424);
        about.setAutoFillBackground(true);
        QPalette palette = about.palette();
        palette.setColor(QPalette::Window, QColor(90, 90, 90));
        about.setPalette(palette);
        const QImage shot = about.grab().toImage();

        const QFontMetrics metrics(about.font());
        const QRect text(about.textRect().topLeft(), QSize(qMin(metrics.horizontalAdvance(Text), about.textRect().width()), metrics.height()));
        QVERIFY(whitePixels(shot, text) > 30);
        // Away from the text: the picture, or nothing but the ground.
        QCOMPARE(shot.pixelColor(600, 400) != QColor(90, 90, 90), picture);
        if (picture)
            return;
        // The shadow, darker than the plain ground, where the text itself leaves it.
        int shadow = 0;
        for (int x = text.left(); x <= text.right() + 1; ++x) {
            for (int y = text.top(); y <= text.bottom() + 2; ++y)
                shadow += shot.pixelColor(x, y).lightness() < 70 ? 1 : 0;
        }
        QVERIFY(shadow > 10);
    }
};

QTEST_MAIN(AboutWidgetTest)
#include "aboutwidgettest.moc"
