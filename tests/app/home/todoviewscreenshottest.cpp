// Saves the task list and the new-task chooser as a user sees them, on a realistic store.
#include "FrameBar.h"
#include "NativeWindow.h"
#include "NewTaskDates.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TodoViewFixture.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

using namespace HomeFixture;
using namespace TodoViewFixture;

// Drives a real task list window into the states a user meets (full, empty, no page chosen,
// dialogs, chooser, clean-up) and saves a picture of each. The store is filled once in
// initTestCase and shared by all tests, while init and cleanup give each test a window of its own.
// Most tests load a page through open(), check the screen for problems and then save it. The
// shared store sets the order: tests rely on ten stored tasks until the last one removes the done
// one.
class TodoViewScreenshotTest : public QObject
{
    Q_OBJECT

    NativeWindow<TodoView>* window = nullptr;
    // Handed to window in init and gone with it: cleanup deletes only the window, so nothing else
    // may delete the view.
    TodoView* view = nullptr;

    // Sets the title before the dataset, because the view adds its page range to the title it
    // finds when the page is shown.
    void open(int kind, const QString& title)
    {
        view->setWindowTitle(title);
        QVERIFY(whenShown(view, [this, kind]() { view->setDataset(kind); }));
        // Handles what the new page left in the event queue, so that it can't change the screen
        // between the check and the picture.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        resetUserData();
        Tavix::Clock::setFixed(today(9, 30));
        // Ten tasks: one overdue, two undated, four later today and three on coming days. Several
        // tests count them, so a task added here changes their numbers.
        fillStore([](Tavix::Pool* pool) {
            addTitled(pool, "Renew the car insurance", today(10).addDays(-3));
            addTitled(pool, "Book the dentist", NewTaskDates::noDate());
            addTitled(pool, "Plan Mia's birthday party", today(15).addDays(6));
            // The only done task, and so the one the confirmed clean-up removes: 10 stored before
            // it, 9 after.
            addTitled(pool, "Pay the electricity bill", today(9).addDays(1))->is_done = true;
            addTitled(pool, "Team stand-up", today(10));
            addTitled(pool, "Pick up the dry cleaning", today(17));
            addTitled(pool, "Send the quarterly report to Jonas", today(12));
            addTitled(pool, "Water the plants", NewTaskDates::noDate());
            addTitled(pool, "Buy milk, bread and coffee", today(18, 30));
            addTitled(pool, "Call Anna about the weekend trip to the lake house", today(11).addDays(1));
        });
        QVERIFY(startPool());
    }

    void init()
    {
        view = new TodoView;
        window = new NativeWindow<TodoView>(view, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Comes after the wait, when the window is really on the screen.
        Screenshots::fitUnderFrame(view->window());
    }

    void cleanup()
    {
        delete window;
        window = nullptr;
        view = nullptr;
    }

    void cleanupTestCase()
    {
        // cleanupTestCase also runs when initTestCase stopped early, so there may be no pool yet.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldSaveAFullPage()
    {
        open(TodoViewDataset::Things, "Tasks");
        // All ten fit on one page, the done one included.
        QVERIFY(shownNotes(view).size() == 10);
        // Every entry fits in the bar, also the longest texts of the display and sort entries.
        auto* bar = view->findChild<QMenuBar*>();
        // setText changes only the label, not what the list shows. The longer text is there to be
        // measured and is put back before the picture.
        entry(view, "actionDisplay")->setText("Display: Not done tasks");
        // sizeHint is the width with all entries side by side; in a narrower view QMenuBar would
        // move the last ones behind its extension button.
        QVERIFY(bar->sizeHint().width() <= view->width());
        entry(view, "actionDisplay")->setText("Display: All tasks");
        VERIFY_SCREEN(view);
        QVERIFY(Screenshots::save(view, "TodoView-Things.png", "TodoView THINGS"));
    }

    void shouldSaveAnEmptyList()
    {
        // Today's list at a time with nothing left to start.
        Tavix::Clock::setFixed(today(9, 30).addDays(30));
        open(TodoViewDataset::Today, "Today");
        // Set back at once: the clock is shared, and a failed check below would leave the test
        // with the clock 30 days ahead.
        Tavix::Clock::setFixed(today(9, 30));
        QCOMPARE(view->hintText(), QStringLiteral("No tasks to show."));
        VERIFY_SCREEN(view);
        QVERIFY(Screenshots::save(view, "TodoView-empty.png", "TodoView TODAY"));
    }

    void shouldSaveThePickAPageHint()
    {
        view->setWindowTitle("Tasks");
        // Without a query no page is loaded, so there is nothing for open() to wait for.
        view->setQuery(nullptr);
        VERIFY_SCREEN(view);
        QVERIFY(Screenshots::save(view, "TodoView-pick-a-page.png", "TodoView"));
    }

    void shouldSaveTheSortDialog()
    {
        open(TodoViewDataset::Things, "Tasks");
        entry(view, "actionSort")->trigger();
        QDialog* dialog = nullptr;
        // The view can own several dialogs, so the right one is told by its title.
        for (QDialog* candidate : view->findChildren<QDialog*>()) {
            if (candidate->windowTitle() == "Select sort type")
                dialog = candidate;
        }
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        VERIFY_SCREEN(dialog);
        QVERIFY(Screenshots::saveOver(dialog, view, "TodoView-sort-dialog.png"));
        dialog->close();
    }

    void shouldSaveTheCleanupConfirmation()
    {
        open(TodoViewDataset::Things, "Tasks");
        // The lambda fills both locals by reference. That holds because it runs inside the emit
        // below, while this function is still active.
        bool saved = false;
        QStringList problems;
        // The real box runs modally: grab it from inside its loop, then answer No.
        QTimer::singleShot(0, this, [this, &saved, &problems]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!QTest::qWaitForWindowExposed(box))
                return;
            // Only collected here and checked after the box has closed, since a failing check
            // would return before No is clicked.
            problems = ScreenCheck::problems(box);
            saved = Screenshots::saveOver(box, view, "TodoView-cleanup-confirmation.png");
            box->button(QMessageBox::No)->click();
        });
        entry(view, "actionCleanup")->trigger();
        QDialog* dialog = nullptr;
        for (QDialog* candidate : view->findChildren<QDialog*>()) {
            if (candidate->windowTitle() == "Select cleanup type")
                dialog = candidate;
        }
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>();
        // Stands for a tap on the first clean-up type. It returns only once the confirmation is
        // answered, so saved and problems are final on the next line.
        emit list->clicked(list->model()->index(0, 0));
        QVERIFY(saved);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // After No, the done task must still be stored.
        QCOMPARE(storedNotes().size(), 10);
    }

