/*
 * Drives the frame that puts one title bar above the program's windows and keeps them within an
 * 800 by 480 phone area at the top left of the screen. For each test, init() installs a frame and
 * shows a home screen. The tests open further windows over it, tap areas of the bar or send keys,
 * and read back titles, geometry, menus and the closes each screen recorded. cleanup() removes the
 * home before the frame, so no state passes from one test to the next.
 */
#include "FrameBar.h"
#include "ProgressIndicator.h"
#include "WindowFrame.h"
#include "WindowStacking.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using Tavix::Platform::FrameBar;
using Tavix::Platform::WindowFrame;

namespace {

// A picker that fits itself to its rows as it shows.
class FittingDialog : public QDialog
{
public:
    using QDialog::QDialog;
    // Has to be set before show(), which applies it.
    QSize fitted;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The size changes only while the dialog is being shown, so a position worked out from its
        // earlier size no longer fits and the frame has to place it again.
        resize(fitted);
        QDialog::showEvent(event);
    }
};

// A screen that records how it was asked to close and may refuse.
class Screen : public QWidget
{
public:
    explicit Screen(const QString& title, QWidget* parent = nullptr) : QWidget(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        // A plain widget with a parent would be drawn inside that parent. Stacking makes it a
        // window of its own above it; the home has no parent and needs none of this.
        if (parent)
            Tavix::Platform::setStackedWindow(this);
    }

    QLineEdit* field;
    bool refuse = false;
    int closes = 0;
    // Origin of the last close: true for an event from outside the program, such as the window
    // manager's, false for a plain QWidget::close().
    bool spontaneous = false;

protected:
    // A close event arrives accepted, so only a refusal needs a call. Refused closes are counted
    // too.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        spontaneous = event->spontaneous();
        if (refuse)
            event->ignore();
    }
};

} // namespace

class WindowFrameTest : public QObject
{
    Q_OBJECT

private:
    // Deleted by hand in cleanup(); init() sets it anew before each test.
    WindowFrame* frame = nullptr;
    QScopedPointer<Screen> home;

