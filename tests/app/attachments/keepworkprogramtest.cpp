// The installed program under a private X server, driven by clicks and keys of xdotool:
// the ways out of an editor that once lost the user's work. A voice memo left while it
// records is kept; a sketch pad left untouched leaves nothing; a task whose only field was
// emptied is deleted only after a question, and No keeps it with its attachment; a weekly
// rule switched off from the home strip stays off and weekly, also after its recurrence
// editor was opened and left.
#include "Binary.h"
#include "Field.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Recurrence.h"
#include "Screenshots.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "Todo.h"
#include "ToneFile.h"

#include <QTest>

using namespace Tavix;

namespace {

const int Timeout = TavixDesktop::Timeout;
const char* const Now = "2026-03-16T09:00:00Z";

// Where the screens' controls are, in their window's coordinates on an 800 × 480 screen.
const QPoint RecordButton(182, 300);
const QPoint SaveButton(280, 413);
const QPoint CancelButton(518, 413);
const QPoint ThingsTile(445, 78);
const QPoint FirstRowEditStrip(760, 97);
const char* const TaskListTitle = "Tasks .*";
const QPoint StripRecurrence(700, 100); // the home strip's first rule
const QPoint DisableRecurrenceButton(316, 228);
const QPoint OnlyRowEditStrip(760, 45);
const QPoint OptionsRecurrenceButton(401, 195);
const int ExitEntry = 4; // Settings, About..., Help, Exit

int count(const QString& store, const QString& sql)
{
    const QList<QVariantMap> rows = StoreProbe::rows(store, sql);
    return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
}

// A new task of the pool at +01:00, its note its format string.
Todo* newTask(Pool& pool, const QString& format, const QDateTime& start, const QDateTime& end)
{
    Todo* todo = pool.newTodo();
    todo->format_string = format;
    todo->note = format;
    todo->setTimeZone(QStringLiteral("+01:00"));
    todo->setStartDate(start);
    todo->setEndDate(end);
    return todo;
}

// A stored task for tomorrow whose only field is its action, with a text attachment.
void storeTaskWithAttachment(const QString& path)
{
    Pool pool(path, QStringLiteral("fixture"));
    pool.start();
    StoreLocker locker;
    Todo* todo = newTask(pool, QStringLiteral("%0%"), QDateTime(QDate(2026, 3, 17), QTime(0, 0)),
                         QDateTime(QDate(2026, 3, 17), QTime(23, 59)));
    Field* field = pool.newField();
    field->setFieldType(pool.fieldTypeById(0));
    field->value = QStringLiteral("Call");
    todo->addField(field);
    Binary* binary = pool.newBinary();
    binary->type = Tavix::Text;
    binary->note = QStringLiteral("Shopping list");
    delete binary->data;
    binary->data = new QByteArray("Milk, bread");
    binary->size = binary->data->size();
    todo->addBinary(binary);
    pool.synchronizeToDatabase();
}

// A task on Monday 16 March 2026 at 10:00, instance of a weekly rule for Monday and
// Wednesday, the only task of the store; returns the rule's id.
int storeWeeklyTask(const QString& path)
{
    Pool pool(path, QStringLiteral("fixture"));
    pool.start();
    StoreLocker locker;
    const QList<Todo*> earlier = *pool.todos;
    for (Todo* todo : earlier)
        pool.deleteTodo(todo);
    Todo* todo = newTask(pool, QStringLiteral("Water the plants %-1%"), QDateTime(QDate(2026, 3, 16), QTime(10, 0)),
                         QDateTime(QDate(2026, 3, 16), QTime(11, 0)));
    Recurrence* rule = pool.newRecurrence();
    rule->repeats = Tavix::Weekly;
    rule->repeats_on = QStringLiteral("1010000");
    rule->repeats_every = 1;
    rule->is_active = true;
    rule->setSample(pool.makeSampleFromTodo(todo), Tavix::KeepInstant);
    rule->range_start = QDateTime(QDate(2026, 3, 16), QTime(9, 0), Qt::UTC);
    rule->range_end = QDateTime(QDate(2026, 12, 31), QTime(9, 0), Qt::UTC);
    rule->addTodo(todo);
    rule->modified();
    pool.synchronizeToDatabase();
    return rule->recurrence_id;
}

} // namespace

class KeepWorkProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

    QString recordingFile() const { return user.home() + QStringLiteral("/.tavix/tavix_recording.wav"); }
    QString toneFile() const { return user.filePath(QStringLiteral("tone.wav")); }

    bool startProgram(ProgramRun& tavix) const
    {
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_MICROPHONE_WAV"), toneFile());
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), QLatin1String(Now));
        return desktop.startTavix(tavix, environment);
    }

    bool exitProgram(ProgramRun& tavix) const
    {
        return desktop.chooseMenuEntry(ExitEntry) && tavix.waitForEnd(Timeout);
    }

    int liveTasks() const
    {
        return count(user.store(), QStringLiteral("SELECT COUNT(*) AS n FROM TODO_PROJECT WHERE is_deleted = 0 "
                                                  "AND is_sample = 0"));
    }

    int liveBinaries() const
    {
        return count(user.store(), QStringLiteral("SELECT COUNT(*) AS n FROM BINARY WHERE is_deleted = 0"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        QVERIFY(ToneFile::writeTone(toneFile(), 440, 3000));
    }

    void shouldKeepAVoiceMemoLeftWhileRecording()
    {
        const XDriver& x = desktop.x();
        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        const QString recorder =
            desktop.startNewTask(TavixDesktop::NewTaskRoad::Voice, QStringLiteral("Tavix Recorder"));
        QVERIFY2(!recorder.isEmpty(), qPrintable(tavix.log()));
        x.click(recorder, RecordButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recordingFile()).size() > 44 + 24000, Timeout);

        // Left while it records: the memo is the task's attachment, as after Stop.
        QVERIFY(x.closeWindow(recorder));
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        const QList<QVariantMap> rows = StoreProbe::rows(
            user.store(), QStringLiteral("SELECT type, note FROM BINARY WHERE is_deleted = 0"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("type").toInt(), 6);
        QVERIFY(!QFile::exists(recordingFile()));
        QVERIFY(x.closeWindow(editor));
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QVERIFY(exitProgram(tavix));
    }

    void shouldLeaveNothingOfAnUntouchedSketchPad()
    {
        const XDriver& x = desktop.x();
        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        const int tasks = liveTasks();
        const int binaries = liveBinaries();
        const QString sketch = desktop.startNewTask(TavixDesktop::NewTaskRoad::Sketch, QStringLiteral("Sketch"));
        QVERIFY2(!sketch.isEmpty(), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(sketch));
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Sketch"), Timeout), qPrintable(tavix.log()));
        // The chooser's road ends as if cancelled: no task editor, no task, no picture.
        QTest::qWait(2000);
        QVERIFY(x.waitForWindow(QStringLiteral("Task Editor"), 1).isEmpty());
        QCOMPARE(liveTasks(), tasks);
        QCOMPARE(liveBinaries(), binaries);
        QVERIFY(!tavix.log().contains(QStringLiteral("New binary created")));
        QVERIFY(exitProgram(tavix));
    }

    void shouldAskBeforeDeletingAnEmptiedTaskAndKeepItOnNo()
    {
        storeTaskWithAttachment(user.store());
        const int tasks = liveTasks();
        const int binaries = liveBinaries();
        const XDriver& x = desktop.x();
        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        x.click(desktop.home(), ThingsTile);
        const QString list = x.waitForWindow(QLatin1String(TaskListTitle), Timeout);
        QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
        x.click(list, FirstRowEditStrip);
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));

        // The only field emptied, then Save: the question comes, and No keeps everything.
        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"key", "ctrl+a", "BackSpace"});
        x.click(editor, SaveButton);
        const QString box = x.waitForWindow(QStringLiteral("Delete task"), Timeout);
        QVERIFY2(!box.isEmpty(), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("KeepWork-delete-question-running.png")));
        QVERIFY(x.answerBox(QStringLiteral("Delete task"), Timeout)); // Return: the default No
        QVERIFY(!x.waitForWindow(QStringLiteral("Task Editor"), Timeout).isEmpty());
        QCOMPARE(liveTasks(), tasks);
        QCOMPARE(liveBinaries(), binaries);
        // The back control keeps the edit too, so it asks again; No, then Cancel.
        QVERIFY(x.closeWindow(editor));
        QVERIFY(x.answerBox(QStringLiteral("Delete task"), Timeout));
        QVERIFY(!x.waitForWindow(QStringLiteral("Task Editor"), Timeout).isEmpty());
        x.click(editor, CancelButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QCOMPARE(liveTasks(), tasks);
        QCOMPARE(liveBinaries(), binaries);
        QVERIFY(x.closeWindow(list));
        QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));
        QVERIFY(exitProgram(tavix));
    }

    void shouldKeepAWeeklyRuleSwitchedOffFromTheHomeStrip()
    {
        const int ruleId = storeWeeklyTask(user.store());
        const QString ruleSql =
            QStringLiteral("SELECT repeats, repeats_on, is_active FROM RECURRENCE WHERE recurrence_id = %1").arg(ruleId);
        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        const XDriver& x = desktop.x();
        const QString home = desktop.home();
        auto stored = [&](const char* column) { return StoreProbe::rows(user.store(), ruleSql).value(0).value(column); };

        // The strip's rule, tapped again while no popup shows there, then Disable Recurrence
        // in its popup.
        const QImage before = desktop.stillSpot(home, DisableRecurrenceButton, QImage(), Timeout);
        QVERIFY(!before.isNull());
        bool popup = false;
        for (int attempt = 0; attempt < 5 && !popup; ++attempt) {
            x.click(home, StripRecurrence);
            popup = !desktop.stillSpot(home, DisableRecurrenceButton, before, TavixDesktop::TapTimeout).isNull();
        }
        QVERIFY2(popup, qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("KeepWork-popup-running.png")));
        x.click(home, DisableRecurrenceButton);
        QTRY_COMPARE_WITH_TIMEOUT(stored("is_active").toInt(), 0, Timeout);

        // Its recurrence editor, opened from the task's editor and left untouched, shows the
        // rule switched off and leaves it as it was.
        x.click(home, ThingsTile);
        const QString list = x.waitForWindow(QLatin1String(TaskListTitle), Timeout);
        QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(1500);
        QVERIFY(desktop.screenshot(QStringLiteral("KeepWork-weekly-list-running.png")));
        x.click(list, OnlyRowEditStrip);
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(desktop.openEditorOptions(editor), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("KeepWork-task-options-running.png")));
        x.click(editor, OptionsRecurrenceButton);
        const QString recurrence = x.waitForWindow(QStringLiteral("Recurrence"), Timeout);
        QVERIFY2(!recurrence.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(1000);
        QVERIFY(desktop.screenshot(QStringLiteral("KeepWork-recurrence-off-running.png")));
        desktop.tapBack();
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Recurrence"), Timeout), qPrintable(tavix.log()));
        QCOMPARE(stored("is_active").toInt(), 0);
        QCOMPARE(stored("repeats").toInt(), int(Tavix::Weekly));
        QCOMPARE(stored("repeats_on").toString(), QStringLiteral("1010000"));

        // Back in the editor, Cancel answers at once and leaves the rule as it was.
        x.click(editor, CancelButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QCOMPARE(stored("is_active").toInt(), 0);
        QVERIFY(x.closeWindow(list));
        QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));

        // Switched off, the rule leaves the strip; the store keeps it weekly for Monday and
        // Wednesday after the program has ended.
        QVERIFY2(exitProgram(tavix), qPrintable(tavix.log()));
        QCOMPARE(stored("is_active").toInt(), 0);
        QCOMPARE(stored("repeats").toInt(), int(Tavix::Weekly));
        QCOMPARE(stored("repeats_on").toString(), QStringLiteral("1010000"));
    }
};

QTEST_GUILESS_MAIN(KeepWorkProgramTest)
#include "keepworkprogramtest.moc"