    void shouldSaveTheChooserInEachMode_data()
    {
        QTest::addColumn<bool>("forToday");
        QTest::addColumn<QString>("file");
        QTest::newRow("normal") << false << "PopupWindow.png";
        QTest::newRow("today") << true << "PopupWindow-today.png";
    }

    void shouldSaveTheChooserInEachMode()
    {
        QFETCH(bool, forToday);
        QFETCH(QString, file);
        open(TodoViewDataset::Things, "Tasks");
        // The chooser over the list, shown by the popup manager as the home shows it.
        PopupWindow chooser;
        chooser.setForToday(forToday);
        PopupManager::instance()->showPopup(&chooser);
        QVERIFY(QTest::qWaitFor([&chooser] { return chooser.isVisible() && PopupManager::currentPopup() == &chooser; }));
        // The screen beneath has faded to the backdrop.
        QTRY_COMPARE(chooser.parentWidget()->property("opacity").toReal(), 1.0);
        VERIFY_SCREEN(view->window());
        // Grabs the whole window, so the picture holds the list and backdrop beneath the chooser
        // too.
        QVERIFY(Screenshots::save(&chooser, view->window()->grab().toImage(), file, "PopupWindow"));
        PopupManager::instance()->closePopup();
        // The chooser lives on this function's stack, so it must be off the screen before it is
        // destroyed.
        QTRY_VERIFY(!chooser.isVisible());
    }

    // The list, dimmed, under the busy sign in the frame's bar, as the program shows it,
    // grabbed as the clean-up writes. Last: it deletes the done task, and the frame frames the
    // windows shown after it.
    void shouldSaveTheBusySignOfACleanUp()
    {
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        // The window was shown in init, before the frame existed; hiding and showing it again lets
        // the frame take it in.
        view->hide();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(TodoViewDataset::Things, "Tasks");
        answerDialogs(QMessageBox::Yes);
        QImage busy;
        connect(Tavix::Pool::instance(), &Tavix::Pool::alarmsWritten, this, [this, &frame, &busy] {
            // The signal may come more than once; the first picture is kept.
            if (!busy.isNull())
                return;
            QVERIFY(frame->bar()->isBusy());
            // The bar and the list under it, dimmed (the choice went with the Yes), each
            // where the frame placed it.
            QCOMPARE(frame->topWindow(), view->window());
            // Screen places are turned into image places by taking off the bar's corner: with the
            // bar at (100, 50), a list at (100, 90) is drawn at (0, 40).
            const QPoint origin = frame->bar()->geometry().topLeft();
            busy = QImage(Tavix::Platform::WindowFrame::phoneArea(view->screen()).size(), QImage::Format_RGB32);
            QPainter painter(&busy);
            // The cast gives both entries the one type the braced list needs.
            for (QWidget* shown : {static_cast<QWidget*>(frame->bar()), view->window()})
                painter.drawImage(shown->geometry().topLeft() - origin, shown->grab().toImage());
        });
        entry(view, "actionCleanup")->trigger();
        QListWidget* list = nullptr;
        for (QDialog* candidate : view->findChildren<QDialog*>()) {
            if (candidate->windowTitle() == "Select cleanup type" && candidate->isVisible())
                list = candidate->findChild<QListWidget*>();
        }
        QVERIFY(list);
        emit list->clicked(list->model()->index(0, 0));
        Dialogs::setAnswerer({});
        // Filled inside the emit above; still null if no signal came or a check in the lambda
        // failed.
        QVERIFY(!busy.isNull());
        QVERIFY(Screenshots::save(view, busy, "TodoView-cleanup-busy.png", "TodoView THINGS"));
        QCOMPARE(storedNotes().size(), 9);
    }
};

QTEST_MAIN(TodoViewScreenshotTest)
#include "todoviewscreenshottest.moc"
