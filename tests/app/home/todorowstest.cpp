// Task-list rows: the row widget's texts and icons, the row value's picture cache, and the
// list view's taps, drags and highlight, driven through the window.
#include "Alarm.h"
#include "Binary.h"
#include "Pool.h"
#include "Recurrence.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButton.h"
#include "Todo.h"
#include "TodoItemViewDelegate.h"
#include "TodoItemWidget.h"
#include "TodoListView.h"
#include "TodoModel.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Tavix::Todo;

namespace {

// Counts the paint events that reach row widgets, i.e. the renders of rows.
class RowPaintCounter : public QObject
{
public:
    // The filter sits on the application object, so it sees the events of every widget in the GUI
    // thread. Counting starts here: a test makes the counter after the paints it wants to leave
    // out.
    RowPaintCounter() { qApp->installEventFilter(this); }
    ~RowPaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast gives null for the labels and buttons inside a row, so one render of a row adds
        // 1 however many children it paints.
        if (event->type() == QEvent::Paint && qobject_cast<TodoItemWidget*>(watched))
            ++count;
        // False passes the event on to the row; true would swallow the paint and leave the row
        // blank.
        return false;
    }
};

// Counts the live row widgets of the whole process, shown or not, those of other lists included.
// Tests therefore compare with a count taken beforehand instead of expecting an absolute number.
int rowWidgetCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<TodoItemWidget*>(widget) ? 1 : 0;
    return count;
}

// A task list as the list window lays it out: the view in a form with margins 2.
struct ListWindow {
    explicit ListWindow(int height)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(2, 2, 2, 2);
        view = new TodoListView(&window);
        // Lets the view take one row's size for all, so laying out 50000 rows need not ask each of
        // them for its size hint.
        view->setUniformItemSizes(true);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        model = new TodoModel(10, 1, view);
        view->setModel(model);
        layout->addWidget(view);
        // The 4 pixels are the left and right margins of 2, so with no frame and no scroll bars
        // the viewport is exactly one landscape row wide. The same margins take 4 from the height:
        // a window of 400 leaves 396 for rows.
        window.resize(TodoItemWidget::LandscapeWidth + 4, height);
    }

    bool show()
    {
        // Tests that send mouse events need this first, because windowHandle() is null until the
        // native window exists. False means the window was not exposed before the wait timed out.
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The point of the view's viewport at pos, in the window.
    QPoint at(const QPoint& pos) const { return view->viewport()->mapTo(&window, pos); }
    // The row must be in the model and laid out; an invalid index has an empty rectangle, and the
    // point would then lie in the viewport's corner. The mapping to the window is needed because
    // the events go to the QWindow.
    QPoint rowCentre(int row) const { return at(view->visualRect(model->index(row, 0)).center()); }

    // Held by value, it deletes the layout and the view as its children, so the view pointer is
    // good for as long as the ListWindow lives and must not be deleted by hand.
    QWidget window;
    TodoListView* view = nullptr;
    TodoModel* model = nullptr;
};

} // namespace

// One pool serves all the test functions, and the tasks of earlier ones stay in it. Each test
// therefore makes its own tasks and hands the model an explicit list, and none relies on what else
// the pool holds.
class TodoRowsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the directory that holds its database file,
    // even if cleanupTestCase() has not reset it.
    std::unique_ptr<Tavix::Pool> pool;

    Todo* task(const QString& title)
    {
        Todo* todo = pool->newTodo();
        todo->format_string = title;
        return todo;
    }

    // Titles count from 1 while rows count from 0: tasks(3) makes "Task 1" to "Task 3", and row 1
    // shows "Task 2".
    QList<Todo*> tasks(int count)
    {
        QList<Todo*> list;
        for (int i = 0; i < count; ++i)
            list << task(QString("Task %1").arg(i + 1));
        return list;
    }

    // Adds to the task instead of replacing what it has, so call it once for each task.
    void give(Todo* todo, bool alarm, bool laterAlarm, bool attachment, bool recurrence, bool done)
    {
        // The first alarm is made even when alarm is false, and is then inactive. The cases
        // without an alarm icon thus check that the active flag counts and not the mere presence
        // of an alarm.
        Tavix::Alarm* first = pool->newAlarm();
        first->setTodo(todo);
        first->is_active = alarm;
        if (laterAlarm) {
            Tavix::Alarm* second = pool->newAlarm();
            second->setTodo(todo);
            second->is_active = true;
        }
        // An attachment without content is enough; the icon depends on there being one.
        if (attachment)
            pool->newBinary()->setTodo(todo);
        if (recurrence) {
            Tavix::Recurrence* rule = pool->newRecurrence();
            rule->is_active = true;
            todo->recurrence = rule;
        }
        todo->is_done = done;
    }

