/*
 * Checks how popups are stacked over a screen, shown on a darkened backdrop, and taken down again.
 * Each popup gets a logical window on top of the current one and, while it shows, a backdrop as
 * its parent widget; on closing it is handed back without a parent. The tests close popups through
 * the manager, by taps, by hiding or deleting them and through the window manager, and then check
 * which popup and window are current. The manager is one shared object, so cleanup must empty its
 * stack before the next test.
 */
#include "ButtonPanelWidget.h"
#include "LabelWithBackground.h"
#include "LogicalWindow.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "PopupLook.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QTest>

namespace {

// A screen with a menu bar, a title and a list of tasks, drawn as the program draws its
// screens: the theme's background behind the program's palette and font.
class Screen : public QMainWindow
{
public:
    explicit Screen(QWidget* parent = nullptr) : QMainWindow(parent)
    {
        setObjectName("screen");
        resize(800, 424);
        // It becomes the central widget below, so the main window owns it together with the title
        // and the list laid out in it.
        auto* central = new Backdrop;
        auto* layout = new QVBoxLayout(central);
        title = new LabelWithBackground;
        title->setObjectName("title");
        title->setBackground(ThemeEngine::instance()->pixmap("BannerBg"));
        title->setFont(ThemeFont::font(24));
        title->setMinimumHeight(60);
        title->setIndent(12);
        title->setText("Today");
        layout->addWidget(title);
        auto* list = new QListWidget;
        list->setFont(ThemeFont::font(20));
        list->addItems({"Buy bread", "Call the plumber", "Pay the electricity bill", "Book train tickets"});
        layout->addWidget(list);
        setCentralWidget(central);
        settings = menuBar()->addAction("Settings");
        about = menuBar()->addAction("About");
    }
    LabelWithBackground* title;
    QAction* settings;
    QAction* about;

private:
    // The theme's screen background.
    class Backdrop : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            // The pixmap is stretched to the whole widget, so no edge stays bare at other sizes.
            painter.drawPixmap(rect(), ThemeEngine::instance()->pixmap("DefaultBackground"));
        }
    };
};

// A popup in the look of the program's popups: the task over a row of action columns
// (a themed button above its caption) on the theme's popup panel.
QWidget* makePopup(const QString& text)
{
    // The popup has no parent, so the caller owns it.
    auto* popup = new ButtonPanelWidget;
    popup->setObjectName("popup");
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* label = new QLabel(text);
    label->setObjectName("task");
    PopupLook::styleTitle(label);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    QList<PopupLook::Column> columns;
    for (const auto& action : {std::make_pair("ModifyButton", "Edit"), std::make_pair("ApplyButton", "Mark done")}) {
        auto* column = new QVBoxLayout;
        auto* button = new TextureButton;
        button->setFixedSize(104, 85);
        auto* caption = new QLabel(QLatin1String(action.second));
        caption->setFixedWidth(104);
        column->addWidget(button);
        column->addWidget(caption);
        row->addLayout(column);
        columns.append({button, action.first, caption});
    }
    layout->addLayout(row);
    // This comes after the loop because it takes the buttons and captions of all columns together.
    PopupLook::setUpColumns(popup, columns);
    popup->resize(360, 240);
    return popup;
}

// Averages the brightness of every seventh pixel both ways, from 0 for black to 255 for white. The
// weights add up to 1 and follow the eye, which finds green brightest. An image 14 pixels wide is
// read at x = 0 and 7; an empty one gives 0.
double meanLuminance(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            const QColor c = image.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// This holds only while the popup shows, since a closed popup has no parent and gives null.
QWidget* backdropOf(QWidget* popup)
{
    return popup ? popup->parentWidget() : nullptr;
}

} // namespace

class PopupManagerTest : public QObject
{
    Q_OBJECT

    NativeWindow<Screen>* home = nullptr;
    PopupManager* manager = PopupManager::instance();
    QList<QWidget*> popups;

    // Keeps the popup in the list that cleanup deletes, so a test must not delete one made here.
    QWidget* popup(const QString& text)
    {
        popups << makePopup(text);
        return popups.last();
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
    }

