// The new-task chooser: its modes, the dates of a new task, and the attachment roads
// with a stand-in attachment editor.
#include "Binary.h"
#include "HomeFixture.h"
#include "LogCapture.h"
#include "NewTaskDates.h"
#include "PopupWindow.h"
#include "NativeWindow.h"
#include "StoreLocker.h"
#include "TaskEditorEntry.h"
#include "Window.h"

#include <QLabel>
#include <QSignalSpy>

using namespace HomeFixture;

// An attachment editor of the tests: when its window hides it adds the given number of
// attachments to its task, as the real editors do.
class StandInEditor : public QWidget
{
    Q_OBJECT

public:
    // The count is copied when the editor is made, so a later change of the fixture's count does
    // not reach an editor that is already open.
    StandInEditor(Tavix::Todo* task, int attachments) : m_task(task), m_attachments(attachments) {}

signals:
    void binaryCreated(Tavix::Binary* binary);

protected:
    // Attachments are made here, before the base class handles the event, because hiding is what
    // ends an edit. With a count of 0 the loop does nothing and no signal goes out, which gives
    // the tests an editor that made nothing.
    void hideEvent(QHideEvent* event) override
    {
        for (int i = 0; i < m_attachments; ++i) {
            Tavix::Binary* binary = nullptr;
            {
                // The locker lives only in this block. It covers making the attachment and tying
                // it to the task, and is gone before binaryCreated goes out, so the slots do not
                // run under it.
                Tavix::StoreLocker locker;
                binary = Tavix::Pool::instance()->newBinary();
                binary->type = Tavix::Picture;
                // The link is set from both sides: the attachment names its task, and the task
                // lists the attachment. The tests compare that list with the chooser's own.
                binary->setTodo(m_task);
                m_task->addBinary(binary);
            }
            emit binaryCreated(binary);
        }
        QWidget::hideEvent(event);
    }

private:
    Tavix::Todo* m_task;
    int m_attachments;
};

namespace {

// A time on 12 May 2026, the day init() fixes the clock to, so at(0) and at(23, 59) are the bounds
// of "today" in these tests.
QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 5, 12), QTime(hour, minute));
}

QString header(PopupWindow* chooser)
{
    return chooser->findChild<QLabel*>("label")->text();
}

} // namespace

// Each test gets a new chooser and a clock fixed at 14:00. The task pool and the task editor's
// opener are set up once and carry over, so a test must not expect an empty store.
class PopupWindowTest : public QObject
{
    Q_OBJECT

    PopupWindow* chooser = nullptr;
    // How many attachments the next stand-in editor makes, and the last one made.
    int attachments = 0;
    // Becomes null by itself when the editor is destroyed, which is how a test sees that the
    // chooser released it.
    QPointer<StandInEditor> editor;

    // The factory reads the attachment count when the chooser opens the editor, not when it is
    // plugged in, so the count has to be set before the click. It also holds a pointer to this
    // object, and cleanup() replaces it with an empty one.
    void plugInStandIn(PopupWindow::Attachment kind)
    {
        PopupWindow::setAttachmentEditor(kind, [this](Tavix::Todo* task, PopupWindow* owner) -> QWidget* {
            auto* made = new StandInEditor(task, attachments);
            connect(made, &StandInEditor::binaryCreated, owner, &PopupWindow::binaryCreated);
            editor = made;
            return made;
        });
    }

    // The task editor as the chooser sees it: a window of its own around the task it was
    // handed, with the attachments made for it.
    QPointer<Window> taskEditor;
    Tavix::Todo* editedTask = nullptr;
    QList<Tavix::Binary*> editedBinaries;

    // Records what the chooser hands over, so that tests can compare it with the task they know.
    // The values stay until init() resets them.
    void plugInTaskEditor()
    {
        TaskEditorEntry::setOpener([this](Tavix::Todo* task, const QList<Tavix::Binary*>& binaries, Window* parent) {
            editedTask = task;
            editedBinaries = binaries;
            taskEditor = new NativeWindow<QWidget>(new QWidget, parent);
            taskEditor->show();
            return taskEditor.data();
        });
    }

