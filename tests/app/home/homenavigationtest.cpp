// Where the home's tiles, buttons and menu entries lead, and how the home lays itself out.
#include "AboutWidget.h"
#include "BannerAdWidget.h"
#include "CalendarWidget.h"
#include "EventWatcher.h"
#include "HelpOverlay.h"
#include "AlarmPreview.h"
#include "HomeFixture.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "TodoView.h"
#include "Window.h"
#include "TavixSettings.h"
#include "WindowStacking.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace HomeFixture;

namespace {

// The guide's view as the QML view it is.
QQuickWidget* guideView()
{
    // The cast gives null when there is no view or it is of another type, so callers check the
    // result first.
    return qobject_cast<QQuickWidget*>(HelpOverlay::view());
}

// Taps the widget through the window, as a finger would.
void tap(SummaryMainWindow* home, QWidget* target)
{
    auto* area = home->findChild<QScrollArea*>("scrollArea");
    if (area->isAncestorOf(target)) {
        // A target scrolled out of sight has no clickable spot in the window, so it is brought
        // into view first. Targets outside the scroll area skip this step.
        area->ensureWidgetVisible(target);
        // Pending scroll and layout events are handled before the position is worked out, or the
        // click could land on the old place.
        QCoreApplication::processEvents();
    }
    // The click goes to the native window at the target's centre, and Qt finds the widget under
    // it. A widget lying over the target would therefore take the tap and fail the test.
    const QPoint position = target->mapTo(home, target->rect().center());
    QTest::mouseClick(home->windowHandle(), Qt::LeftButton, Qt::NoModifier, position);
}

// Finds an entry by its exact text, including dots as in "About...", and returns null if there is
// none.
QAction* menuEntry(SummaryMainWindow* home, const QString& text)
{
    const QList<QAction*> entries = home->findChild<QMenu*>("menuFile")->actions();
    for (QAction* entry : entries) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

} // namespace

// Every test starts from a freshly shown home with one task, built by init() and torn down by
// cleanup(). The tests tap widgets through the window or trigger menu entries, then ask Window,
// PopupManager or HelpOverlay what is on top. Many go back and open the same page again, to prove
// that it is reused and not built twice. The remaining tests resize or scroll the home and check
// its layout.
class HomeNavigationTest : public QObject
{
    Q_OBJECT

    NativeWindow<SummaryMainWindow>* window = nullptr;
    // The content of window. cleanup() deletes window alone and then clears both pointers, so this
    // one must not be deleted separately.
    SummaryMainWindow* home = nullptr;

private slots:
    // Done once for the whole run, before any home exists; the calendar tests check that the log
    // never reports a missing calendar.
    void initTestCase() { CalendarWidget::installAsCalendar(); }

    void init()
    {
        resetUserData();
        answerDialogs();
        fillStore([](Tavix::Pool* pool) { addTask(pool, "Buy milk"); });
        home = new SummaryMainWindow;
        window = new NativeWindow<SummaryMainWindow>(home, nullptr);
        window->show();
        // Taps need a native window that is on screen, and tests read the counts' tiles, so both
        // waits come before the test body. If one fails, Qt Test does not run the body.
        QVERIFY(QTest::qWaitForWindowExposed(home));
        QVERIFY(waitForCounts(home));
        home->launchWarnings();
    }

    void cleanup()
    {
        // The window goes before the pool, so no home is left that could still use the store.
        delete window;
        window = nullptr;
        home = nullptr;
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldOpenTheCalendar_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::newRow("calendar tile") << "calendarPreview";
        QTest::newRow("calendar button") << "calendarButton";
    }

    void shouldOpenTheCalendar()
    {
        QFETCH(QString, objectName);
        auto* target = home->findChild<QWidget*>(objectName);
        QVERIFY(target);
        // Remembered to show that the tap opens the calendar and does not add a task on the way.
        const int tasks = Tavix::Pool::instance()->todos->size();
        LogCapture log;

        tap(home, target);

        Window* calendar = Window::currentWindow();
        QVERIFY(calendar != window);
        QVERIFY(qobject_cast<CalendarWidget*>(calendar->contentWidget()));
        QTRY_VERIFY(calendar->contentWidget()->isVisible());
        QCOMPARE(Tavix::Pool::instance()->todos->size(), tasks);
        QCOMPARE(log.count("No calendar is installed"), 0);

        // Back home; the next tap shows the same calendar again.
        calendar->hide();
        QCOMPARE(Window::currentWindow(), window);
        // A tap while EventWatcher is blocking might not get through, so the second one waits
        // until the window change is over.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        tap(home, target);
        // Comparing pointers proves that the calendar was kept, not created anew.
        QCOMPARE(Window::currentWindow(), calendar);
        calendar->hide();
        QTRY_VERIFY(!EventWatcher::isBlocking());
    }