    void init()
    {
        home = new NativeWindow<Screen>(nullptr);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home->contentWidget()));
    }

    void cleanup()
    {
        // The order matters. Closing takes the popups off their backdrops, which belong to the
        // screen; were home deleted first, it would take a showing popup with it and the list
        // would delete that popup a second time.
        while (PopupManager::currentPopupWindow())
            manager->closePopup();
        delete home;
        qDeleteAll(popups);
        popups.clear();
        // Objects marked with deleteLater go now, so that they do not linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!PopupManager::currentPopup());
        QVERIFY(!Window::currentWindow());
    }

    void shouldKeepOneEntryWhenSamePopupIsShownTwice()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy shown(manager, &PopupManager::popupShown);
        manager->showPopup(first);
        manager->showPopup(first);
        // The second call finds the popup already up and must neither announce it again nor stack
        // it twice.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(PopupManager::currentPopup(), first);
        QCOMPARE(PopupManager::currentPopupWindow()->objectName(), QStringLiteral("LogicalWindow/PopupManager"));
        QVERIFY(PopupManager::currentPopupWindow()->isCurrent());
        manager->closePopup();
        QCOMPARE(PopupManager::currentPopup(), nullptr);
        QVERIFY(home->isCurrent());
        QVERIFY(!first->isVisible());
        // The popup comes back without a parent and still exists, so it can be shown again and its
        // owner has to delete it.
        QCOMPARE(first->parentWidget(), nullptr);
    }

    void shouldCloseOnlyTopPopupOnBackdropTapFromEventLoop()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        manager->showPopup(lower);
        manager->showPopup(upper);
        // The windows form a chain from upper to lower to home, so two steps down lead to the
        // screen.
        QCOMPARE(PopupManager::currentPopupWindow()->parentWindow()->parentWindow(), home);
        QTRY_VERIFY(upper->isVisible());
        // The popup is 360 by 240 and centred on a screen of 800 by 424, so it covers x from 220
        // and y from 92 to 331. The point (10, 400) lies outside it, on the backdrop.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(backdropOf(upper), &press);
        QCOMPARE(PopupManager::currentPopup(), upper); // closes from the event loop
        QTRY_COMPARE(PopupManager::currentPopup(), lower);
        // The second tap goes through the native window and so also checks that the backdrop is
        // what lies under that point.
        QTest::mouseClick(home->contentWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 400));
        QTRY_COMPARE(PopupManager::currentPopup(), nullptr);
        QVERIFY(home->isCurrent());
    }

    void shouldReportPopupBelowInsideClosedHandler()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        QList<QWidget*> seen;
        // A handler that asks for the current popup must already get the one below and not the one
        // that is closing.
        connect(manager, &PopupManager::popupClosed, this,
                [&](QWidget*) { seen << PopupManager::currentPopup(); });
        manager->showPopup(lower);
        manager->showPopup(upper);
        manager->closePopup();
        manager->closePopup();
        // The handler writes to a local list and the test object outlives this function, so a
        // connection left in place would write to a dead list when a later popup closes.
        disconnect(manager, &PopupManager::popupClosed, this, nullptr);
        QCOMPARE(seen, (QList<QWidget*>{lower, nullptr}));
    }

    // An action its screen had switched off stays off: the popup gives back only what it took.
    void shouldDisableMenuActionsWhilePopupShows()
    {
        Screen* screen = home->content();
        // One action is off before the popup comes, so turning everything on again at the end
        // would show as a failure.
        screen->about->setEnabled(false);
        manager->showPopup(popup("Buy bread"));
        QVERIFY(!screen->settings->isEnabled());
        manager->closePopup();
        QVERIFY(screen->settings->isEnabled());
        QVERIFY(!screen->about->isEnabled());
        screen->about->setEnabled(true);
    }

    void shouldSendFullyShownOnceAfterFirstPaintAndNoPageFullyShown()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy fullyShown(manager, &PopupManager::popupFullyShown);
        QSignalSpy pageFullyShown(home, &Window::fullyShown);
        // The page may still owe its own signal. The short wait lets it arrive and the clear
        // forgets it, so the zero at the end speaks of the popup's time alone.
        QTest::qWait(20);
        pageFullyShown.clear();
        manager->showPopup(first);
        QTRY_COMPARE(fullyShown.count(), 1);
        QCOMPARE(fullyShown.first().first().value<QWidget*>(), first);
        // Later paints of the popup or of the page must not send the signal again.
        first->repaint();
        home->contentWidget()->repaint();
        QTest::qWait(20);
        QCOMPARE(fullyShown.count(), 1);
        QCOMPARE(pageFullyShown.count(), 0);
    }

    void shouldDrawBackdropAtMostHalfAsBright()
    {
        // The picture is taken before the popup is shown, to have the undimmed screen to compare
        // with.
        const QImage before = home->contentWidget()->grab().toImage();
        QWidget* first = popup("Buy bread");
        manager->showPopup(first);
        QWidget* backdrop = backdropOf(first);
        QVERIFY(backdrop);
        QCOMPARE(backdrop->geometry(), home->contentWidget()->rect());
        QCOMPARE(first->geometry().center(), backdrop->rect().center());
        // The backdrop fades in, and measuring before it has reached full opacity would find the
        // screen too bright.
        QTRY_COMPARE(backdrop->property("opacity").toDouble(), 1.0);
        // Sampled above the popup.
        const QRect strip(0, 0, before.width(), first->geometry().top());
        const double screen = meanLuminance(before.copy(strip));
        const double shaded = meanLuminance(backdrop->grab(strip).toImage());
        // On a black screen both means would be 0 and the comparison below would pass without
        // showing anything.
        QVERIFY(screen > 20); // the theme's background is dark, not black
        // The factor leaves a little room above one half: a screen of mean 40 may come out at 22
        // at most.
        QVERIFY2(shaded <= 0.55 * screen, qPrintable(QString("%1 vs %2").arg(shaded).arg(screen)));
    }

    void shouldKeepAPopupLargerThanTheScreenWithinIt_data()
    {
        QTest::addColumn<QSize>("built");
        QTest::addColumn<QSize>("shown");
        // Each side is cut to the screen by itself: 822 becomes 800 and 480 becomes 424. The last
        // row fits and must keep its size.
        QTest::newRow("wider and taller") << QSize(822, 480) << QSize(800, 424);
        QTest::newRow("taller") << QSize(800, 480) << QSize(800, 424);
        QTest::newRow("smaller") << QSize(360, 220) << QSize(360, 220);
    }

    void shouldKeepAPopupLargerThanTheScreenWithinIt()
    {
        QFETCH(QSize, built);
        QFETCH(QSize, shown);
        QWidget* first = popup("Buy bread");
        // A widget does not shrink below its minimum size, so a minimum set on the popup could
        // keep it from fitting.
        first->setMinimumSize(0, 0);
        first->resize(built);
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        QCOMPARE(first->size(), shown);
        QVERIFY(backdropOf(first)->rect().contains(first->geometry()));
    }

    void shouldCloseWhenPopupHidesItself()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        first->hide();
        // The count is read straight after hide(), with no event loop between, so the manager has
        // to react within the call.
        QCOMPARE(closed.count(), 1);
        QVERIFY(home->isCurrent());
        QCOMPARE(first->parentWidget(), nullptr);
    }

    void shouldCloseUpperPopupsWhenLowerOneHidesItself()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        manager->showPopup(lower);
        manager->showPopup(upper);
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        // A popup cannot stay up when the one beneath it goes, so the upper one is closed first
        // and the signals come in that order.
        lower->close();
        QCOMPARE(closed.count(), 2);
        QCOMPARE(closed.at(0).first().value<QWidget*>(), upper);
        QCOMPARE(closed.at(1).first().value<QWidget*>(), lower);
        QVERIFY(home->isCurrent());
        QVERIFY(!PopupManager::currentPopup());
    }

    void shouldLeaveStackCleanlyWhenPopupIsDeletedWhileShown()
    {
        QWidget* first = popup("Buy bread");
        // Made without the popup() helper because this test deletes it itself; in the list,
        // cleanup would delete it again.
        QWidget* doomed = makePopup("Options");
        manager->showPopup(first);
        manager->showPopup(doomed);
        QPointer<Window> window = PopupManager::currentPopupWindow();
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        delete doomed;
        QCOMPARE(closed.count(), 1);
        // The logical window of the deleted popup must go at once too, or the stack would keep an
        // entry without a popup.
        QVERIFY(window.isNull());
        QCOMPARE(PopupManager::currentPopup(), first);
        QVERIFY(PopupManager::currentPopupWindow()->isCurrent());
    }

    void shouldTakeTheKeyboardWhileItIsUp()
    {
        auto* field = new QLineEdit(home->contentWidget());
        field->setText(QStringLiteral("10:00"));
        field->show();
        home->contentWidget()->activateWindow();
        // A widget gets the keyboard focus only in an active window, so setFocus has to wait for
        // this.
        QVERIFY(QTest::qWaitForWindowActive(home->contentWidget()));
        field->setFocus();
        QWidget* first = popup("Buy bread");
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        QTRY_VERIFY(first->hasFocus());
        // The keys go to whatever has the focus. Had the field kept it, the space would be added
        // and the backspace would take it away again; the focus check above is what rules that
        // out.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("10:00"));
        manager->closePopup();
    }

    void shouldCloseOnlyTheLogicalWindowOnWindowManagerClose()
    {
        manager->showPopup(popup("Buy bread"));
        // The popup shares the screen's native window, so this close request has to end the popup
        // and leave the screen open.
        home->contentWidget()->windowHandle()->close();
        QTRY_VERIFY(!PopupManager::currentPopup());
        QVERIFY(home->isCurrent());
        QVERIFY(home->contentWidget()->isVisible());
    }

    void shouldReturnFromExecPopupWhenAPopupCloses()
    {
        QWidget* first = popup("Buy bread");
        // execPopup does not return until the popup closes, so the closing has to be arranged
        // beforehand and fires from the event loop 150 ms later.
        QTimer::singleShot(150, manager, &PopupManager::closePopup);
        manager->execPopup(first);
        QVERIFY(!PopupManager::currentPopup());
    }

    void shouldSaveScreenshotsOfStackedScreensAndPopup()
    {
        home->content()->title->setText("Tavix — Today");
        Screenshots::fitUnderFrame(home->contentWidget());
        VERIFY_SCREEN(home->contentWidget());
        QVERIFY(Screenshots::save(home->contentWidget(), "windows-1-home.png", "screen"));
        // The second screen stands on home and is not deleted here; it is left to the deletion of
        // home in cleanup.
        auto* list = new NativeWindow<Screen>(new Screen, home);
        list->content()->title->setText("Shopping list");
        Screenshots::fitUnderFrame(list->contentWidget());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list->contentWidget()));
        QWidget* first = popup("Buy bread — due today 18:00");
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        // A picture taken during the fade would differ from run to run.
        QTRY_COMPARE(backdropOf(first)->property("opacity").toDouble(), 1.0);
        // The screen under the backdrop is dimmed on purpose: the popup's words must read.
        VERIFY_SCREEN(first);
        QVERIFY(Screenshots::save(list->contentWidget(), "windows-2-list-with-popup.png", "screen"));
        QWidget* second = popup("Options");
        manager->showPopup(second);
        QTRY_VERIFY(second->isVisible());
        QTRY_COMPARE(backdropOf(second)->property("opacity").toDouble(), 1.0);
        VERIFY_SCREEN(second);
        // The popups are children within this screen's window, so one picture of it holds the
        // whole stack.
        QVERIFY(Screenshots::save(list->contentWidget(), "windows-3-two-popups.png", "screen"));
    }
};

QTEST_MAIN(PopupManagerTest)
#include "popupmanagertest.moc"
