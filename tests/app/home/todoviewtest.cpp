// The task list window: its kinds, the refresh, paging and title, the painted hints,
// taps on rows, "New" and the delayed delete.
#include "EventWatcher.h"
#include "FormView.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "NativeWindow.h"
#include "NewTaskDates.h"
#include "Query.h"
#include "Startup.h"
#include "StoreLocker.h"
#include "TodoModel.h"
#include "TodoPopupWindow.h"
#include "TodoViewFixture.h"

#include <QMenuBar>
#include <QMouseEvent>

using namespace HomeFixture;
using namespace TodoViewFixture;

namespace {

// Counts the paints of one widget.
class ViewportPaints : public QObject
{
public:
    // The filter belongs to the test, not the widget; Qt takes it off the widget when it is
    // destroyed.
    explicit ViewportPaints(QWidget* widget) { widget->installEventFilter(this); }
    // Open to the tests, which set it back to 0 before each change they measure.
    int count = 0;

protected:
    // Counts before the widget handles the event and passes on the base result, which is false, so
    // the paint still takes place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The task editor when it is on show.
FormView* shownEditor()
{
    // get() hands out an editor whether or not one was opened, so visibility is what tells the
    // tests that a tap or "New" opened it.
    FormView* editor = FormView::get();
    return editor->isVisible() ? editor : nullptr;
}

// Leaves the editor without saving what it holds.
void closeEditor()
{
    // The slot is called by name and looked up at run time, so renaming it in FormView breaks this
    // without a compile error.
    if (FormView* editor = shownEditor())
        QMetaObject::invokeMethod(editor, "cancelButtonClicked");
    // Also passes at once when no editor was open.
    QTRY_VERIFY(!FormView::get()->isVisible());
}

} // namespace

// Checks what the task list window does with a store the test has just made. Each test starts from
// reset user data, a clock fixed at 10:00 today and a new view; it fills the store, starts the
// pool and then opens a dataset, in that order. Pages arrive through the pageShown signal, so
// changes that load one run inside whenShown(), while page turns can be checked straight after the
// key. Message boxes go to an answerer that records each request. A test that puts the view into a
// NativeWindow deletes that window itself and clears view, so that cleanup doesn't delete it
// twice.
class TodoViewTest : public QObject
{
    Q_OBJECT

    TodoView* view = nullptr;

    // Makes undated tasks with numbers padded to three digits, such as "Task 007", so that sorting
    // by text and by number agree. Starts the pool too, so a test calls either this or fillStore()
    // with startPool().
    void fillNumbered(int count)
    {
        fillStore([count](Tavix::Pool* pool) {
            for (int i = 0; i < count; ++i)
                addTask(pool, QStringLiteral("Task %1").arg(i, 3, 10, QLatin1Char('0')));
        });
        QVERIFY(startPool());
    }

    // The title is set first, as the view puts the page range behind the title it finds.
    void open(int kind, const QString& title = QStringLiteral("Tasks"))
    {
        view->setWindowTitle(title);
        QVERIFY(whenShown(view, [this, kind]() { view->setDataset(kind); }));
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can record a signal's argument only if its type is registered, here under the
        // name the signal and the Q_ARG calls use.
        qRegisterMetaType<Todo*>("Todo*");
        // As the program runs: a popup that has painted lets taps through again.
        Startup::prepareApplication();
        // Makes FormView the editor that the list opens, which is where shownEditor() looks.
        FormView::installAsTaskEditor();
    }

    void init()
    {
        resetUserData();
        answerDialogs();
        Tavix::Clock::setFixed(today(10));
        view = new TodoView;
    }

    void cleanup()
    {
        // The view goes before the pool whose tasks and queries it uses. For tests that have
        // already deleted it, the pointer is null and delete does nothing.
        delete view;
        view = nullptr;
        Dialogs::setAnswerer({});
        Tavix::Clock::setFixed(QDateTime());
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldNameTheWindowByKind_data()
    {
        // The kinds are written as plain numbers, so the test also fixes the value behind each
        // name. 9 lies outside them.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("things") << 0 << "TodoView THINGS";
        QTest::newRow("today") << 1 << "TodoView TODAY";
        QTest::newRow("next actions") << 2 << "TodoView NEXT ACTIONS";
        QTest::newRow("asap") << 3 << "TodoView ASAP";
        QTest::newRow("projects") << 4 << "TodoView PROJECTS";
        QTest::newRow("custom") << 5 << "TodoView CUSTOM";
        QTest::newRow("bad value keeps the name, lists like things") << 9 << "TodoView";
    }

    void shouldNameTheWindowByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, objectName);
        fillNumbered(3);
        // Called without open(), as the name must be right at once, before any page is shown.
        view->setDataset(kind);
        QCOMPARE(view->objectName(), objectName);
        if (kind == TodoViewDataset::Custom) {
            QVERIFY(!view->query()); // a custom list runs nothing until it gets a query
            return;
        }
        // The refresh was started by setDataset above; the empty change adds nothing and only
        // waits for its page.
        QVERIFY(whenShown(view, [] {}));
        // The tasks have no dates, so only Today leaves them out.
        QCOMPARE(shownNotes(view).size(), kind == TodoViewDataset::Today ? 0 : 3);
    }

