// The task list's option dialogs (sort, display filter, page size) and its clean-up.
#include "Binary.h"
#include "Field.h"
#include "LogCapture.h"
#include "NewTaskDates.h"
#include "FrameBar.h"
#include "ProgressIndicator.h"
#include "Recurrence.h"
#include "StoreProbe.h"
#include "TaskCleanup.h"
#include "TodoViewFixture.h"
#include "WindowFrame.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QSettings>

#include <functional>
#include <memory>

using namespace HomeFixture;
using namespace TodoViewFixture;

namespace {

// Calls back on each event of the type that reaches the widget.
class EventCounter : public QObject
{
public:
    // Watches a single widget and hands over no event details. Callbacks here capture locals by
    // reference, so declare the counter after them: it is then destroyed first and stops filtering
    // before they go.
    EventCounter(QWidget* widget, QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The callback runs before the widget handles the event, so during a paint it sees the
        // state the widget is about to be painted in.
        if (event->type() == m_type)
            m_seen();
        // The widget still gets the event; the filter only looks on.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// Finds a dialog among all descendants of the view by its exact title, and returns null if none is
// open.
QDialog* dialogTitled(TodoView* view, const QString& title)
{
    const QList<QDialog*> dialogs = view->findChildren<QDialog*>();
    for (QDialog* dialog : dialogs) {
        // The title alone is not enough, because a closed dialog can remain a child of the view
        // until its deletion runs from the event loop.
        if (dialog->windowTitle() == title && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Opens the dialog through its menu entry and picks the row as a tap would.
QDialog* choose(TodoView* view, const char* entryName, const QString& title, int row)
{
    // The dialog is looked up right after this call, so the menu entry must open it and return. A
    // dialog that ran its own event loop would keep trigger() from returning.
    entry(view, entryName)->trigger();
    QDialog* dialog = dialogTitled(view, title);
    if (!dialog)
        return nullptr;
    auto* list = dialog->findChild<QListWidget*>();
    // Emits the list's own signal, so the connected slot runs inside this line and the choice has
    // been acted on when choose() returns. A dialog returned from here may therefore be closed
    // already; null means that it did not open.
    emit list->clicked(list->model()->index(row, 0));
    return dialog;
}

// Reads with a settings object of its own, so the value is what was stored and not what Config
// holds in memory. A missing key gives an invalid QVariant, whose toInt() is 0.
QVariant storedSetting(const QString& key)
{
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    return settings.value(key);
}

// The tasks' notes in the file, read by a connection of the test's own.
QStringList storedTaskNotes()
{
    QStringList notes;
    // Leaves out the samples that belong to recurrences and sorts by note, so the result can be
    // compared with a literal list whatever order the tasks were written in.
    const QList<QVariantMap> rows = StoreProbe::rows(
        Tavix::Paths::databaseFile(),
        QStringLiteral("SELECT note FROM TODO_PROJECT WHERE is_sample = 0 ORDER BY note"));
    for (const QVariantMap& row : rows)
        notes << row.value(QStringLiteral("note")).toString();
    return notes;
}

// A task with a field, an alarm and an attachment of its own.
Tavix::Todo* addFullTask(Tavix::Pool* pool, const QString& note, const QDateTime& start, const QDateTime& end,
                         bool done)
{
    // The children are there so that a clean-up can be checked for leaving none of them behind.
    // Each carries a link to the task, and the pool given decides which program seems to have made
    // them.
    Tavix::Todo* task = addTask(pool, note, start, end);
    task->is_done = done;
    Tavix::Field* field = pool->newField();
    field->setFieldType(pool->fieldTypeById(1));
    field->value = note;
    task->addField(field);
    // The alarm rings ten minutes ahead: a start at 8:00 gives 7:50.
    addAlarm(pool, task, start.addSecs(-600));
    Tavix::Binary* binary = pool->newBinary();
    binary->note = note;
    binary->type = Tavix::Text;
    task->addBinary(binary);
    return task;
}

// Each stored task (samples too) with how many fields, alarms and attachments the file
// holds for it, as "note f/a/b", sorted; and the rows whose task is not in the file.
QStringList storedTasksWithChildren()
{
    // %1 becomes the name of a child table. Each table is counted in a subquery of its own, since
    // joining all three would multiply the counts: two fields and two alarms would come out as
    // four of each.
    const QString each = QStringLiteral("(SELECT COUNT(*) FROM %1 c WHERE c.todo_id = t.todo_id)");
    QStringList tasks;
    const QList<QVariantMap> rows = StoreProbe::rows(
        Tavix::Paths::databaseFile(),
        QStringLiteral("SELECT t.note AS name, %1 AS f, %2 AS a, %3 AS b "
                       "FROM TODO_PROJECT t")
            .arg(each.arg("FIELD"), each.arg("ALARM"), each.arg("BINARY")));
    for (const QVariantMap& row : rows) {
        tasks << QStringLiteral("%1 %2/%3/%4").arg(row.value("name").toString(), row.value("f").toString(),
                                                   row.value("a").toString(), row.value("b").toString());
    }
    // Counts the child rows that point to a task no longer in the file, which the query above
    // cannot see because it starts from the tasks.
    const QString orphans = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE todo_id NOT IN (SELECT todo_id FROM TODO_PROJECT))");
    const int orphaned = StoreProbe::cell(Tavix::Paths::databaseFile(),
                                          QStringLiteral("SELECT %1 + %2 + %3").arg(orphans.arg("FIELD"), orphans.arg("ALARM"),
                                                                                   orphans.arg("BINARY")))
                             .toInt();
    // An intact file adds no line, so the expected lists need not mention orphans. Any left over
    // add an entry such as "2 rows without their task", which makes the comparison fail and says
    // why.
    if (orphaned > 0)
        tasks << QStringLiteral("%1 rows without their task").arg(orphaned);
    // Capitals sort before small letters, so "Morning run" comes ahead of "done late tonight" in
    // the expected lists. Sorting after the orphan line is added keeps the order fixed with it
    // too.
    std::sort(tasks.begin(), tasks.end());
    return tasks;
}

} // namespace

// Each test fills the file with fillStore(), loads it with startPool(), shows a list with open()
// and picks an option with choose(). The checks then look at the view, at the pool and, through
// separate connections, at the file itself.
class TodoViewOptionsTest : public QObject
{
    Q_OBJECT

    TodoView* view = nullptr;

    void open(int kind)
    {
        // The base title matters to later checks: the view adds the page range to it, as in "Tasks
        // (0-25)".
        view->setWindowTitle(kind == TodoViewDataset::Today ? "Today" : "Tasks");
        QVERIFY(whenShown(view, [this, kind]() { view->setDataset(kind); }));
    }

private slots:
    void init()
    {
        // Old data goes before anything reads it, and the answers and the clock are set before the
        // view exists, so the view sees the fixed time from its first moment.
        resetUserData();
        answerDialogs(QMessageBox::Yes);
        // At 10:00 the tasks of the clean-up tests fall on both sides of now, and one ends exactly
        // on it.
        Tavix::Clock::setFixed(today(10));
        view = new TodoView;
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanup()
    {
        // The view goes before the pool, because it shows the pool's tasks and must not outlive
        // them.
        delete view;
        view = nullptr;
        Dialogs::setAnswerer({});
        Tavix::Clock::setFixed(QDateTime());
        // A test that failed before startPool() has no pool to delete. Deleting it here makes the
        // next test load its own file anew.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldOfferFingerSizedRows_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("title");
        // The second column is compared with the window title in full, so it has to follow any
        // change of the dialog's wording.
        QTest::newRow("sort") << "actionSort" << "Select sort type";
        QTest::newRow("display") << "actionDisplay" << "Select display type";
        QTest::newRow("page size") << "actionPageSize" << "Select batch size";
        QTest::newRow("clean-up") << "actionCleanup" << "Select cleanup type";
    }

    // Every list a finger picks from: rows of 70 pixels or more, each entry whole or
    // elided, nothing to scroll sideways, on the screen.
    void shouldOfferFingerSizedRows()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, title);
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        // The temporary byte array lives until the end of this statement, which covers the call.
        // Keeping the pointer in a variable would leave it dangling.
        entry(view, entryName.toLatin1().constData())->trigger();
        QDialog* dialog = dialogTitled(view, title);
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>();
        // The null check comes first, so a dialog without a list fails here instead of crashing in
        // count().
        QVERIFY(list && list->count() > 1);
        QVERIFY(dialog->width() <= 800 && dialog->height() <= 424);
        for (int row = 0; row < list->count(); ++row) {
            const QRect rect = list->visualItemRect(list->item(row));
            QVERIFY2(rect.height() >= 70, qPrintable(list->item(row)->text()));
            QVERIFY(rect.width() <= list->viewport()->width());
        }
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Closes without a choice, so no option changes and no task is deleted.
        dialog->close();
    }

    void shouldSortByTheChosenOrderAndStoreIt()
    {
        fillStore([](Tavix::Pool* pool) {
            // Stored in the order 12, 14, 8 o'clock, so neither the order of writing nor its
            // reverse can pass for the ascending order expected below.
            addTask(pool, "second", today(12));
            addTask(pool, "third", today(14));
            addTask(pool, "first", today(8));
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);

        QVERIFY(whenShown(view, [this] { QVERIFY(choose(view, "actionSort", "Select sort type", 3)); }));

        QCOMPARE(entry(view, "actionSort")->text(), QStringLiteral("Sort by: start (asc)"));
        QCOMPARE(Config::instance()->taskListSortBy, 3);
        QCOMPARE(shownNotes(view), QStringList({"first", "second", "third"}));
        QVERIFY(!dialogTitled(view, "Select sort type"));
        // The stored order is read after the view is hidden, whereas the page size test reads its
        // value with the view still open.
        view->hide();
        QCOMPARE(storedSetting("TaskListSortBy").toInt(), 3);
    }

    void shouldShowTheFirstPageOfDoneTasksOnly()
    {
        fillStore([](Tavix::Pool* pool) {
            // 130 open and 3 done tasks make enough pages for two steps to the right to reach page
            // 2.
            for (int i = 0; i < 130; ++i)
                addTask(pool, QStringLiteral("open %1").arg(i));
            for (int i = 0; i < 3; ++i)
                addTask(pool, QStringLiteral("done %1").arg(i))->is_done = true;
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->currentPage(), 2);

        QVERIFY(whenShown(view, [this] { QVERIFY(choose(view, "actionDisplay", "Select display type", 1)); }));

        // Three tasks fit on one page, so page 2 no longer exists under the new filter. The view
        // has to go back to page 0 or it would show nothing.
        QCOMPARE(view->currentPage(), 0);
        QCOMPARE(shownNotes(view).size(), 3);
        for (const QString& note : shownNotes(view))
            QVERIFY(note.startsWith("done"));
        QCOMPARE(entry(view, "actionDisplay")->text(), QStringLiteral("Display: Done tasks"));
    }

    void shouldSaveAndShowTheChosenPageSize()
    {
        fillStore([](Tavix::Pool* pool) {
            // Thirty tasks are more than the chosen 25, so the page is full and the count below
            // shows the limit at work and not just the size of the store.
            for (int i = 0; i < 30; ++i)
                addTask(pool, QStringLiteral("task %1").arg(i));
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);

        QVERIFY(whenShown(view, [this] { QVERIFY(choose(view, "actionPageSize", "Select batch size", 1)); }));

        QCOMPARE(storedSetting("ListBatchSize").toInt(), 25);
        QCOMPARE(view->windowTitle(), QStringLiteral("Tasks  (0-25)"));
        QCOMPARE(entry(view, "actionPageSize")->text(), QStringLiteral("Page size: 25"));
        QCOMPARE(shownNotes(view).size(), 25);
    }

    // Kind is the list shown and display the row picked in the filter dialog: 0 is not done, 1 is
    // done, and with 2 the filter is left as it is. Rules 0 to 4 are done, expired, expired and
    // done, the current view, and the whole database.
    void shouldCleanUpByRule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("display");
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("kept");

        // The confirmation texts are compared character for character, spaces and line breaks
        // included.
        const QString done = "This will delete all your done tasks in the current view.\nDo you want to continue?";
        const QString expired = "This will delete all your expired tasks in the current view.Expired tasks are the "
                                "ones whose end date is already passed.\nDo you want to continue?";
        const QString expiredDone = "This will delete every task in the current view which is both done and "
                                    "expired.Expired tasks are the ones whose end date is already passed.\nDo you "
                                    "want to continue?";
        const QString view = "This will delete every task in the current view. \nDo you want to continue?";
        const QString all = "This will delete all of your tasks. \nDo you want to continue?";
        // In the sorted order of storedNotes(). The series is not in it, because its sample is no
        // task of the user's; the end of the test checks it separately.
        const QStringList everything = {"done late tonight", "done this morning", "done yesterday", "ended at nine",
                                        "ends at eleven", "ends at ten", "undated"};
        const int things = TodoViewDataset::Things;
        const int todayList = TodoViewDataset::Today;
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;

        QTest::newRow("no deletes nothing") << things << 2 << 0 << no << done << everything;
        // The clock stands at 10:00 and "ends at ten" goes, so an end equal to now counts as
        // expired. "done late tonight" ends at 23:59:45 and stays, and so does the undated task,
        // which has no end to pass.
        QTest::newRow("expired") << things << 2 << 1 << yes << expired
                                 << QStringList({"done late tonight", "ends at eleven", "undated"});
        // Both conditions must hold: "ended at nine" is expired but open, "done late tonight" is
        // done but not over. Just this morning's and yesterday's done tasks go.
        QTest::newRow("expired done") << things << 2 << 2 << yes << expiredDone
                                      << QStringList({"done late tonight", "ended at nine", "ends at eleven",
                                                      "ends at ten", "undated"});
        // The rule works on the list shown and not on the store: yesterday's done task is outside
        // today's list and stays. So does the one that starts at 23:59:30, which today's list is
        // expected not to hold.
        QTest::newRow("done on today") << todayList << 2 << 0 << yes << done
                                       << QStringList({"done late tonight", "done yesterday", "ended at nine",
                                                       "ends at eleven", "ends at ten", "undated"});
        // The four tasks that go are the ones today's list shows: this morning's done one and
        // those ending at nine, ten and eleven.
        QTest::newRow("current view of today") << todayList << 2 << 3 << yes << view
                                               << QStringList({"done late tonight", "done yesterday", "undated"});
        // The filter narrows what the current view means: with done tasks shown, the three done
        // ones go and the open ones stay.
        QTest::newRow("current view with the done filter")
            << things << 1 << 3 << yes << view
            << QStringList({"ended at nine", "ends at eleven", "ends at ten", "undated"});
        // Filter and rule exclude each other, so the user confirms and still nothing is deleted.
        QTest::newRow("done with the not-done filter") << things << 0 << 0 << yes << done << everything;
        // The one rule that goes beyond the view: it also takes the recurrences and their samples.
        QTest::newRow("in database") << things << 2 << 4 << yes << all << QStringList();
    }

    void shouldCleanUpByRule()
    {
        QFETCH(int, kind);
        QFETCH(int, display);
        QFETCH(int, rule);
        QFETCH(int, answer);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, kept);
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "ended at nine", today(8), today(9));
            addTask(pool, "ends at ten", today(9), today(10));
            addTask(pool, "ends at eleven", today(9), today(11));
            addTask(pool, "undated", NewTaskDates::noDate());
            addTask(pool, "done this morning", today(7), today(8))->is_done = true;
            addTask(pool, "done late tonight", today(23, 59, 30), today(23, 59, 45))->is_done = true;
            addTask(pool, "done yesterday", today(9).addDays(-1), today(10).addDays(-1))->is_done = true;
            // A series from tomorrow on, there to show that rules 0 to 3 leave the recurrence and
            // its sample in place.
            addSeries(pool, "Morning run", today(7).addDays(1));
        });
        QVERIFY(startPool());
        open(kind);
        if (display != 2)
            QVERIFY(whenShown(view, [&] { QVERIFY(choose(view, "actionDisplay", "Select display type", display)); }));
        // Must be set before choose(), because the question is asked and answered inside that
        // call.
        answerDialogs(QMessageBox::StandardButton(answer));

        QDialog* dialog = choose(view, "actionCleanup", "Select cleanup type", rule);

        QVERIFY(dialog);
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QStringLiteral("Task cleanup confirmation"));
        QCOMPARE(Dialogs::requests().first().text, confirmation);
        // Comes straight after the choice with no wait, so the store has to be written by the time
        // choose() returns.
        QCOMPARE(storedNotes(), kept);
        // The dialog stays for another choice only after a No.
        QCOMPARE(dialog->isVisible(), answer == QMessageBox::No);
        if (answer == QMessageBox::No) {
            // No row stays marked, and the list can still be left without a choice.
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("optionList"));
            QVERIFY(list->selectedItems().isEmpty());
            QCOMPARE(list->currentRow(), -1);
            // Turns null when the dialog is deleted. Escape hides it at once, but the deletion
            // comes from the event loop, hence the check that waits.
            QPointer<QDialog> left(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
            QTRY_VERIFY(!left);
            QCOMPARE(storedNotes(), kept);
        }
        Tavix::Pool* pool = Tavix::Pool::instance();
        // Both lists are empty under rule 4 and filled under every other, the refused clean-up
        // included, since that one uses rule 0.
        QCOMPARE(pool->recurrences->isEmpty(), rule == 4);
        QCOMPARE(pool->samples->isEmpty(), rule == 4);
    }