private slots:
    void initTestCase()
    {
        // A failed check in this function makes Qt Test skip all the test functions, so none of
        // them has to check the pool for null.
        Startup::prepareApplication();
        pool = std::make_unique<Tavix::Pool>(dir.filePath("rows.sqlite"), "rows");
        QVERIFY(pool->start());
    }

    // Closes the pool while the application object and the temporary directory still exist.
    void cleanupTestCase() { pool.reset(); }

    // The eight rows go once through each mix of first alarm, attachment and recurrence. Being
    // done changes the mark and leaves the icon alone: "nothing, done" still expects
    // ListAllDisabled.
    void shouldShowTheStatusIconAndDoneMark_data()
    {
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("laterAlarm");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<bool>("recurrence");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("mark");

        QTest::newRow("alarm, recurrence") << true << false << false << true << false << "ListAlarmRecurrent" << "";
        QTest::newRow("alarm") << true << false << false << false << false << "ListAlarm" << "";
        QTest::newRow("everything") << true << false << true << true << false << "ListAllEnabled" << "";
        QTest::newRow("alarm, attachment") << true << false << true << false << false << "ListAlarmAttachment" << "";
        QTest::newRow("recurrence") << false << false << false << true << false << "ListRecurrent" << "";
        QTest::newRow("nothing, done") << false << false << false << false << true << "ListAllDisabled" << "ListIsDone";
        // The first alarm is inactive and the second active, yet the expected icon has no alarm in
        // it: the first alarm alone decides.
        QTest::newRow("second alarm active, attachment, recurrence")
            << false << true << true << true << false << "ListRecurrentAttachment" << "";
        QTest::newRow("attachment, done") << false << false << true << false << true << "ListAttachment" << "ListIsDone";
    }

    void shouldShowTheStatusIconAndDoneMark()
    {
        QFETCH(bool, alarm);
        QFETCH(bool, laterAlarm);
        QFETCH(bool, attachment);
        QFETCH(bool, recurrence);
        QFETCH(bool, done);
        QFETCH(QString, icon);
        QFETCH(QString, mark);
        Todo* todo = task("Water the plants");
        give(todo, alarm, laterAlarm, attachment, recurrence, done);

        TodoItemWidget row;
        // Clears the flag first, so that the isDirty() at the end can come from setTodo() alone.
        row.clearDirty();
        row.setTodo(todo);

        QCOMPARE(row.statusIconName(), icon);
        QCOMPARE(row.doneMarkName(), mark);
        // Compares two truth values: the label holds a picture exactly when a mark is expected, so
        // a right name with no picture loaded fails as well.
        QCOMPARE(!row.findChild<QLabel*>("ProjectIcons")->pixmap(Qt::ReturnByValue).isNull(), !mark.isEmpty());
        QVERIFY(row.isDirty());
    }

    void shouldBuildTheRowForm()
    {
        TodoItemWidget row;
        QCOMPARE(row.objectName(), QString("editor"));
        QCOMPARE(row.size(), QSize(785, 80));
        // The button ends at x = 720 + 55 = 775, which leaves 10 pixels to the right edge of the
        // 785 wide row. The title tests use its left edge as the limit for text.
        QCOMPARE(row.editButton()->geometry(), QRect(720, 10, 55, 55));
        QCOMPARE(row.backgroundName(), QString("ListBackgroundNormal"));
        row.setPressed(true);
        QCOMPARE(row.backgroundName(), QString("ListBackgroundPressed"));
        // The pressed state set above survives the turn: the name gains the portrait suffix after
        // "Pressed", and the edit button keeps its x.
        row.setPortrait(true);
        QCOMPARE(row.backgroundName(), QString("ListBackgroundPressedPortrait"));
        QCOMPARE(row.editButton()->x(), 720);
    }

    void shouldCutALongTitle()
    {
        TodoItemWidget row;
        row.setTodo(task(QString(60, 'i')));
        // Narrow letters meet the limit on length first: 47 characters stay and four are added, so
        // 60 become 51.
        QCOMPARE(row.titleLabel()->text(), QString(47, 'i') + " ...");

        // Wider than the room before the edit button in the font in use: elided there.
        row.setTodo(task(QString(60, 'W')));
        const QString shown = row.titleLabel()->text();
        // The single ellipsis character tells a cut by width from the cut by length, which ends in
        // three separate dots.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // This is where the text begins in the row's coordinates, the label's left edge plus its
        // margin. The next line adds the width of the text to get its right edge.
        const QPoint end = row.titleLabel()->mapTo(&row, QPoint(row.titleLabel()->margin(), 0));
        QVERIFY(end.x() + row.titleLabel()->fontMetrics().horizontalAdvance(shown) <= row.editButton()->x());
    }

    // The first title has more than the 47 characters a plain title may keep; the second has fewer
    // but is wide. Between them they try the cut by length and the cut by width with a date behind
    // the words.
    void shouldKeepTheTimeOfALongDatedTitle_data()
    {
        QTest::addColumn<QString>("words");
        QTest::newRow("long words") << "Call Annabelle Bergstrom about the weekend plans and the boat";
        QTest::newRow("wide words") << "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    }

    void shouldKeepTheTimeOfALongDatedTitle()
    {
        QFETCH(QString, words);
        // The row shows the task's date in place of the %-1% mark, so the date is the last thing
        // in the title and would be the first to go in a plain cut from the right.
        Todo* todo = task(words + " %-1%");
        // Built in local time and stored as UTC, so finding "10:00" in the date below also shows
        // that it is turned back to local time.
        const QDateTime start = QDateTime(QDate::currentDate().addDays(3), QTime(10, 0));
        todo->setStartDate(start.toUTC());
        todo->setEndDate(start.addSecs(3600).toUTC());
        const QString date = todo->readableDate();
        QVERIFY(date.contains("10:00"));

        TodoItemWidget row;
        row.setTodo(todo);
        const QString shown = row.titleLabel()->text();
        QVERIFY2(shown.endsWith(" " + date), qPrintable(shown));
        // The whole title would have words + 1 + date characters, the 1 being the space. Being
        // strictly shorter proves that the words were cut, while the check above proves that the
        // date was not.
        QVERIFY2(shown.size() < words.size() + date.size() + 1, qPrintable(shown));
        const QPoint begin = row.titleLabel()->mapTo(&row, QPoint(row.titleLabel()->margin(), 0));
        QVERIFY(begin.x() + row.titleLabel()->fontMetrics().horizontalAdvance(shown) <= row.editButton()->x());
    }

    void shouldStartTheTitleNearTheStatusIconUnlessDone()
    {
        TodoItemWidget row;
        row.setTodo(task("Water the plants"));
        // Taken in the row's coordinates while the task is open and its mark takes no room. The
        // same widget then gets a done task, so its layout has to move the title on a change and
        // not just when it is built.
        const int open = row.titleLabel()->mapTo(&row, QPoint(0, 0)).x();
        QVERIFY2(open < 60, qPrintable(QString::number(open)));
        Todo* done = task("Water the plants");
        done->is_done = true;
        row.setTodo(done);
        const QLabel* mark = row.findChild<QLabel*>("ProjectIcons");
        // The row itself is not shown, so isVisible() would be false for any child; isHidden()
        // asks about the label's own flag.
        QVERIFY(!mark->isHidden());
        QVERIFY(row.titleLabel()->mapTo(&row, QPoint(0, 0)).x() >= mark->mapTo(&row, QPoint(mark->width(), 0)).x());
    }

    void shouldKeepTheRowForADeletedTask()
    {
        TodoItemWidget row;
        row.setTodo(task("Kept"));
        row.clearDirty();
        Todo* gone = task("Gone");
        // The alarm and the done flag differ from those of "Kept", so anything taken over from the
        // deleted task would show as another icon or a mark.
        give(gone, true, false, false, false, true);
        pool->deleteTodo(gone);

        // Handed a deleted task, setTodo() must leave before it changes anything: text, icon, mark
        // and dirty flag all stay as they were.
        row.setTodo(gone);

        QCOMPARE(row.titleLabel()->text(), QString("Kept"));
        QCOMPARE(row.statusIconName(), QString("ListAllDisabled"));
        QVERIFY(row.doneMarkName().isEmpty());
        QVERIFY(!row.isDirty());
    }

    void shouldClearTheDoneMarkWhenTheTaskIsUndone()
    {
        Todo* todo = task("Renew the passport");
        todo->is_done = true;
        TodoItemWidget row;
        row.setTodo(todo);
        QCOMPARE(row.doneMarkName(), QString("ListIsDone"));

        // The task is the same object as before, so setTodo() may not skip its work because the
        // pointer is unchanged.
        todo->is_done = false;
        row.setTodo(todo);

        QVERIFY(row.doneMarkName().isEmpty());
        QVERIFY(row.findChild<QLabel*>("ProjectIcons")->pixmap(Qt::ReturnByValue).isNull());
    }

    void shouldMakeNoWidgetForAnEmptyValue()
    {
        const int before = rowWidgetCount();
        // An invalid QVariant holds no task. Painting such a value must be harmless and create
        // nothing, while its size hint stays that of a full row, so a list can still lay it out.
        const TodoItemViewDelegate value = TodoItemViewDelegate::from(QVariant());
        QPixmap target(10, 10);
        QPainter painter(&target);
        value.paint(&painter, 0, 0);
        QCOMPARE(value.sizeHint(), QSize(785, 80));
        QVERIFY(!value.widget());
        QCOMPARE(rowWidgetCount(), before);
    }

    void shouldTellTapsFromDragsOnAListThatCannotScroll_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("taps");

        // The distance is the sum of both axes: 20 + 9 = 29 is still a tap, 20 + 10 = 30 is a
        // drag, and -15 with -15 also makes 30, so the direction does not matter.
        QTest::newRow("still") << QPoint(0, 0) << 1;
        QTest::newRow("29 px") << QPoint(20, 9) << 1;
        QTest::newRow("30 px") << QPoint(20, 10) << 0;
        QTest::newRow("30 px back") << QPoint(-15, -15) << 0;
    }

    void shouldTellTapsFromDragsOnAListThatCannotScroll()
    {
        QFETCH(QPoint, move);
        QFETCH(int, taps);
        // Three rows of 80 take 240 of the 396 pixels, so there is nothing to scroll and the view
        // has to tell a tap from a drag by the finger's distance.
        ListWindow list(400);
        QList<Todo*> todos = tasks(3);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        QCOMPARE(list.view->verticalScrollBar()->maximum(), 0);
        QSignalSpy clicked(list.view, &TodoListView::todoClicked);
        // Events sent to the QWindow take the same way through the application as real input; sent
        // to a widget they would skip the window's own delivery. It must be fetched after show().
        QWindow* window = list.window.windowHandle();

        const QPoint press = list.rowCentre(1);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(window, press + move);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, press + move);

        QTRY_COMPARE(clicked.count(), taps);
        if (taps) {
            QCOMPARE(clicked.at(0).at(0).value<Todo*>(), todos.at(1));
            // The tapped row keeps its pressed look after the release. The widget can be asked
            // because the row has been painted.
            QVERIFY(TodoItemViewDelegate::from(list.model->index(1, 0).data()).widget()->isPressed());
        }
        // The next tap starts afresh.
        clicked.clear();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, list.rowCentre(0));
        QTRY_COMPARE(clicked.count(), 1);
    }

    void shouldIgnoreAReleaseBelowTheLastRow()
    {
        ListWindow list(400);
        QList<Todo*> todos = tasks(2);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        QSignalSpy clicked(list.view, &TodoListView::todoClicked);

        // Two rows end at y = 160, so y = 300 lies inside the viewport but on no row.
        QTest::mouseClick(list.window.windowHandle(), Qt::LeftButton, Qt::NoModifier, list.at(QPoint(100, 300)));
        // Delivers whatever the release has queued, so the zero below is not simply read too
        // early.
        QCoreApplication::processEvents();

        QCOMPARE(clicked.count(), 0);
    }

    void shouldNotTapAtTheEndOfAFlick()
    {
        ListWindow list(400);
        QList<Todo*> todos = tasks(40);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        QVERIFY(list.view->verticalScrollBar()->maximum() > 0);
        QSignalSpy clicked(list.view, &TodoListView::todoClicked);
        QWindow* window = list.window.windowHandle();
        QScroller* scroller = QScroller::scroller(list.view->viewport());
        QSignalSpy states(scroller, &QScroller::stateChanged);

        // The centre of row 3 is near y = 280. Ten moves of 20 pixels carry the finger up to about
        // y = 80, still inside the window.
        QPoint pos = list.rowCentre(3);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pos);
        for (int i = 0; i < 10; ++i) {
            pos.ry() -= 20;
            // The 5 ms between moves spread them over time, which gives the scroller a speed to
            // carry on with after the release.
            QTest::mouseMove(window, pos, 5);
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pos, 5);
        // The list runs on after the release, so a late tap could still come until the scroller
        // has stopped.
        QTRY_VERIFY(scroller->state() == QScroller::Inactive);
        QCoreApplication::processEvents();

        // Without this and the scroll position below, the test would also pass if the drag had not
        // reached the scroller at all.
        QVERIFY(!states.isEmpty());
        QVERIFY(list.view->verticalScrollBar()->value() > 0);
        QCOMPARE(clicked.count(), 0);
    }

    void shouldLeaveTheHighlightWhenTheRememberedRowIsGone()
    {
        ListWindow list(400);
        QList<Todo*> todos = tasks(5);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        // Calls the slot directly, which makes row 4 the remembered one without any mouse events.
        list.view->indexClicked(list.model->index(4, 0));
        QCOMPARE(list.view->lastIndex().row(), 4);

        QList<Todo*> fewer = todos.mid(0, 2);
        list.model->setTodos(&fewer);
        list.view->restoreHighlight();
        // Painting gives both remaining rows their widgets; before that, widget() would have
        // nothing to ask.
        list.window.grab();

        for (int row = 0; row < 2; ++row)
            QVERIFY(!TodoItemViewDelegate::from(list.model->index(row, 0).data()).widget()->isPressed());
    }

    void shouldRepaintScrolledRowsFromTheirPictures()
    {
        ListWindow list(400);
        QList<Todo*> todos = tasks(30);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        list.window.grab();
        list.view->scrollToBottom();
        list.window.grab();
        // Made after both ends of the list have been painted once, so their first renders are not
        // counted and any count above 0 means that a stored picture was not used.
        RowPaintCounter renders;

        list.view->scrollToTop();
        list.window.grab();
        list.view->scrollToBottom();
        list.window.grab();

        QCOMPARE(renders.count, 0);
    }

    void shouldMakeWidgetsOnlyForPaintedRows()
    {
        const int before = rowWidgetCount();
        ListWindow list(400);
        // One task fills all the rows, so the test weighs the rows of the model and not 50000
        // tasks in the pool.
        Todo* todo = task("One of many");
        QList<Todo*> many;
        many.reserve(50000);
        for (int i = 0; i < 50000; ++i)
            many << todo;

        list.model->setTodos(&many);
        QVERIFY(list.show());
        list.window.grab();

        QCOMPARE(list.model->rowCount(), 50000);
        // With rows of 80, 396 / 80 gives 4 whole rows, and the 1 stands for the row cut off at
        // the bottom: at most 5 widgets for 50000 rows.
        const int visible = list.view->viewport()->height() / TodoItemWidget::RowHeight + 1;
        QVERIFY(rowWidgetCount() - before <= visible);
        // Guards the upper limit, which would also hold if nothing had been painted.
        QVERIFY(rowWidgetCount() - before > 0);
    }

    void shouldDrawAgainOnlyTheRowsWhoseLookChangedWhenRefilled()
    {
        // Six row heights less the margins leave room for all five rows, so a row missing from the
        // count cannot be one that was out of view.
        ListWindow list(6 * TodoItemWidget::RowHeight);
        QList<Todo*> todos = tasks(5);
        list.model->setTodos(&todos);
        QVERIFY(list.show());
        list.view->indexClicked(list.model->index(0, 0));
        list.window.grab();
        const int widgets = rowWidgetCount();
        RowPaintCounter renders;

        // The pressed task moves down a row, another gets a new title.
        todos.swapItemsAt(0, 1);
        todos.at(2)->format_string = "Renamed";
        list.model->setTodos(&todos);
        // The view lays the new rows out from the event loop, as in the program.
        QCoreApplication::processEvents();
        list.window.grab();

        // "Task 1" moves from row 0 to row 1 and loses its pressed look, and row 2 has a new
        // title: two renders. "Task 2" only moves up and is painted from its old picture.
        QCOMPARE(renders.count, 2);
        // The refill reuses the widgets of the tasks that were there before and makes no new ones.
        QCOMPARE(rowWidgetCount(), widgets);
        const auto row = [&list](int r) { return TodoItemViewDelegate::from(list.model->index(r, 0).data()); };
        QCOMPARE(row(1).todo(), todos.at(1));
        QVERIFY(!row(1).widget()->isPressed());
        QCOMPARE(row(2).widget()->titleLabel()->text(), QString("Renamed"));
    }

    void shouldKeepEachRowWithItsTaskWhenRowsChange()
    {
        ListWindow list(400);
        QList<Todo*> todos = tasks(4);
        list.model->setTodos(&todos);
        const auto taskAt = [&list](int r) { return TodoItemViewDelegate::from(list.model->index(r, 0).data()).todo(); };

        list.model->removeRow(1);
        QCOMPARE(taskAt(1), todos.at(2));
        // Puts a plain item that is no task on top, which moves the tasks to rows 1 to 3. The
        // model owns the item from here on.
        list.model->insertRow(0, new QStandardItem("header"));
        QCOMPARE(list.model->index(0, 0).data().toString(), QString("header"));
        QCOMPARE(taskAt(1), todos.at(0));
        QCOMPARE(taskAt(3), todos.at(3));
        // A row written to keeps its task beside the new value.
        QVERIFY(list.model->setData(list.model->index(2, 0), 7, Qt::UserRole));
        QCOMPARE(taskAt(2), todos.at(2));
        QCOMPARE(list.model->index(2, 0).data(Qt::UserRole).toInt(), 7);
        QCOMPARE(list.model->rowCount(), 4);
    }

    void shouldSaveTheRowsAsTheListPaintsThem()
    {
        struct Case {
            const char* title;
            bool alarm, attachment, recurrence, done;
        };
        // The ten cases cover each of the eight status icons and the done mark; the last one
        // repeats the plain look, to be shown pressed.
        const Case cases[] = {
            {"Call the plumber about the kitchen sink", true, false, true, false},
            {"Buy milk, bread and coffee", true, false, false, false},
            {"Renew the car insurance before the end of the month", true, true, true, false},
            {"Send the signed contract", true, true, false, false},
            {"Weekly team stand-up", false, false, true, false},
            {"Water the plants", false, false, false, false},
            {"Monthly budget review", false, true, true, false},
            {"Scan the passport", false, true, false, false},
            {"Book the dentist", false, false, false, true},
            {"Pick up the dry cleaning", false, false, false, false},
        };
        QList<Todo*> todos;
        for (const Case& c : cases) {
            Todo* todo = task(c.title);
            // The false stands for the second alarm, which does not change the icon.
            give(todo, c.alarm, false, c.attachment, c.recurrence, c.done);
            todos << todo;
        }
        // In a window of the phone's size: the first rows, then the last ones.
        ListWindow list(Screenshots::WindowHeight);
        list.model->setTodos(&todos);
        QVERIFY(Screenshots::showFramed(&list.window));
        VERIFY_SCREEN(&list.window);
        QVERIFY(Screenshots::save(&list.window, "TodoItemWidget.png"));
        list.view->scrollToBottom();
        // Row 9 is the last of the ten. It is pressed after scrolling, so the second picture shows
        // it in view with the pressed background.
        list.view->indexClicked(list.model->index(9, 0));
        QCoreApplication::processEvents();
        VERIFY_SCREEN(&list.window);
        QVERIFY(Screenshots::save(&list.window, "TodoItemWidget-last.png"));
        QVERIFY(TodoItemViewDelegate::from(list.model->index(9, 0).data()).widget()->isPressed());
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TodoRowsTest)
#include "todorowstest.moc"