    // Taps the button, then closes the editors it opened and waits for the road's end.
    Tavix::Todo* runRoad(const char* button, int made)
    {
        // Set before the click, since the click opens the editor and the editor takes the count at
        // once.
        attachments = made;
        chooser->findChild<QAbstractButton*>(QLatin1String(button))->click();
        Tavix::Todo* task = chooser->pendingTodo();
        // A null result means that the road did not open or did not end; callers check for it
        // before they use the task.
        if (!editor || !task)
            return nullptr;
        // The spy has to exist before the window hides, or an end reported during hide() would be
        // lost.
        QSignalSpy ended(chooser, &PopupWindow::updateMainWindow);
        Window::fromWidget(editor)->hide();
        (void)QTest::qWaitFor([&]() { return !ended.isEmpty() || (taskEditor && taskEditor->contentWidget()->isVisible()); }, 5000);
        // The wait above stops at the end of the road or at an open task editor. In the second
        // case the road is not over yet, and the task editor has to be hidden first.
        if (taskEditor && taskEditor->contentWidget()->isVisible())
            taskEditor->hide();
        // QSignalSpy::wait() only sees signals that arrive after it is called, so it is skipped
        // when the end has already come; otherwise it would run into its 5 seconds.
        if (ended.isEmpty() && !ended.wait(5000))
            return nullptr;
        return task;
    }

private slots:
    void initTestCase()
    {
        resetUserData();
        QVERIFY(Tavix::Pool::instance()->start());
        plugInTaskEditor();
    }

    void init()
    {
        answerDialogs();
        // Fixed before the chooser is built, so nothing in it can see the real time.
        Tavix::Clock::setFixed(at(14, 0));
        chooser = new PopupWindow;
        editedTask = nullptr;
        editedBinaries.clear();
    }

    void cleanup()
    {
        delete chooser;
        chooser = nullptr;
        for (int kind = PopupWindow::Photo; kind <= PopupWindow::Sketch; ++kind)
            PopupWindow::setAttachmentEditor(PopupWindow::Attachment(kind), {});
        Dialogs::setAnswerer({});
        Tavix::Clock::setFixed(QDateTime());
    }

    void shouldShowTheHeaderOfItsMode()
    {
        QCOMPARE(header(chooser), QStringLiteral("New task:"));
        chooser->setForToday(true);
        QCOMPARE(header(chooser), QStringLiteral("New task for today:"));
        chooser->setSlotTime(at(14, 35));
        QCOMPARE(header(chooser), QStringLiteral("New task at: ") + Tavix::Pool::localizedDateTime(at(14, 35)));
        // A language change keeps the header of the mode.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers the event before it returns, so the header can be checked right
        // away.
        QCoreApplication::sendEvent(chooser, &change);
        QCOMPARE(header(chooser), QStringLiteral("New task at: ") + Tavix::Pool::localizedDateTime(at(14, 35)));
        chooser->setForToday(false);
        QCOMPARE(header(chooser), QStringLiteral("New task:"));
    }

    void shouldDateANewTaskByMode_data()
    {
        QTest::addColumn<bool>("forToday");
        QTest::addColumn<bool>("slot");
        QTest::addColumn<bool>("clearSlot");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("format");
        const QDateTime none = NewTaskDates::noDate();
        QTest::newRow("normal") << false << false << false << none << none << "";
        QTest::newRow("today") << true << false << false << at(0) << at(23, 59) << "";
        // A slot is a moment, not a span: 14:35 is both start and end.
        QTest::newRow("calendar slot") << false << true << false << at(14, 35) << at(14, 35) << "%-1%";
        QTest::newRow("today, then a slot: today wins") << true << true << false << at(0) << at(23, 59) << "";
        // setForToday(false) also drops a slot set before it, so the result equals that of the
        // normal row.
        QTest::newRow("slot cleared by the home") << false << true << true << none << none << "";
    }

    void shouldDateANewTaskByMode()
    {
        QFETCH(bool, forToday);
        QFETCH(bool, slot);
        QFETCH(bool, clearSlot);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, format);
        chooser->setForToday(forToday);
        if (slot)
            chooser->setSlotTime(at(14, 35));
        if (clearSlot)
            chooser->setForToday(false);
        // The task comes straight from the pool, so initNewTodo() is tested without any road. It
        // is deleted at the end because the pool outlives the test.
        Tavix::Todo* task = Tavix::Pool::instance()->newTodo();

        chooser->initNewTodo(task);

