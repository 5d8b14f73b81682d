// The installed program under a private X server, driven by clicks and keys of xdotool:
// a task written in the task editor from the home's "new task" chooser in India, kept with
// Save, and the program left through its Exit entry; the store then holds the task in its
// own zone, and a second run in Germany opens it from the "things" list's edit strip.
#include "Field.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QTest>

using namespace Tavix;

namespace {

const int Timeout = TavixDesktop::Timeout;
// "Now" for both runs: 14:30 in India, 10:00 in Germany, the same day in both.
const char* const Now = "2026-03-16T09:00:00Z";
const QDate Tomorrow(2026, 3, 17);

// Where the screens' controls are, in their window's coordinates: an 800 × 424 window under
// the frame's bar on an 800 × 480 screen.
const QPoint FirstAction(200, 121); // the actions table's first cell: "Call"
const QPoint TomorrowButton(280, 121);
const QPoint SaveButton(280, 384);
const QPoint CancelButton(518, 384);
const QPoint ThingsTile(445, 78);
const QPoint FirstRowEditStrip(760, 45);
// The task list's title names the rows it shows ("Tasks  (0-50)").
const char* const TaskListTitle = "Tasks .*";

// What the store says of a task, read through the pool the programs use.
struct StoredTask
{
    int id = 0;
    QString formatString;
    QStringList fields; // "type=value"
    QDateTime start;    // wall time in the task's zone
    QDateTime end;
    QDateTime startUtc;
    QString zone;
};

QList<StoredTask> storedTasks(const QString& path)
{
    QList<StoredTask> tasks;
    Pool pool(path, QStringLiteral("probe"));
    if (!pool.start())
        return tasks;
    StoreLocker locker;
    for (const Todo* todo : *pool.todos) {
        if (todo->is_deleted)
            continue;
        StoredTask task;
        task.id = todo->todo_id;
        task.formatString = todo->format_string;
        for (const Field* field : *todo->fields)
            task.fields << QStringLiteral("%1=%2").arg(field->field_type_id).arg(field->value);
        task.start = todo->startDate(Stored);
        task.end = todo->endDate(Stored);
        task.startUtc = todo->startDate(Utc);
        task.zone = todo->time_zone;
        tasks.append(task);
    }
    return tasks;
}

} // namespace

class EditorRoadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

    // The user's environment in a zone, on the fixed day.
    QProcessEnvironment environment(const QString& zone) const
    {
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TZ"), zone);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), QLatin1String(Now));
        return environment;
    }

private slots:
    void initTestCase() { QVERIFY2(desktop.start(), qPrintable(desktop.errorText())); }

    void shouldKeepATaskWrittenInIndiaInItsZoneAndOpenItFromTheList()
    {
        const XDriver& x = desktop.x();
        {
            ProgramRun tavix;
            QVERIFY2(desktop.startTavix(tavix, environment(QStringLiteral("Asia/Kolkata"))), qPrintable(tavix.log()));

            // "new task", then "Simple": the task editor on an empty task.
            const QString editor =
                desktop.startNewTask(TavixDesktop::NewTaskRoad::Simple, QStringLiteral("Task Editor"));
            QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));

            // "Call", a name typed into the next field, on to the date, and tomorrow.
            x.click(editor, FirstAction);
            x.xdotool({"windowfocus", "--sync", editor});
            x.xdotool({"type", "--delay", "20", "Anna"});
            x.xdotool({"key", "Right"});
            x.click(editor, TomorrowButton);
            QVERIFY(desktop.screenshot(QStringLiteral("EditorRoad-india-running.png")));

            x.click(editor, SaveButton);
            QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
            QVERIFY2(desktop.exitTavix(tavix), qPrintable(tavix.log()));
        }

        // The task in the zone it was written in, whatever the zone of who reads it.
        const QList<StoredTask> tasks = storedTasks(user.store());
        QCOMPARE(tasks.size(), 1);
        const StoredTask task = tasks.first();
        QCOMPARE(task.formatString, QStringLiteral("%0% Anna %-1% "));
        QCOMPARE(task.fields, QStringList{"0=Call"});
        QCOMPARE(task.zone, QStringLiteral("+05:30"));
        QCOMPARE(task.start, QDateTime(Tomorrow, QTime(0, 0)));
        QCOMPARE(task.end, QDateTime(Tomorrow, QTime(23, 59)));
        QCOMPARE(task.startUtc, QDateTime(Tomorrow.addDays(-1), QTime(18, 30), Qt::UTC));

        // In Germany, the "things" list's edit strip opens it in the task editor.
        {
            ProgramRun tavix;
            QVERIFY2(desktop.startTavix(tavix, environment(QStringLiteral("Europe/Berlin"))), qPrintable(tavix.log()));
            const QString home = desktop.home();
            x.click(home, ThingsTile);
            const QString list = x.waitForWindow(QLatin1String(TaskListTitle), Timeout);
            QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
            x.click(list, FirstRowEditStrip);
            const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
            QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
            QVERIFY(desktop.screenshot(QStringLiteral("EditorRoad-germany-running.png")));

            // Cancel leaves it as it was.
            x.click(editor, CancelButton);
            QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
            QVERIFY(x.closeWindow(list));
            QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));
            QVERIFY2(desktop.exitTavix(tavix), qPrintable(tavix.log()));
        }
        const QList<StoredTask> after = storedTasks(user.store());
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().start, task.start);
        QCOMPARE(after.first().end, task.end);
        QCOMPARE(after.first().zone, task.zone);
    }
};

QTEST_GUILESS_MAIN(EditorRoadProgramTest)
#include "editorroadprogramtest.moc"