    // Most rows share the title "Tasks", so the dataset kind is what tells them apart.
    void shouldOpenTheTaskListOfEachTile_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::newRow("things tile") << "thingsWidget" << "Tasks" << int(TodoViewDataset::Things);
        QTest::newRow("today tile") << "todayWidget" << "Today" << int(TodoViewDataset::Today);
        QTest::newRow("asap tile") << "asapWidget" << "Tasks" << int(TodoViewDataset::Asap);
        QTest::newRow("asap button") << "asapButton" << "Tasks" << int(TodoViewDataset::Asap);
        QTest::newRow("next actions tile") << "nextActionsWidget" << "Tasks" << int(TodoViewDataset::NextActions);
        QTest::newRow("next actions button") << "nextActionButton" << "Tasks" << int(TodoViewDataset::NextActions);
        QTest::newRow("projects tile") << "projectsWidget" << "Tasks" << int(TodoViewDataset::Projects);
        QTest::newRow("projects button") << "projectsButton" << "Tasks" << int(TodoViewDataset::Projects);
    }

    void shouldOpenTheTaskListOfEachTile()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(int, kind);

        tap(home, home->findChild<QWidget*>(objectName));

        auto* list = qobject_cast<TodoView*>(Window::currentWindow()->contentWidget());
        QVERIFY(list);
        QCOMPARE(list->dataset(), kind);
        // The title gains its range suffix with the page of results, which may come later than the
        // window, hence the polling.
        QTRY_COMPARE(list->windowTitle(), title + QStringLiteral("  (0-50)"));