    void shouldWriteTheCleanUpBeforeTheListCloses_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("done tasks") << 0 << QStringList{"open"};
        QTest::newRow("all in view") << 3 << QStringList();
    }

    // A program ended while the list is still open keeps the clean-up: the file holds
    // it as soon as the user said Yes.
    void shouldWriteTheCleanUpBeforeTheListCloses()
    {
        QFETCH(int, rule);
        QFETCH(QStringList, kept);
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "open");
            addTask(pool, "paid")->is_done = true;
            addTask(pool, "posted")->is_done = true;
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        // Shows that all three tasks are in the file before the clean-up, so their absence
        // afterwards is its doing.
        QCOMPARE(storedTaskNotes(), (QStringList{"open", "paid", "posted"}));
        QVERIFY(whenShown(view, [this, rule] { choose(view, "actionCleanup", "Select cleanup type", rule); }));
        // The view is still open when the file is read below, so the deletion cannot have been
        // written by closing it.
        QVERIFY(view->isVisible());
        QCOMPARE(storedTaskNotes(), kept);
    }

    void shouldDeleteTheRulesTasksWithTheirRowsAndKeepAnotherProgramsWrite_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("kept");
        const QString meanwhile = "written meanwhile 1/1/1";
        const QString sample = "Morning run 1/1/1";
        const QString endedAtNine = "ended at nine 1/1/1";
        const QString endsAtEleven = "ends at eleven 1/1/1";
        const QString doneThisMorning = "done this morning 1/1/1";
        const QString doneTonight = "done late tonight 1/1/1";
        // Both done tasks go, whatever their end. "expired" below takes the two that ended before
        // 10:00, and "expired done" takes this morning's alone, the one task in both groups.
        QTest::newRow("done") << 0 << QStringList{sample, endedAtNine, endsAtEleven, meanwhile};
        QTest::newRow("expired") << 1 << QStringList{sample, doneTonight, endsAtEleven, meanwhile};
        QTest::newRow("expired done") << 2 << QStringList{sample, doneTonight, endedAtNine, endsAtEleven, meanwhile};
        QTest::newRow("all in view") << 3 << QStringList{sample, meanwhile};
        // The sample goes with its recurrence, so all that remains is the task this program has
        // not loaded.
        QTest::newRow("all in database") << 4 << QStringList{meanwhile};
    }

    // The clean-up removes from the file exactly the tasks its rule picks, each with its
    // field, alarm and attachment, and nothing that another program wrote after this one
    // loaded the store, though that task, done and expired, fits every rule.
    void shouldDeleteTheRulesTasksWithTheirRowsAndKeepAnotherProgramsWrite()
    {
        QFETCH(int, rule);
        QFETCH(QStringList, kept);
        fillStore([](Tavix::Pool* pool) {
            addFullTask(pool, "ended at nine", today(8), today(9), false);
            addFullTask(pool, "ends at eleven", today(9), today(11), false);
            addFullTask(pool, "done this morning", today(7), today(8), true);
            addFullTask(pool, "done late tonight", today(23, 59, 30), today(23, 59, 45), true);
            Tavix::Recurrence* series = addSeries(pool, "Morning run", today(7).addDays(1));
            // Gives the sample a name, because the query lists samples by their note as well.
            series->sample->note = QStringLiteral("Morning run");
            // The sample gets its field, alarm and attachment by hand, as addFullTask() makes a
            // new task. With one of each it reads 1/1/1 like the others, and a child lost by
            // mistake would show.
            Tavix::Field* field = pool->newField();
            field->setFieldType(pool->fieldTypeById(1));
            series->sample->addField(field);
            addAlarm(pool, series->sample, today(7).addDays(1).addSecs(-600));
            Tavix::Binary* binary = pool->newBinary();
            binary->type = Tavix::Text;
            series->sample->addBinary(binary);
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        // Must come after startPool(): written earlier, the task would be loaded with the rest and
        // rightly deleted.
        fillStore([](Tavix::Pool* other) { addFullTask(other, "written meanwhile", today(6), today(7), true); });

        QVERIFY(whenShown(view, [this, rule] { QVERIFY(choose(view, "actionCleanup", "Select cleanup type", rule)); }));

        QCOMPARE(storedTasksWithChildren(), kept);
        // Deleting the sample would leave its rule behind if the recurrence had a separate fate,
        // so its table is counted too.
        QCOMPARE(StoreProbe::cell(Tavix::Paths::databaseFile(), "SELECT COUNT(*) FROM RECURRENCE").toInt(),
                 rule == 4 ? 0 : 1);
    }

    void shouldShowTheBusySignAndFreeTheStoreBetweenBatches_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::newRow("one batch") << 3;
        // Two tasks more than the first batch takes, so at least a second write is needed.
        QTest::newRow("several batches") << TaskCleanup::FirstBatchSize + 2;
    }

    // Each write of the clean-up happens under the busy sign, and a large clean-up lets
    // the store go between its batches: another program finds the file free while the
    // rule's tasks are still being deleted. The sign is gone at the end.
    void shouldShowTheBusySignAndFreeTheStoreBetweenBatches()
    {
        QFETCH(int, tasks);
        fillStore([tasks](Tavix::Pool* pool) {
            addTask(pool, "open");
            for (int i = 0; i < tasks; ++i)
                addTask(pool, QStringLiteral("done %1").arg(i))->is_done = true;
        });
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        QList<bool> signShown;
        QList<int> doneLeft;
        // The handler runs in the middle of the clean-up, once for each time the pool reports its
        // alarms written, and takes a sample of the sign and of the file. It needs the pool, so it
        // is connected after startPool().
        connect(Tavix::Pool::instance(), &Tavix::Pool::alarmsWritten, this, [&] {
            signShown << Tavix::Platform::isProgressIndicatorShown(view->window());
            // Both lists grow together, so entries with the same position describe the same
            // moment.
            doneLeft << StoreProbe::cell(Tavix::Paths::databaseFile(),
                                         "SELECT COUNT(*) FROM TODO_PROJECT WHERE is_done = 1")
                            .toInt();
        });

        QVERIFY(whenShown(view, [this] { QVERIFY(choose(view, "actionCleanup", "Select cleanup type", 0)); }));

        QVERIFY(!signShown.isEmpty());
        // Holds for an empty list as well, which is why the check above asks for at least one
        // sample.
        QVERIFY(!signShown.contains(false));
        QVERIFY(!Tavix::Platform::isProgressIndicatorShown(view->window()));
        QCOMPARE(doneLeft.last(), 0);
        // With a batch of n and n + 2 done tasks, the first sample should still find about 2 in
        // the file. A single batch may well leave 0 in its first sample, so it is exempt.
        if (tasks > TaskCleanup::FirstBatchSize)
            QVERIFY2(doneLeft.first() > 0, "the store was held until the whole clean-up was written");
        QCOMPARE(storedTaskNotes(), QStringList{"open"});
    }

    // From the Yes on, the list shows under the busy sign: the choice is gone before the
    // clean-up writes, the bar names the list and turns the sign, and the list has been
    // painted, dimmed, in the place the choice left.
    void shouldShowTheListDimmedUnderTheBusySignFromTheStart()
    {
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "open");
            for (int i = 0; i < 3; ++i)
                addTask(pool, QStringLiteral("done %1").arg(i))->is_done = true;
        });
        QVERIFY(startPool());
        // The frame is a local owner and is gone before cleanup() deletes the view.
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        // The view was already shown in init(), before there was a frame. Hiding and showing it
        // again brings it up with the frame in place.
        view->hide();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        open(TodoViewDataset::Things);
        int dimmedPaints = 0;
        EventCounter paints(view, QEvent::Paint, [this, &dimmedPaints] {
            // Looked up at each paint, because the veil may not exist yet when the first ones
            // come.
            const QWidget* veil = view->findChild<QWidget*>(QStringLiteral("busyVeil"));
            // Paints beneath the open choice do not count: the user must have seen the dimmed list
            // in the place the dialog left.
            if (veil && veil->isVisible() && !dialogTitled(view, "Select cleanup type"))
                ++dimmedPaints;
        });
        // Faults are gathered as text and checked at the end, because a QVERIFY inside the handler
        // would leave the handler and not the test. One run can thus report several of them.
        QStringList wrong;
        bool written = false;
        connect(Tavix::Pool::instance(), &Tavix::Pool::alarmsWritten, this, [&] {
            // Judges the first write alone, since everything has to be in place before the
            // clean-up touches the file.
            if (written)
                return;
            written = true;
            if (dialogTitled(view, "Select cleanup type"))
                wrong << "the choice still shows";
            if (frame->topWindow() != view)
                wrong << "the list is not the top window";
            // The title is compared with the view's at this moment, so a page range in it is taken
            // into account.
            if (!frame->bar()->isBusy() || frame->bar()->title() != view->windowTitle())
                wrong << QStringLiteral("the bar reads \"%1\"%2")
                             .arg(frame->bar()->title(), frame->bar()->isBusy() ? "" : " with no sign");
            if (dimmedPaints == 0)
                wrong << "the list was not painted under its veil";
        });

        QVERIFY(whenShown(view, [this] { QVERIFY(choose(view, "actionCleanup", "Select cleanup type", 0)); }));

        // If the handler had not run, the list of faults would be empty and the next check would
        // pass without having looked at anything.
        QVERIFY(written);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        // The sign has to stop again once the clean-up is through.
        QVERIFY(!frame->bar()->isBusy());
        QCOMPARE(storedTaskNotes(), QStringList{"open"});
    }

    void shouldWarnWhenAChoiceHasNoDialog()
    {
        QVERIFY(startPool());
        open(TodoViewDataset::Things);
        LogCapture log;
        // Calls the slot by name and not from a dialog's list, so it has no sender to find the
        // dialog by. It must log the warning and carry on, and whenShown() must still succeed.
        QVERIFY(whenShown(view, [this] {
            QMetaObject::invokeMethod(view, "batchOptionClicked", Q_ARG(QModelIndex, QModelIndex()));
        }));
        // Exactly one warning: none would hide the problem, and more would mean that the slot went
        // on looking.
        QCOMPARE(log.count("Sender's parent is NULL! This is baaad!"), 1);
    }
};

// Runs init() and cleanup() around each test function and around each data row, so every row
// starts with a new view and fresh data.
QTEST_MAIN(TodoViewOptionsTest)
#include "todoviewoptionstest.moc"