    // The day runs from 0:00:00 to 23:59:00 with both ends included. So 23:59 is listed, while
    // 23:59:30 is left out although it has the same date.
    void shouldListOnlyTasksStartingWithinToday()
    {
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "at midnight", today(0));
            addTask(pool, "at noon", today(12));
            addTask(pool, "at the last minute", today(23, 59));
            addTask(pool, "half a minute too late", today(23, 59, 30));
            addTask(pool, "yesterday evening", today(23).addDays(-1));
            addTask(pool, "undated", NewTaskDates::noDate());
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Today, "Today");
        QStringList notes = shownNotes(view);
        // The order of the list isn't tested here, so both sides are compared alphabetically.
        std::sort(notes.begin(), notes.end());
        QCOMPARE(notes, QStringList({"at midnight", "at noon", "at the last minute"}));
        // The range is that of the page, not of the hits: three tasks still give 0-50.
        QCOMPARE(view->windowTitle(), QStringLiteral("Today  (0-50)"));
    }

    void shouldShowTheEmptyHintAndTitleOfAnEmptyList()
    {
        // Nothing was filled in, so the pool starts on the empty store left by init.
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (0-50)"));
        QCOMPARE(view->hintText(), QStringLiteral("No tasks to show."));
        QVERIFY(view->paintsBackground());
        // An empty list still has page 0, so the current page stays valid.
        QCOMPARE(view->lastPage(), 0);
    }

    void shouldPutEveryTaskOnOnePageWithoutPageSize()
    {
        // 0 means no limit. The view already exists, so the size has to be in place before open()
        // loads the page.
        Config::instance()->listBatchSize = 0;
        fillNumbered(120);
        open(TodoViewDataset::Things);
        QCOMPARE(shownNotes(view).size(), 120);
        // Both ends are page number times page size, and with size 0 both come out as 0.
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (0-0)"));
        QCOMPARE(view->lastPage(), 0);
    }

    void shouldReplaceOnlyTheTitlesOwnSuffix_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Tasks" << "Tasks  (0-50)";
        // The view's own suffix is a range in brackets after two blanks. Only that is replaced;
        // "Week (1-2)" below has the same form after one blank and is kept as part of the title.
        QTest::newRow("earlier suffix") << "Tasks  (50-100)" << "Tasks  (0-50)";
        QTest::newRow("brackets of its own") << "Work (office)" << "Work (office)  (0-50)";
        QTest::newRow("brackets without blank") << "List(a)" << "List(a)  (0-50)";
        QTest::newRow("brackets and an earlier suffix") << "Work (office)  (50-100)" << "Work (office)  (0-50)";
        QTest::newRow("numbers of its own") << "Week (1-2)" << "Week (1-2)  (0-50)";
    }

    void shouldReplaceOnlyTheTitlesOwnSuffix()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QVERIFY(startPool());
        open(TodoViewDataset::Things, title);
        QCOMPARE(view->windowTitle(), shown);
    }

    // 120 tasks at 50 a page make pages 0, 1 and 2 with 50, 50 and 20 rows. The left and right
    // keys and the two menu entries must both stop at the ends. The title's range is page times 50
    // up to the next page's start, so page 2 reads 100-150 although only 20 rows are left.
    void shouldTurnPagesWithinTheResults()
    {
        fillNumbered(120);
        open(TodoViewDataset::Things);
        QCOMPARE(view->lastPage(), 2);
        QCOMPARE(shownNotes(view).size(), 50);

        // Page 0: back changes nothing, the title included.
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->currentPage(), 0);
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (0-50)"));

        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (50-100)"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 2);
        QCOMPARE(shownNotes(view).size(), 20);
        // The last page: forward changes nothing; the suffix counts pages, not tasks.
        entry(view, "actionNext")->trigger();
        QCOMPARE(view->currentPage(), 2);
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (100-150)"));

        entry(view, "actionPrevious")->trigger();
        QCOMPARE(view->currentPage(), 1);
    }

    // A page is on the screen when it is shown, drawn once: a refresh or a page turn
    // leaves no paint for later that would show it late or draw it twice.
    void shouldPaintEachPageOnceAsItIsShown()
    {
        fillNumbered(120);
        view->resize(800, 424);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(TodoViewDataset::Things);
        // Lets the paints of the first showing pass, so they aren't counted below.
        QTest::qWait(50);

        // An item view draws its rows on its viewport, so that is the widget to watch.
        ViewportPaints paints(listView(view)->viewport());
        // -1 can't be a real count, so it shows if the signal never came.
        int paintsWhenShown = -1;
        // Takes the count at the moment of the signal: 1 means the page was already drawn when it
        // was announced.
        connect(view, &TodoView::pageShown, this, [&]() { paintsWhenShown = paints.count; });
        // The order matters: the left key needs the page reached by the right key, because on page
        // 0 it changes nothing and no page would be shown.
        const std::function<void()> changes[] = {
            [this]() { view->setDataset(TodoViewDataset::Things); },
            [this]() { QTest::keyClick(view, Qt::Key_Right); },
            [this]() { QTest::keyClick(view, Qt::Key_Left); },
        };
        for (const auto& change : changes) {
            paints.count = 0;
            QVERIFY(whenShown(view, change));
            QCOMPARE(paintsWhenShown, 1);
            QTest::qWait(50);
            // Still 1 after the wait, so no second paint was left in the queue.
            QCOMPARE(paints.count, 1);
        }
    }

    // 180 tasks fill pages 0 to 3. Deleting 120 leaves 60, so page 3 no longer exists and the
    // refresh must fall back to page 1, which holds the last 10.
    void shouldShowTheLastPageLeftAfterARefreshWithFewerTasks()
    {
        fillNumbered(180);
        open(TodoViewDataset::Things);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 3);
        {
            // Held while the store is changed and released at the end of the block, before the
            // refresh starts.
            Tavix::StoreLocker locker;
            // A copy, so the indexes below stay right whatever deleteTodo does to the pool's own
            // list.
            const QList<Tavix::Todo*> tasks = *Tavix::Pool::instance()->todos;
            for (int i = 0; i < 120; ++i)
                Tavix::Pool::instance()->deleteTodo(tasks.at(i));
        }
        QVERIFY(whenShown(view, [this] { view->setDataset(TodoViewDataset::Things); }));
        QCOMPARE(view->lastPage(), 1);
        QCOMPARE(view->currentPage(), 1);
        QCOMPARE(shownNotes(view).size(), 10);
        // Staying on page 3 would give no rows and bring up the empty hint.
        QVERIFY(view->hintText().isEmpty());
    }

    void shouldStartAgainOnTheFirstPageAfterHiding()
    {
        fillNumbered(200);
        // Shown first, because a widget that was never visible gets no hide event.
        view->show();
        open(TodoViewDataset::Things);
        const QStringList firstPage = shownNotes(view);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 3);
        view->hide();
        view->show();
        open(TodoViewDataset::Things);
        QCOMPARE(view->currentPage(), 0);
        QCOMPARE(shownNotes(view), firstPage);
    }

    void shouldShowThePickAPageHintOnAPlainBackground()
    {
        fillNumbered(2);
        // A null query also switches the dataset to Custom, as checked below.
        view->setQuery(nullptr);
        QCOMPARE(view->hintText(), QStringLiteral("Pick a page from the side menu."));
        QVERIFY(!view->paintsBackground());
        QCOMPARE(view->dataset(), int(TodoViewDataset::Custom));

        // A refresh clears the hint and, without any query, starts nothing.
        QMetaObject::invokeMethod(view, "getTodos");
        QVERIFY(view->hintText().isEmpty());
        QVERIFY(!view->query());

        // A given query is run, and stays its giver's.
        Tavix::Query* query = Tavix::Pool::instance()->newQuery();
        query->batch_size = 50;
        QVERIFY(whenShown(view, [this, query] { view->setQuery(query); }));
        QCOMPARE(shownNotes(view).size(), 2);
        // Deleted here and not in cleanup, to see that the pool still has the query once the view
        // is gone.
        delete view;
        view = nullptr;
        QVERIFY(Tavix::Pool::instance()->queries->contains(query));
    }

    void shouldKeepTheMenuBarAboveTheFirstRow()
    {
        fillNumbered(3);
        view->show();
        open(TodoViewDataset::Things);
        auto* bar = view->findChild<QMenuBar*>("menuBar");
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(listView(view)->geometry().top() >= bar->geometry().bottom());
        QStringList texts;
        for (QAction* action : bar->actions())
            texts << action->text();
        // Fixes the order of the entries as well. The page size, display and sort entries carry
        // the current setting in their text, so this holds for the settings as init leaves them.
        QCOMPARE(texts, QStringList({"<< Previous page", "Next page >>", "New", "Page size: 50", "Display: All tasks",
                                     "Sort by: creation (desc)", "Task list cleanup...", "Help"}));
    }

    // --- Taps and new tasks ---------------------------------------------------------

    void shouldOpenTheEditorOnlyWithinTheEditStrip_data()
    {
        // The strip lies between its bounds and includes neither: 720 < x < 800 in landscape and
        // 430 < x < 480 in portrait. The "built" rows call neither switch and test the bounds a
        // new view starts with, where the right one is 795.
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("screen");
        const QString editor = "FormView";
        const QString popup = "TodoPopupWindow";
        QTest::newRow("landscape, left bound") << "landscape" << 720 << popup;
        QTest::newRow("landscape, first inside") << "landscape" << 721 << editor;
        QTest::newRow("landscape, last inside") << "landscape" << 799 << editor;
        QTest::newRow("landscape, right bound") << "landscape" << 800 << popup;
        QTest::newRow("as built, first inside") << "built" << 721 << editor;
        QTest::newRow("as built, last inside") << "built" << 794 << editor;
        QTest::newRow("as built, right bound") << "built" << 795 << popup;
        QTest::newRow("portrait, left bound") << "portrait" << 430 << popup;
        QTest::newRow("portrait, first inside") << "portrait" << 431 << editor;
        QTest::newRow("portrait, last inside") << "portrait" << 479 << editor;
        QTest::newRow("portrait, right bound") << "portrait" << 480 << popup;
        QTest::newRow("landscape, middle of the row") << "landscape" << 400 << popup;
    }

    void shouldOpenTheEditorOnlyWithinTheEditStrip()
    {
        QFETCH(QString, orientation);
        QFETCH(int, x);
        QFETCH(QString, screen);
        fillNumbered(1);
        auto* window = new NativeWindow<TodoView>(view, nullptr);
        window->show();
        // Away from the screen's corner, so that a place in the window and the same place on the
        // screen differ. A view that mixed up the two would miss the strip.
        view->move(300, 40);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(TodoViewDataset::Things);
        if (orientation == QLatin1String("landscape"))
            view->switchToLandscapeMode();
        else if (orientation == QLatin1String("portrait"))
            view->switchToPortraitMode();
        Tavix::Todo* task = Tavix::Pool::instance()->todos->first();

        // The release that ends the tap, in the list window's coordinates.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, 60), view->mapToGlobal(QPoint(x, 60)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Must come before the slot call: the slot gets only the task, so the view has to know
        // from the release where the tap ended.
        QCoreApplication::sendEvent(view, &release);
        QMetaObject::invokeMethod(view, "todoClickedSlot", Q_ARG(Todo*, task));

        TodoPopupWindow* popup = TodoPopupWindow::instance();
        if (screen == QLatin1String("TodoPopupWindow")) {
            // The row's popup, without Edit.
            QTRY_VERIFY(popup->isVisible());
            QCOMPARE(popup->todo(), task);
            QVERIFY(!shownEditor());
            // The popup is one shared object; left open, it would fail the next data row that
            // expects it hidden.
            popup->hide();
        } else {
            QVERIFY(!popup->isVisible());
            FormView* editor = shownEditor();
            QVERIFY(editor);
            QCOMPARE(editor->todo(), task);
            closeEditor();
        }
        // Neither a tap nor leaving the editor may add or remove a task.
        QCOMPARE(storedNotes().size(), 1);
        delete window;
        view = nullptr;
    }

    // Clicks go to the native window here, so the position and the row's task both come through
    // Qt's own delivery, unlike the hand-made release in the test above.
    void shouldTellTheStripFromARealTapOnAMovedWindow()
    {
        fillNumbered(1);
        auto* window = new NativeWindow<TodoView>(view, nullptr);
        window->show();
        view->move(300, 40);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(TodoViewDataset::Things);
        view->switchToLandscapeMode();
        QSignalSpy clicked(view, &TodoView::todoClicked);
        const QRect row = listView(view)->visualRect(listView(view)->model()->index(0, 0));
        // Only the height is taken from the row, mapped from the viewport to the view; x is chosen
        // below, 760 inside the landscape strip and 200 outside it.
        const int y = listView(view)->viewport()->mapTo(view, row.center()).y();

        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(760, y));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(shownEditor());
        closeEditor();
        // Taps are held back for a while around a popup. Without this wait the second click could
        // be swallowed and the count would stay at 1.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(200, y));

        QCOMPARE(clicked.count(), 2);
        QTRY_VERIFY(TodoPopupWindow::instance()->isVisible());
        TodoPopupWindow::instance()->hide();
        delete window;
        view = nullptr;
    }

    void shouldRefuseNewNextActions()
    {
        fillNumbered(1);
        open(TodoViewDataset::NextActions);
        // The answer takes the place of a real box, so trigger() returns without anyone pressing a
        // button.
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
        entry(view, "actionNew")->trigger();
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QStringLiteral("Next actions"));
        QCOMPARE(Dialogs::requests().first().text,
                 QStringLiteral("Next actions are the first tasks which need to be done in each project. You can't "
                                "create a next action directly"));
        QVERIFY(!shownEditor());
        QCOMPARE(storedNotes().size(), 1);
    }

    void shouldOpenTheEditorOnANewTask_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // What a task without a date reports as both its start and its end.
        const QDateTime none(QDate(1990, 1, 1), QTime(0, 0));
        QTest::newRow("things") << int(TodoViewDataset::Things) << none << none;
        QTest::newRow("today") << int(TodoViewDataset::Today) << today(0) << today(23, 59);
        QTest::newRow("projects") << int(TodoViewDataset::Projects) << none << none;
    }

    void shouldOpenTheEditorOnANewTask()
    {
        QFETCH(int, kind);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        fillNumbered(1);
        // Neither midnight nor the 10:00 set by init. A new task for today must still run from
        // 0:00 to 23:59, so its dates come from the day and not from the moment.
        Tavix::Clock::setFixed(today(14));
        auto* window = new NativeWindow<TodoView>(view, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(kind);

        entry(view, "actionNew")->trigger();

        FormView* editor = shownEditor();
        QVERIFY(editor);
        Tavix::Todo* task = editor->todo();
        QVERIFY(task);
        QCOMPARE(task->note, QStringLiteral("%NEW TASK%"));
        QCOMPARE(task->startDate(Tavix::Local), start);
        QCOMPARE(task->endDate(Tavix::Local), end);
        // Unlike next actions, these kinds ask and warn about nothing.
        QVERIFY(Dialogs::requests().isEmpty());

        // Typed in and saved, the task is on the list the editor returns to.
        editor->entry()->lineEditAt(0)->setText(QStringLiteral("Water the ferns"));
        QSignalSpy shown(view, &TodoView::pageShown);
        QMetaObject::invokeMethod(editor, "saveButtonClicked");
        // wait() sees only signals that come while it runs, so the refresh after a save has to
        // finish later and not within the call above.
        QVERIFY(shown.wait(10000));
        QVERIFY(shownNotes(view).join(QLatin1Char('|')).contains(QStringLiteral("Water the ferns")));
        delete window;
        view = nullptr;
    }

    void shouldDeleteTheRowOfItsOwnTaskLater()
    {
        fillNumbered(3);
        open(TodoViewDataset::Things);
        const QStringList before = shownNotes(view);
        // The current index lies elsewhere than the deleted task's row.
        listView(view)->setCurrentIndex(listView(view)->model()->index(0, 0));
        Tavix::Todo* task = nullptr;
        // The pool need not hold tasks in the order the list shows them, so the task of the third
        // row is found by its note. qAsConst keeps the loop from detaching the shared list.
        for (Tavix::Todo* candidate : qAsConst(*Tavix::Pool::instance()->todos)) {
            if (candidate->note == before.at(2))
                task = candidate;
        }
        QSignalSpy clicked(view, &TodoView::todoClicked);

        QMetaObject::invokeMethod(view, "deleteTodo", Q_ARG(Todo*, task));

        // Checked without waiting: the row leaves the list within the call, and it is the task's
        // own row, not the current one.
        QCOMPARE(shownNotes(view), before.mid(0, 2));
        // The task is only marked, so its pointer can still be read here.
        QVERIFY(task->is_deleted);
        QVERIFY(clicked.wait(5000));
        // The signal that follows later carries no task, so a receiver must be ready for null.
        QCOMPARE(clicked.first().first().value<Todo*>(), nullptr);
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The moc include below
// is required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TodoViewTest)
#include "todoviewtest.moc"