        // Back home and into another list: the same list window, retargeted.
        Window::currentWindow()->hide();
        QCOMPARE(Window::currentWindow(), window);
        QTRY_VERIFY(!EventWatcher::isBlocking());
        // The second tap must lead to a different list than the first: from Today to things, and
        // from any other kind to Today.
        tap(home, home->findChild<QWidget*>(kind == TodoViewDataset::Today ? "thingsWidget" : "todayWidget"));
        QCOMPARE(Window::currentWindow()->contentWidget(), list);
        Window::currentWindow()->hide();
    }

    void shouldOpenTheChooserInTheButtonsMode_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("header");
        QTest::newRow("new task") << "thingsButton" << "New task:";
        QTest::newRow("today") << "todayButton" << "New task for today:";
    }

    void shouldOpenTheChooserInTheButtonsMode()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, header);
        // The chooser is one shared instance. It is given a slot time first, and the header must
        // still be the one that belongs to the tapped button.
        PopupWindow::instance()->setSlotTime(QDateTime(QDate(2026, 5, 12), QTime(14, 35)));

        tap(home, button(home, objectName.toLatin1().constData()));

        QCOMPARE(PopupManager::currentPopup(), PopupWindow::instance());
        QCOMPARE(PopupWindow::instance()->findChild<QLabel*>("label")->text(), header);
        PopupManager::instance()->closePopup();
        // Closing may take a moment. Waiting here keeps the popup from reaching into the next row.
        QTRY_VERIFY(!PopupManager::currentPopup());
    }

    void shouldOpenTheAboutPageAndShowTheSameOneAgain()
    {
        QAction* about = menuEntry(home, "About...");
        about->trigger();
        // The page is looked up below the home, so it has to be created as its descendant.
        auto* page = home->findChild<AboutWidget*>();
        QVERIFY(page);
        QVERIFY(Window::fromWidget(page)->isCurrent());
        QCOMPARE(Window::fromWidget(page)->parentWindow(), window);
        QVERIFY(QTest::qWaitForWindowExposed(page));
        // A click on the page closes it, which the next two checks confirm: the home is current
        // again and the page is hidden, but not destroyed.
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        QCOMPARE(Window::currentWindow(), window);
        QVERIFY(!page->isVisible());
        about->trigger();
        // The whole list is compared, so a second page would fail the test even if the first one
        // were shown again.
        QCOMPARE(home->findChildren<AboutWidget*>(), QList<AboutWidget*>{page});
        QVERIFY(page->isVisible());
        window->show();
    }

    void shouldOpenTheAboutPageFromTheBuiltInBannerWithoutAWebSite()
    {
        auto* strip = home->findChild<BannerAdFramework::BannerAdWidget*>("BannerAdWidget");
        QVERIFY(strip);
        // The signal is emitted directly, so the test covers the way from the banner to the page
        // without depending on what the banner displays.
        emit strip->aboutPageRequested();
        auto* page = home->findChild<AboutWidget*>();
        QVERIFY(page);
        QVERIFY(Window::fromWidget(page)->isCurrent());
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 200));
        QCOMPARE(Window::currentWindow(), window);
        window->show();
    }

    void shouldOpenTheSettingsHubAndKeepIt()
    {
        QAction* settings = menuEntry(home, "Settings");
        settings->trigger();
        auto* hub = home->findChild<TavixSettings*>();
        QVERIFY(hub);
        QVERIFY(Window::fromWidget(hub)->isCurrent());
        QCOMPARE(Window::fromWidget(hub)->parentWindow(), window);
        QVERIFY(hub->isVisible());
        // Showing the home's window again is the way back, and it must hide the hub.
        window->show();
        QVERIFY(!hub->isVisible());
        settings->trigger();
        QCOMPARE(home->findChildren<TavixSettings*>(), QList<TavixSettings*>{hub});
        QVERIFY(Window::fromWidget(hub)->isCurrent());
        // One child window after two openings: the hub keeps its window as well as its widget.
        QCOMPARE(window->childWindows().size(), 1);
        window->show();
    }

    void shouldOfferTheMenuEntriesInOrder()
    {
        QStringList texts;
        for (QAction* action : home->findChild<QMenu*>("menuFile")->actions())
            texts << action->text();
        // The inner parentheses keep the macro from splitting the braced list at its commas.
        // Comparing whole lists checks order and number of entries together.
        QCOMPARE(texts, (QStringList{"Settings", "About...", "Help", "Exit"}));
        QCOMPARE(home->menuBar()->actions().first()->text(), QString("File"));
    }

    void shouldShowTheHomeGuideOnHelp()
    {
        // The home names its guide in this property, and the view must load that very file.
        QCOMPARE(home->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/main-lite.qml"));
        menuEntry(home, "Help")->trigger();
        QVERIFY(guideView());
        QVERIFY(guideView()->isVisible());
        QCOMPARE(guideView()->source(), QUrl("qrc:/guide/screens/main-lite.qml"));

        // Each pointer lands on its tile, in view, and the guide covers only the window.
        QQuickItem* root = guideView()->rootObject();
        // The guide's steps are a QML list on the root item, read here through its property name.
        QQmlListReference steps(root, "elements");
        // Matched to the steps by position: step 0 must point at thingsButton, step 5 at
        // scrollArea_2. A change of order in the guide needs the same change here.
        const char* const targets[] = {"thingsButton", "thingsWidget", "todayButton",
                                       "todayWidget", "calendarPreview", "scrollArea_2"};
        QCOMPARE(steps.count(), 6);
        const QWidget* covered = guideView()->parentWidget();
        QVERIFY(covered);
        // The view fills its parent exactly, so a step's x and y can be used as parent coordinates
        // in the loop without conversion.
        QCOMPARE(guideView()->geometry(), covered->rect());
        for (int i = 0; i < steps.count(); ++i) {
            const QPoint at(steps.at(i)->property("x").toInt(), steps.at(i)->property("y").toInt());
            const QWidget* tile = home->findChild<QWidget*>(targets[i]);
            QVERIFY2(tile, targets[i]);
            const QRect rect(tile->mapTo(covered, QPoint(0, 0)), tile->size());
            QVERIFY2(rect.contains(at), qPrintable(QStringLiteral("%1 at %2,%3").arg(targets[i]).arg(at.x()).arg(at.y())));
            // The pointer must also keep 10 pixels away from every edge of the covered area, so
            // that it is not cut off.
            QVERIFY2(covered->rect().adjusted(10, 10, -10, -10).contains(at), targets[i]);
        }
        HelpOverlay::instance()->hide();
        // Either ending is accepted: the view may be gone or just hidden.
        QTRY_VERIFY(!guideView() || !guideView()->isVisible());
    }

    void shouldKeepTheMenuBarInItsOwnStrip()
    {
        QCOMPARE(home->centralWidget()->size(), QSize(800, 424));
        // The bar's last row of pixels must lie above the first row of the content, so the two do
        // not overlap.
        QVERIFY(home->menuBar()->geometry().bottom() < home->centralWidget()->geometry().top());
        QCOMPARE(home->width(), 800);
        QCOMPARE(Tavix::Platform::orientation(home), Tavix::Platform::Orientation::Landscape);
    }

    void shouldApplyEachOrientationOnce()
    {
        QSignalSpy changes(home, &SummaryMainWindow::orientationChanged);
        // The size limits are lifted first, as a fixed size would stop the resizes below from
        // having any effect.
        home->setMinimumSize(0, 0);
        home->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QList<TextureButton*> buttons = home->findChildren<TextureButton*>();
        QCOMPARE(buttons.size(), 6);
        QWidget* alarmContent = home->alarmPreview();

        // Landscape was applied when the window first showed.
        for (TextureButton* button : buttons)
            QCOMPARE(button->width(), 292);
        // The size changes but the window is still wider than tall, so nothing is announced.
        home->resize(800, 470);
        QCOMPARE(changes.count(), 0);

        // A square is neither orientation; the one in force stays.
        home->resize(600, 600);
        QCOMPARE(changes.count(), 0);

        // Now taller than wide: one signal with the value 2, and the buttons' maximum width drops
        // from 292 to 150.
        home->resize(480, 800);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last().first().toInt(), 2);
        for (TextureButton* button : buttons)
            QCOMPARE(button->maximumWidth(), 150);
        // isHidden() asks whether the widget itself was hidden, so the result does not depend on
        // whether its parents are on screen.
        QVERIFY(alarmContent->isHidden());
        // Another portrait size must not announce portrait again.
        home->resize(480, 790);
        QCOMPARE(changes.count(), 1);

        // Back to landscape: the second signal carries 1, and the wide buttons and the alarm
        // content return.
        home->resize(800, 454);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toInt(), 1);
        for (TextureButton* button : buttons)
            QCOMPARE(button->maximumWidth(), 292);
        QVERIFY(!alarmContent->isHidden());
        QCOMPARE(home->windowTitle(), QString("Tavix"));
    }

    // The rows sit on both sides of the two limits. The up arrow appears from value 50 on, and the
    // down arrow stays while more than 50 remain: with a maximum of 300, it shows at 249 and is
    // gone at 250.
    void shouldShowScrollArrowsWhileTilesLieBeyond_data()
    {
        QTest::addColumn<int>("fromMaximum"); // value = maximum - fromMaximum; -1: value 0
        QTest::addColumn<int>("value");       // used when fromMaximum is -1
        QTest::addColumn<bool>("upVisible");
        QTest::addColumn<bool>("downVisible");
        QTest::newRow("top") << -1 << 0 << false << true;
        QTest::newRow("just below 50") << -1 << 49 << false << true;
        QTest::newRow("at 50") << -1 << 50 << true << true;
        QTest::newRow("51 above the end") << 51 << 0 << true << true;
        QTest::newRow("50 above the end") << 50 << 0 << true << false;
        QTest::newRow("end") << 0 << 0 << true << false;
    }

    void shouldShowScrollArrowsWhileTilesLieBeyond()
    {
        QFETCH(int, fromMaximum);
        QFETCH(int, value);
        QFETCH(bool, upVisible);
        QFETCH(bool, downVisible);
        auto* bar = home->findChild<QScrollArea*>("scrollArea")->verticalScrollBar();
        auto* up = home->findChild<QLabel*>("scrollUpArrow");
        auto* down = home->findChild<QLabel*>("scrollDownArrow");
        // The row at 50 expects both arrows, which needs more than 50 left below it. With a
        // maximum of exactly 100 the down arrow would already be gone.
        QVERIFY(bar->maximum() > 100);
        // Before any scroll the arrows already follow the range: more tiles lie below.
        QVERIFY(!up->isVisible());
        QVERIFY(down->isVisible());

        // A negative fromMaximum selects the plain value; otherwise the position is counted back
        // from the end.
        bar->setValue(fromMaximum < 0 ? value : bar->maximum() - fromMaximum);
        // Away from the top the tiles begin under the up arrow, which moves their end.
        if (fromMaximum >= 0)
            bar->setValue(bar->maximum() - fromMaximum);
        QCOMPARE(up->isVisible(), upVisible);
        QCOMPARE(down->isVisible(), downVisible);

        // The down arrow covers no tile: it hangs below the tile area, inside the window.
        const QWidget* viewport = home->findChild<QScrollArea*>("scrollArea")->viewport();
        // The tile area is converted to the home's coordinates, so that it can be compared with
        // the arrow's geometry.
        const QRect tiles(viewport->mapTo(home, QPoint(0, 0)), viewport->size());
        QVERIFY2(!down->geometry().intersects(tiles), qPrintable(QStringLiteral("%1,%2 %3x%4 / %5,%6 %7x%8").arg(down->x()).arg(down->y()).arg(down->width()).arg(down->height()).arg(tiles.x()).arg(tiles.y()).arg(tiles.width()).arg(tiles.height())));
        QVERIFY(home->rect().contains(down->geometry()));
    }
};

QTEST_MAIN(HomeNavigationTest)
#include "homenavigationtest.moc"