        QCOMPARE(task->startDate(Tavix::Local), start);
        QCOMPARE(task->endDate(Tavix::Local), end);
        QCOMPARE(task->format_string, format);
        Tavix::Pool::instance()->deleteTodo(task);
    }

    // The clock stands one millisecond before 13 May. The end is still 12 May 23:59, although that
    // minute's start already lies 59.999 seconds in the past.
    void shouldDateAcrossMidnightByOneReadOfNow()
    {
        // "Now" is read once: the last millisecond of the day still gives that day.
        Tavix::Clock::setFixed(QDateTime(QDate(2026, 5, 12), QTime(23, 59, 59, 999)));
        chooser->setForToday(true);
        Tavix::Todo* task = Tavix::Pool::instance()->newTodo();
        chooser->initNewTodo(task);
        QCOMPARE(task->startDate(Tavix::Local), at(0));
        QCOMPARE(task->endDate(Tavix::Local), at(23, 59));
        Tavix::Pool::instance()->deleteTodo(task);
    }

    void shouldOpenTheTaskEditorOnASimpleNewTask()
    {
        chooser->show();
        // Counted before the click, because earlier tests may have left tasks in the shared pool;
        // only the difference of one matters.
        const int tasks = Tavix::Pool::instance()->todos->size();
        chooser->findChild<QAbstractButton*>("todoButton")->click();
        QVERIFY(!chooser->isVisible());
        QVERIFY(taskEditor && taskEditor->contentWidget()->isVisible());
        QVERIFY(editedTask);
        QCOMPARE(Tavix::Pool::instance()->todos->size(), tasks + 1);
        QVERIFY(editedBinaries.isEmpty());
        taskEditor->hide();
    }

    void shouldDiscardATaskWhoseEditorMadeNothing()
    {
        plugInStandIn(PopupWindow::Text);
        Tavix::Todo* task = runRoad("textButton", 0);
        QVERIFY(task);
        // A discarded task is flagged and its object stays, so the pointer can still be read here.
        QVERIFY(task->is_deleted);
        QTRY_VERIFY(!editor); // the editor is released with its road
    }

    void shouldHandTheTaskOverWithItsAttachment()
    {
        plugInStandIn(PopupWindow::Sketch);
        chooser->setForToday(true);
        LogCapture log;
        Tavix::Todo* task = runRoad("sketchButton", 1);
        QVERIFY(task);
        QVERIFY(!task->is_deleted);
        // The caption a task carries while its attachment editor is open is gone by now, and the
        // note holds this placeholder instead.
        QCOMPARE(task->note, QStringLiteral("%NEW TASK%"));
        QCOMPARE(task->binaries->size(), 1);
        QCOMPARE(chooser->createdBinaries(), *task->binaries);
        QCOMPARE(task->startDate(Tavix::Local), at(0));
        QCOMPARE(log.count("New binary created. Type: 4"), 1);
        // The task editor opened on the task with its attachment.
        QCOMPARE(editedTask, task);
        QCOMPARE(editedBinaries, *task->binaries);
    }

    void shouldLeaveTheFirstRoadsTaskToASecondRoadsDiscard()
    {
        plugInStandIn(PopupWindow::Sketch);
        plugInStandIn(PopupWindow::Voice);
        // Both roads run on the same chooser, one after the other. If the second discard went to
        // the wrong task, the first would carry the deleted flag.
        Tavix::Todo* first = runRoad("sketchButton", 1);
        QVERIFY(first);
        Tavix::Todo* second = runRoad("voiceButton", 0);
        QVERIFY(second);
        QVERIFY(second != first);
        QVERIFY(second->is_deleted);
        QVERIFY(!first->is_deleted);
        QCOMPARE(first->binaries->size(), 1);
        // The second road started with an empty list.
        QVERIFY(chooser->createdBinaries().isEmpty());
    }

    void shouldCaptionTheTaskWhileItsEditorIsOpen()
    {
        plugInStandIn(PopupWindow::Voice);
        // runRoad() cannot be used here, since it closes the editor before it returns and the
        // caption has to be read while the editor is open.
        attachments = 0;
        chooser->findChild<QAbstractButton*>("voiceButton")->click();
        QVERIFY(chooser->pendingTodo());
        QCOMPARE(chooser->pendingTodo()->note, QStringLiteral("Voice"));
        QVERIFY(editor && editor->isVisible());
        QSignalSpy ended(chooser, &PopupWindow::updateMainWindow);
        Window::fromWidget(editor)->hide();
        // The road is brought to its end so that cleanup() does not delete the chooser in the
        // middle of it.
        QVERIFY(ended.wait(5000));
    }

    void shouldReportAStoreThatMakesNoTask()
    {
        // With an editor plugged in, the missing store is the only thing that can stop this road.
        plugInStandIn(PopupWindow::Text);
        delete Tavix::Pool::instance();
        chooser->show();
        LogCapture log;
        chooser->findChild<QAbstractButton*>("textButton")->click();
        QCOMPARE(log.count("Cannot create new todo!"), 1);
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QStringLiteral("Unknown error"));
        QVERIFY(!chooser->isVisible());
        QVERIFY(!chooser->pendingTodo());
        // The next call of instance() gives a new pool, which has to be started for whatever test
        // follows.
        QVERIFY(Tavix::Pool::instance()->start());
    }
};

QTEST_MAIN(PopupWindowTest)
#include "popupwindowtest.moc"
