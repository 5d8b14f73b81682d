// The installed program under a private X server, driven by clicks of xdotool: a daily
// rule made for a stored task in the task editor's recurrence form and kept with Save;
// the home's strip lists it, in that run and after a restart.
#include "Field.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QTest>

using namespace Tavix;

namespace {

const int Timeout = TavixDesktop::Timeout;
const char* const Now = "2026-03-16T09:00:00Z";

// Where the screens' controls are, in their window's coordinates.
const QPoint ThingsTile(445, 78);
const QPoint FirstRowEditStrip(760, 45);
const QPoint SetRecurrenceButton(401, 196);
const QPoint SaveButton(280, 384);
const QPoint EnableSwitch(72, 69);
const QPoint CancelButton(518, 384);
const QPoint FirstAction(200, 121); // the actions table's first cell: "Call"
const QPoint FirstDropDownArrow(494, 39); // the recurrence form's orange arrow beside "1"
const char* const TaskListTitle = "Tasks .*";

void storeTask(const QString& path)
{
    Pool pool(path, QStringLiteral("fixture"));
    pool.start();
    StoreLocker locker;
    Todo* todo = pool.newTodo();
    todo->format_string = QStringLiteral("%0% %-1%");
    todo->note = QStringLiteral("Water the plants");
    todo->setTimeZone(QStringLiteral("+01:00"));
    todo->setStartDate(QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
    todo->setEndDate(QDateTime(QDate(2026, 3, 17), QTime(11, 0)));
    Field* field = pool.newField();
    field->setFieldType(pool.fieldTypeById(0));
    field->value = QStringLiteral("Call");
    todo->addField(field);
    pool.synchronizeToDatabase();
}

} // namespace

class RecurrenceRoadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), QLatin1String(Now));
        return environment;
    }

private slots:
    void initTestCase() { QVERIFY2(desktop.start(), qPrintable(desktop.errorText())); }

    void shouldListARuleMadeInTheEditorOnTheHomeStrip()
    {
        storeTask(user.store());
        const XDriver& x = desktop.x();
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, environment()), qPrintable(tavix.log()));
        x.click(desktop.home(), ThingsTile);
        const QString list = x.waitForWindow(QLatin1String(TaskListTitle), Timeout);
        QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
        x.click(list, FirstRowEditStrip);
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));

        // The editor's menu, Set Recurrence, the form's switch, back; then Save.
        QVERIFY2(desktop.openEditorOptions(editor), qPrintable(tavix.log()));
        x.click(editor, SetRecurrenceButton);
        const QString form = x.waitForWindow(QStringLiteral("Recurrence"), Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(desktop.turnSwitchOn(form, EnableSwitch), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("RecurrenceRoad-form-running.png")));
        desktop.tapBack();
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Recurrence"), Timeout), qPrintable(tavix.log()));
        x.click(editor, SaveButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(list));
        QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));

        // The rule names its sample and the sample its rule, switched on: what the strip
        // lists, in this run and after a restart.
        const QString linked = QStringLiteral(
            "SELECT COUNT(*) AS n FROM RECURRENCE r JOIN TODO_PROJECT s ON s.todo_id = r.sample_id "
            "WHERE s.is_sample = 1 AND s.is_deleted = 0 AND r.is_deleted = 0 AND r.is_active = 1 "
            "AND s.recurrence_id = r.recurrence_id");
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), linked).toInt(), 1, Timeout);
        QVERIFY2(!desktop.home().isEmpty(), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("RecurrenceRoad-home-running.png")));
        QVERIFY2(desktop.exitTavix(tavix), qPrintable(tavix.log()));
        QCOMPARE(StoreProbe::cell(user.store(), linked).toInt(), 1);

        ProgramRun again;
        QVERIFY2(desktop.startTavix(again, environment()), qPrintable(again.log()));
        QVERIFY2(!desktop.home().isEmpty(), qPrintable(again.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("RecurrenceRoad-home-again-running.png")));
        QVERIFY2(desktop.exitTavix(again), qPrintable(again.log()));
        QCOMPARE(StoreProbe::cell(user.store(), linked).toInt(), 1);
    }
    // The new-task road: an action, a name, tomorrow at an hour; then the editor's menu
    // opens its options, Set Recurrence its form, and after the form's back arrow Cancel
    // closes the editor and keeps nothing. The date's taps each wait for what the one
    // before brought: a task without a time would have Set Recurrence answer that it has
    // no deadline.
    void shouldOpenTheOptionsOfANewTaskAndCancelAfterTheForm()
    {
        const XDriver& x = desktop.x();
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, environment()), qPrintable(tavix.log()));
        const QString tasks = QStringLiteral("SELECT COUNT(*) AS n FROM TODO_PROJECT WHERE is_deleted = 0 "
                                             "AND is_sample = 0");
        const int before = StoreProbe::cell(user.store(), tasks).toInt();
        const QString editor = desktop.startNewTask(TavixDesktop::NewTaskRoad::Simple, QStringLiteral("Task Editor"));
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        x.click(editor, FirstAction);
        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"type", "--delay", "20", "Anna"});
        const QString dated = desktop.pickTomorrowsSecondHour(editor);
        QVERIFY2(dated.isEmpty(), qPrintable(dated));
        QVERIFY2(desktop.openEditorOptions(editor), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("RecurrenceRoad-new-options-running.png")));
        x.click(editor, SetRecurrenceButton);
        const QString form = x.waitForWindow(QStringLiteral("Recurrence"), Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(tavix.log()));
        // The program takes no tap until the form first paints: back once it shows.
        QVERIFY2(desktop.waitForColour(form, FirstDropDownArrow, Timeout), qPrintable(tavix.log()));
        desktop.tapBack();
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Recurrence"), Timeout), qPrintable(tavix.log()));
        x.click(editor, CancelButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QCOMPARE(StoreProbe::cell(user.store(), tasks).toInt(), before);
        QVERIFY2(desktop.exitTavix(tavix), qPrintable(tavix.log()));
    }
};

QTEST_GUILESS_MAIN(RecurrenceRoadProgramTest)
#include "recurrenceroadprogramtest.moc"