    // The area is in the bar's own coordinates, as backArea() and titleArea() give it.
    void tap(const QRect& area) { QTest::mouseClick(frame->bar(), Qt::LeftButton, {}, area.center()); }

private slots:
    // Runs before every test function and every data row. The frame is installed before the home
    // is shown, so it is there for the home's first appearance.
    void init()
    {
        frame = WindowFrame::install();
        home.reset(new Screen(QStringLiteral("Tavix")));
        WindowFrame::setHomeWindow(home.data());
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.data()));
    }

    void cleanup()
    {
        // The screens of a test are local children of the home and are destroyed when the test
        // returns, so the home no longer owns them here and nothing is deleted twice.
        home.reset();
        delete frame;
    }

    void shouldShowTheTopWindowsTitleAndItsChanges()
    {
        QCOMPARE(frame->topWindow(), home.data());
        QVERIFY(frame->bar()->isVisible());
        QCOMPARE(frame->bar()->title(), QStringLiteral("Tavix"));

        Screen calendar(QStringLiteral("2026 December"), home.data());
        calendar.show();
        QCOMPARE(frame->topWindow(), &calendar);
        QCOMPARE(frame->bar()->title(), QStringLiteral("2026 December"));
        calendar.setWindowTitle(QStringLiteral("2027 January"));
        QCOMPARE(frame->bar()->title(), QStringLiteral("2027 January"));

        // Hiding the top window hands the bar back to the one below; with the home hidden as well
        // no window is left, and the bar goes too.
        calendar.hide();
        QCOMPARE(frame->bar()->title(), QStringLiteral("Tavix"));
        home->hide();
        QVERIFY(!frame->bar()->isVisible());
    }

    // A window's busy sign stands in the bar, not over the window's own content, where it
    // hid the first row's button; painted at once, since the work that asks for it may
    // hold the event loop.
    void shouldShowTheTopWindowsBusySignInTheBar()
    {
        Screen list(QStringLiteral("Tasks"), home.data());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Taken before the sign is switched on, as the picture to compare with.
        const QImage idle = frame->bar()->grab().toImage();
        Tavix::Platform::setProgressIndicator(&list, true);
        QVERIFY(frame->bar()->isBusy());
        QVERIFY(!list.findChild<QWidget*>(QStringLiteral("progressIndicator")));
        const QRect sign = frame->bar()->busyArea();
        QVERIFY(frame->bar()->rect().contains(sign));
        QVERIFY(!frame->bar()->titleArea().isEmpty());
        const QImage busy = frame->bar()->grab().toImage();
        // Only the sign's rectangle is compared, so a change elsewhere in the bar cannot pass for
        // a painted sign.
        QVERIFY(busy.copy(sign) != idle.copy(sign));

        // A clean-up's choice stays open over the list while it works: the sign stays.
        Screen choice(QStringLiteral("Select cleanup type"), &list);
        choice.show();
        QCOMPARE(frame->bar()->title(), QStringLiteral("Select cleanup type"));
        // The choice never asked for a sign itself; the bar takes it from the visible list
        // underneath.
        QVERIFY(frame->bar()->isBusy());
        choice.hide();
        QVERIFY(frame->bar()->isBusy());
        // Nor does a hidden window keep it.
        list.hide();
        QVERIFY(!frame->bar()->isBusy());
        list.show();
        // The request stays with the list while it is hidden, so showing it again brings the sign
        // back without another call.
        QVERIFY(frame->bar()->isBusy());

        Tavix::Platform::setProgressIndicator(&list, false);
        QVERIFY(!frame->bar()->isBusy());
        QVERIFY(frame->bar()->busyArea().isEmpty());
    }

    void shouldPlaceWindowsUndecoratedBelowTheBar()
    {
        Screen list(QStringLiteral("Today"), home.data());
        list.resize(400, 200);
        list.show();
        const QRect area = WindowFrame::contentArea(list.screen());
        // The requested 400 by 200 gives way: an ordinary window fills the whole area below the
        // bar.
        QCOMPARE(list.geometry(), area);
        QVERIFY(list.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(frame->bar()->geometry(), QRect(area.left(), area.top() - FrameBar::Height, area.width(), FrameBar::Height));
        // The bar starts at the screen's top edge, and the content follows directly below it.
        QCOMPARE(area.top() - FrameBar::Height, list.screen()->geometry().top());
    }

    void shouldKeepToThePhonesScreenAtTheTopLeftOfAnyScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("phone");
        QTest::addRow("the phone's own") << QRect(0, 0, 800, 480) << QRect(0, 0, 800, 480);
        QTest::addRow("full HD desktop") << QRect(0, 0, 1920, 1080) << QRect(0, 0, 800, 480);
        QTest::addRow("only taller") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 480);
        // The area keeps the corner of its screen, here x = 1920, instead of starting at 0,0.
        QTest::addRow("second screen to the right") << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 800, 480);
        QTest::addRow("smaller than the phone") << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
        // Width and height are limited separately: 480 is under 800 and stays, while 800 is cut to
        // 480.
        QTest::addRow("narrower, taller") << QRect(0, 0, 480, 800) << QRect(0, 0, 480, 480);
    }

    void shouldKeepToThePhonesScreenAtTheTopLeftOfAnyScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, phone);
        QCOMPARE(WindowFrame::phoneArea(screen), phone);
    }

    void shouldKeepTheBarAndItsWindowsAtThePhonesSizeOnALargerScreen()
    {
        // The test's screen is larger than the phone's: the windows do not fill it.
        const QRect screen = home->screen()->geometry();
        // On a screen of the phone's size the checks below could not tell a limited window from
        // one that fills the screen, so the test fails here instead of proving nothing.
        QVERIFY2(screen.width() >= 800 && screen.height() > 480, "the screen is no larger than the phone's");
        const QPoint corner = screen.topLeft();
        // The bar takes the top 56 of 480 pixels, which leaves 424 for the window.
        QCOMPARE(home->geometry(), QRect(corner + QPoint(0, 56), QSize(800, 424)));
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        QCOMPARE(list.geometry(), QRect(corner + QPoint(0, 56), QSize(800, 424)));
        QCOMPARE(frame->bar()->geometry(), QRect(corner, QSize(800, 56)));
        FittingDialog picker(home.data());
        picker.fitted = QSize(800, 600);
        picker.show();
        // The dialog asked for 600 pixels in height and is cut to the 424 available.
        QCOMPARE(picker.geometry(), QRect(corner + QPoint(0, 56), QSize(800, 424)));
    }

    void shouldKeepADialogThatFitsItselfAsItShowsOnTheScreen_data()
    {
        QTest::addColumn<QSize>("fitted");
        QTest::addRow("one row, screen wide") << QSize(800, 90);
        QTest::addRow("many rows, screen wide") << QSize(800, 400);
        QTest::addRow("narrow") << QSize(300, 200);
        QTest::addRow("larger than the screen") << QSize(900, 600);
    }

    void shouldKeepADialogThatFitsItselfAsItShowsOnTheScreen()
    {
        QFETCH(QSize, fitted);
        FittingDialog picker(home.data());
        picker.fitted = fitted;
        picker.show();
        const QRect area = WindowFrame::contentArea(picker.screen());
        // Each dimension is cut on its own: 900 by 600 becomes 800 by 424 on a phone-sized area.
        const QSize size = fitted.boundedTo(area.size());
        // Centred across and resting on the lower edge. The + 1 is needed because QRect::bottom()
        // is the last row inside. With the area at 0,56 and 800 by 424, a dialog of 300 by 200
        // lands at x = 250, y = 280.
        QCOMPARE(picker.geometry(), QRect(QPoint(area.left() + (area.width() - size.width()) / 2, area.bottom() + 1 - size.height()), size));
    }

    void shouldShowTheBackArrowOnEveryWindowButTheHome()
    {
        QVERIFY(!frame->bar()->isBackVisible());
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        QVERIFY(frame->bar()->isBackVisible());
    }

    void shouldCloseTheTopWindowAsTheWindowManagerDoes()
    {
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        tap(frame->bar()->backArea());
        QCOMPARE(list.closes, 1);
        // The arrow must look to the window like a close from outside, since a window may treat
        // that differently from its own close().
        QVERIFY(list.spontaneous);
        QVERIFY(!list.isVisible());
        QCOMPARE(frame->topWindow(), home.data());
    }

    // The window manager's close on the bar: the bar stays, and the window it stands for
    // closes as by the arrow; over the home nothing closes.
    void shouldKeepTheBarWhenTheWindowManagerClosesIt_data()
    {
        QTest::addColumn<bool>("overHome");
        QTest::newRow("over a list") << false;
        QTest::newRow("over the home") << true;
    }

    void shouldKeepTheBarWhenTheWindowManagerClosesIt()
    {
        QFETCH(bool, overHome);
        Screen list(QStringLiteral("Today"), home.data());
        if (!overHome)
            list.show();
        // windowHandle() is used next and exists only once the bar has a native window.
        QVERIFY(QTest::qWaitForWindowExposed(frame->bar()));
        frame->bar()->windowHandle()->close();
        QVERIFY(frame->bar()->isVisible());
        QCOMPARE(frame->bar()->title(), QStringLiteral("Tavix"));
        // Over the home the list was never shown, so it must record no close; the other checks
        // hold for both rows alike.
        QCOMPARE(list.closes, overHome ? 0 : 1);
        QVERIFY(!list.isVisible());
        QCOMPARE(home->closes, 0);
        QCOMPARE(frame->topWindow(), home.data());
    }

    void shouldLeaveAWindowThatRefusesToClose()
    {
        Screen editor(QStringLiteral("Editor"), home.data());
        editor.refuse = true;
        editor.show();
        frame->back();
        // The window was asked once and declined. It must stay visible and remain the top window,
        // so that the bar goes on standing for it.
        QCOMPARE(editor.closes, 1);
        QVERIFY(editor.isVisible());
        QCOMPARE(frame->topWindow(), &editor);
    }

    void shouldNeverCloseTheHome()
    {
        // Called directly because the bar shows no arrow over the home; Escape is the other way to
        // the same request.
        frame->back();
        QTest::keyClick(home->field, Qt::Key_Escape);
        QCOMPARE(home->closes, 0);
        QVERIFY(home->isVisible());
    }

    void shouldTakeEscapeAsTheBackArrow()
    {
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        QTest::keyClick(list.field, Qt::Key_Escape);
        QCOMPARE(list.closes, 1);
        QVERIFY(!list.isVisible());
    }

    void shouldOpenTheWindowsMenuFromATapOnTheTitle()
    {
        QMainWindow list;
        list.setWindowTitle(QStringLiteral("Today"));
        // The Qt::Window flag keeps the list a window of its own; without it, setParent() would
        // embed it in the home.
        list.setParent(home.data(), Qt::Window);
        QMenu* file = list.menuBar()->addMenu(QStringLiteral("File"));
        QAction* sort = file->addAction(QStringLiteral("Sort"));
        file->addSeparator();
        QAction* hidden = file->addAction(QStringLiteral("Hidden"));
        hidden->setVisible(false);
        QAction* next = list.menuBar()->addAction(QStringLiteral("Next page"));
        list.show();

        // The window's own menu bar is hidden because the title in the frame's bar opens its
        // entries instead.
        QVERIFY(!list.menuBar()->isVisible());
        QVERIFY(frame->bar()->hasMenu());
        tap(frame->bar()->titleArea());
        QMenu* menu = frame->openMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // The menu is flat: "Sort" moves up out of "File", and the separator and the invisible
        // entry are dropped. The list holds the window's own actions, not copies, so choosing an
        // entry triggers them directly.
        QCOMPARE(menu->actions(), (QList<QAction*>{sort, next}));
        QVERIFY(menu->geometry().top() >= frame->bar()->mapToGlobal(QPoint(0, FrameBar::Height)).y());

        QSignalSpy sorted(sort, &QAction::triggered);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sort).center());
        QCOMPARE(sorted.count(), 1);
        // openMenu() is null again once the menu has gone, which may take a turn of the event
        // loop.
        QTRY_VERIFY(!frame->openMenu());
    }

    // A list's menu of many entries, opened under the bar, ends on the phone's screen, each
    // entry still high enough for a finger.
    void shouldKeepALongWindowMenuOnThePhonesScreen()
    {
        QMainWindow list;
        list.setWindowTitle(QStringLiteral("Today"));
        list.setParent(home.data(), Qt::Window);
        // Nine entries of at least 44 pixels need 396, which fits in the 424 below the bar but
        // leaves only 28 for borders and spacing.
        const QStringList entries{"Sort by date", "Sort by priority", "Show done", "Next page", "Previous page",
                                  "Delete done tasks", "Settings", "Exit", "Help"};
        for (const QString& entry : entries)
            list.menuBar()->addAction(entry);
        list.show();
        tap(frame->bar()->titleArea());
        QMenu* menu = frame->openMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // No entry may be left out to make the menu fit.
        QCOMPARE(menu->actions().size(), entries.size());
        const QRect phone = WindowFrame::phoneArea(menu->screen());
        QVERIFY2(menu->geometry().bottom() <= phone.bottom(), qPrintable(QString::number(menu->geometry().bottom())));
        for (QAction* entry : menu->actions())
            QVERIFY2(menu->actionGeometry(entry).height() >= 44, qPrintable(entry->text()));
        menu->close();
    }

    // A box asked without a window, which a large desktop would centre on its whole screen,
    // shows on the phone's screen with every other window.
    void shouldKeepAQuestionBoxOnThePhonesScreen()
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Unable to execute"),
                        QStringLiteral("No mail program could start the message to landlord@example.org."),
                        QMessageBox::Ok);
        // Only 100 pixels from the phone's right edge and 91 from its lower edge on a screen
        // starting at 0,0, so a box left here would reach outside the area.
        box.move(700, 389);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(WindowFrame::phoneArea(box.screen()).contains(box.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(box.x()).arg(box.y())));
    }

    void shouldOpenNoMenuForAWindowWithout()
    {
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        QVERIFY(!frame->bar()->hasMenu());
        tap(frame->bar()->titleArea());
        QVERIFY(!frame->openMenu());
    }

    void shouldGiveANewlyShownWindowTheKeyboard()
    {
        // Activation comes from the window system after show() returns, so it is waited for
        // instead of checked at once.
        QTRY_COMPARE(QApplication::activeWindow(), home.data());
        Screen list(QStringLiteral("Today"), home.data());
        list.show();
        QTRY_COMPARE(QApplication::activeWindow(), &list);
        list.field->setFocus();
        // The keys go to whichever widget has the focus, not straight to the field, so the text
        // arrives only if the list really got the keyboard.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(list.field->text(), QStringLiteral("abc"));
        frame->back();
        QTRY_COMPARE(QApplication::activeWindow(), home.data());
    }

    void shouldKeepAStackedWindowOverItsParentAlsoWhenItHasChildren()
    {
        QWidget stacked(home.data());
        new QObject(&stacked); // a child made before the window is stacked
        Tavix::Platform::setStackedWindow(&stacked);
        // A second call on a window that is already stacked must leave its link to the parent
        // intact.
        Tavix::Platform::setStackedWindow(&stacked);
        stacked.show();
        QVERIFY(stacked.windowHandle());
        // The transient parent is what tells the window system to keep this window above the home.
        QCOMPARE(stacked.windowHandle()->transientParent(), home->windowHandle());
    }
};

// Widgets need a QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(WindowFrameTest)
#include "windowframetest.moc"
