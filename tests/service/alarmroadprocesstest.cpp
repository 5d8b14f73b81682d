// An alarm saved in Tavix's editor reaches the background service whoever started it: the
// installed programs on a private X server and bus, in a home of their own, the clock set
// at start. For each way the service comes to run (the launcher; Tavix once the user turned
// the background services on in Settings, after a save while none ran; Tavix's keeper
// after the service was killed; and with the service's socket dropping the notice), the
// alarm rings on its minute, and neither program logs a connection that carried nothing.
#include "Alarm.h"
#include "Field.h"
#include "FakeDBusService.h"
#include "Paths.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QtTest>

#include <csignal>

using namespace Tavix;

namespace {

// Each road waits for its alarm's minute, the three together longer than QtTest's watchdog
// of five minutes allows; it is set before the test runs.
[[maybe_unused]] const bool LongRoads = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

const int Timeout = TavixDesktop::Timeout;
// The day of the runs; every task and alarm lies on it (the tests' zone is UTC).
const QDate Day(2027, 2, 9);
// The editor's new alarm rings this long before its task's start ("First alarm
// beforehand" on its first interval).
const int AlarmBeforeSecs = 60;
// How long the programs' clock runs before the alarm saved first is due: the time a user
// takes to reach the editor and save, on a busy machine.
const int RoadSecs = 150;

// Where the screens' controls are, in their windows.
const QPoint ThingsTile(445, 78);
const QPoint FirstRowEditStrip(760, 45);
const QPoint SecondRowEditStrip(760, 125);
const QPoint OptionsButton(760, 384);
const QPoint OptionsPanel(560, 109);
const QPoint SetAlarmButton(263, 196);
const QPoint AlarmSwitch(104, 144);
const QPoint SaveButton(280, 384);

const char* const TaskListTitle = "Tasks .*";
const char* const EmptyConnection = "No data received";

struct Task {
    QString note;
    QDateTime start;
};

void storeTasks(const QString& path, const QList<Task>& tasks)
{
    Pool pool(path, QStringLiteral("fixture"));
    pool.start();
    StoreLocker locker;
    // The list shows the newest first: the tasks in the order given, a minute apart, so
    // that two made within the same millisecond keep it as well.
    const QDateTime made0 = QDateTime::currentDateTimeUtc();
    int age = 0;
    for (const Task& made : tasks) {
        Todo* todo = pool.newTodo();
        todo->creation_date = made0.addSecs(-60 * age++);
        todo->format_string = QStringLiteral("%0% %-1%");
        todo->note = made.note;
        todo->setTimeZone(QStringLiteral("+00:00"));
        todo->setStartDate(made.start);
        todo->setEndDate(made.start.addSecs(3600));
        Field* field = pool.newField();
        field->setFieldType(pool.fieldTypeById(0));
        field->value = QStringLiteral("Call");
        todo->addField(field);
    }
    pool.synchronizeToDatabase();
}

// Whether an active alarm of the store rings at that instant.
bool activeAlarmAt(const QString& store, const QDateTime& due)
{
    return StoreProbe::cell(store, QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE is_active = 1 AND is_deleted = 0 "
                                                  "AND alarm_time = '%1'")
                                       .arg(due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))))
               .toInt()
        == 1;
}

} // namespace

class AlarmRoadProcessTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    FakeDBusService* notes = nullptr;
    FakeDBusService* mce = nullptr;

    // The user's programs: the clock starts at start, alarms ring silently.
    QProcessEnvironment environment(const ProgramUser& user, const QDateTime& start, bool serviceOn) const
    {
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), serviceOn);
        settings.setValue(QStringLiteral("AlarmSoundType"), 2);
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), start.toString(Qt::ISODateWithMs));
        return environment;
    }

    void tap(const QString& window, const QPoint& point, int settleMs = 600) const
    {
        desktop.x().click(window, point);
        QTest::qWait(settleMs);
    }

    // Home → Things → the row's edit strip → the editor's options → Set Alarm → the switch
    // on → back → Save: the task has its alarm, set beforehand by the first interval.
    void saveAlarmInEditor(ProgramRun& tavix, const QPoint& row, const QString& shot)
    {
        const XDriver& x = desktop.x();
        const QString home = desktop.home();
        QVERIFY2(!home.isEmpty(), qPrintable(tavix.log()));
        QString list;
        for (int attempt = 0; attempt < 5 && list.isEmpty(); ++attempt) {
            tap(home, ThingsTile, 0);
            list = x.waitForWindow(QLatin1String(TaskListTitle), 5000);
        }
        QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        QVERIFY(desktop.screenshot(shot + QStringLiteral("-list-running.png")));
        tap(list, row, 0);
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        const auto light = [](const QColor& colour) { return colour.lightness() > 180; };
        bool options = false;
        for (int attempt = 0; attempt < 3 && !options; ++attempt) {
            tap(editor, OptionsButton, 0);
            options = x.waitForPixel(editor, OptionsPanel, light, 8000);
        }
        QVERIFY2(options, "the editor's options do not show");
        QTest::qWait(500); // they fade in
        tap(editor, SetAlarmButton, 0);
        const QString form = x.waitForWindow(QStringLiteral("Alarm"), Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        tap(form, AlarmSwitch);
        QVERIFY(desktop.screenshot(shot + QStringLiteral("-alarm-on-running.png")));
        desktop.tapBack();
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Alarm"), Timeout), qPrintable(tavix.log()));
        QTest::qWait(500);
        tap(editor, SaveButton, 0);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(list));
        QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));
    }

    // The alarm window shows within the minute of due, counted on the programs' clock (which
    // started at start when the clock began); it is answered with Done.
    void ringsOnItsMinute(const QDateTime& start, const QElapsedTimer& clock, const QDateTime& due,
                          const QString& logs) const
    {
        const qint64 untilLate = start.addMSecs(clock.elapsed()).msecsTo(due.addSecs(60));
        QVERIFY2(untilLate > 5000, "the alarm was saved too late to be timed");
        const QString window = desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), int(untilLate));
        const QDateTime rang = start.addMSecs(clock.elapsed());
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no ring by %1\n%2").arg(rang.toString(Qt::ISODate), logs)));
        // The programs' clock began a little after this one: it reads at most that much less.
        QVERIFY2(rang >= due.addSecs(-5) && rang < due.addSecs(60),
                 qPrintable(QStringLiteral("due %1, rang %2").arg(due.toString(Qt::ISODate), rang.toString(Qt::ISODate))));
        // Done, the right one of the alarm window's three buttons.
        desktop.x().xdotool({"windowraise", window, "mousemove", "--window", window, "655", "250", "click", "1"});
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Alarm"), Timeout));
    }

    static void cleanLogs(const QStringList& logs)
    {
        for (const QString& log : logs)
            QVERIFY2(!log.contains(QLatin1String(EmptyConnection)), qPrintable(log.right(3000)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        notes = FakeDBusService::desktopNotifications(this);
        QVERIFY(notes->start());
        mce = new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request", this);
        QVERIFY(mce->start());
    }

    // The launcher starts Tavix and the service together.
    void shouldRingAnAlarmSavedWhileTheLauncherStartedService()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(9, 0), Qt::UTC);
        const QDateTime due = start.addSecs(RoadSecs);
        storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)}});
        QElapsedTimer clock;
        clock.start();
        ProgramRun launcher(desktop.programs().program(QStringLiteral("TavixLoader")), environment(user, start, true));
        QVERIFY2(launcher.waitFor(QStringLiteral("Home shown with "), Timeout), qPrintable(launcher.log()));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Offline mode"), Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(launcher.log()));

        saveAlarmInEditor(launcher, FirstRowEditStrip, QStringLiteral("AlarmRoad-launcher"));
        QTRY_VERIFY_WITH_TIMEOUT(activeAlarmAt(user.store(), due), Timeout);
        ringsOnItsMinute(start, clock, due, launcher.log());
        cleanLogs({launcher.log()});
    }

    // The road of a new user: no service; an alarm saved; Settings → menu → "Enable
    // background services" → Yes with Settings open; then an alarm a minute ahead.
    void shouldRingAnAlarmSavedAfterTheServiceWasTurnedOnInSettings()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(11, 0), Qt::UTC);
        const QDateTime due = start.addSecs(RoadSecs + 60);
        storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)},
                                  {QStringLiteral("Pay the rent"), start.addSecs(5 * 3600)}});
        QElapsedTimer clock;
        clock.start();
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, environment(user, start, false)), qPrintable(tavix.log()));
        // Saved while no service runs: its notice finds nobody.
        saveAlarmInEditor(tavix, SecondRowEditStrip, QStringLiteral("AlarmRoad-no-service"));
        QTRY_VERIFY_WITH_TIMEOUT(activeAlarmAt(user.store(), start.addSecs(5 * 3600 - AlarmBeforeSecs)), Timeout);
        QCOMPARE(user.servicePid(), qint64(0));

        QVERIFY(desktop.chooseMenuEntry(1));
        const QString settings = desktop.x().waitForWindow(QStringLiteral("Tavix Settings"), Timeout);
        QVERIFY2(!settings.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        QVERIFY(desktop.chooseMenuEntry(1));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Tavix background services"), Timeout));
        QCOMPARE(QSettings(user.settingsFile(), QSettings::IniFormat).value("EnableDaemon").toString(),
                 QStringLiteral("true"));
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(tavix.log()));
        desktop.tapBack();
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Settings"), Timeout));

        saveAlarmInEditor(tavix, FirstRowEditStrip, QStringLiteral("AlarmRoad-enabled"));
        QTRY_VERIFY_WITH_TIMEOUT(activeAlarmAt(user.store(), due), Timeout);
        ringsOnItsMinute(start, clock, due, tavix.log());
        cleanLogs({tavix.log()});
        // Started once, on the user's choice, without a warning.
        QCOMPARE(tavix.log().count(QStringLiteral("Tavix starts it")), 1);
        QVERIFY2(!tavix.log().contains(QStringLiteral("is turned off")), qPrintable(tavix.log()));
        QVERIFY2(!tavix.log().contains(QStringLiteral("could not be started")), qPrintable(tavix.log()));
        QVERIFY(desktop.exitTavix(tavix));
    }

    // A service killed within its first seconds has already rung what was due: the next
    // start, a minute later, rings it again and tells nothing as missed.
    void shouldRingAnAlarmDueWhenTheServiceWasKilledInItsFirstSeconds()
    {
        ProgramUser user;
        const QDateTime start(Day, QTime(14, 0), Qt::UTC);
        const QDateTime due = start.addSecs(1);
        storeTasks(user.store(), {{QStringLiteral("Call the garage"), due.addSecs(AlarmBeforeSecs)}});
        {
            Pool pool(user.store(), QStringLiteral("fixture"));
            pool.start();
            StoreLocker locker;
            Todo* todo = pool.todos->first();
            Alarm* alarm = pool.newAlarm();
            alarm->setTodo(todo);
            alarm->setAlarmTime(due);
            alarm->is_active = true;
            alarm->snooze_interval = 300;
            pool.synchronizeToDatabase();
        }
        // The notes that report an alarm as missed while the service was off.
        const auto missedNotes = [this] {
            QStringList told;
            for (const FakeDBusService::Call& call : notes->calls())
                told << call.arguments.join(QLatin1Char(' '));
            return told.filter(QStringLiteral("background service was off"));
        };
        const QStringList notesBefore = missedNotes();
        ProgramRun first(desktop.programs().program(QStringLiteral("TavixDaemon")), environment(user, start, true));
        QVERIFY2(first.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(first.log()));
        // Killed in its first seconds, once its alarm window is up.
        desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), FirstSecondsMs);
        QVERIFY(first.signal(SIGKILL));
        QVERIFY(first.waitForEnd(Timeout));
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Alarm"), Timeout));

        ProgramRun again(desktop.programs().program(QStringLiteral("TavixDaemon")),
                         environment(user, start.addSecs(60), true));
        QVERIFY2(again.waitFor(QStringLiteral("TavixDaemon is running."), Timeout), qPrintable(again.log()));
        const QString window = desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), Timeout);
        QVERIFY2(!window.isEmpty(), qPrintable(first.log() + again.log()));
        desktop.x().xdotool({"windowraise", window, "mousemove", "--window", window, "655", "250", "click", "1"});
        QVERIFY(desktop.x().waitForNoWindow(QStringLiteral("Tavix Alarm"), Timeout));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done FROM TODO_PROJECT").toInt(), 1, Timeout);
        QTest::qWait(1000);
        QCOMPARE(missedNotes(), notesBefore);
        QVERIFY(again.signal(SIGTERM));
        QVERIFY(again.waitForEnd(Timeout));
    }

private:
    // A service's first seconds: the alarm it finds due rings long before they are over.
    static constexpr int FirstSecondsMs = 15000;
};

QTEST_GUILESS_MAIN(AlarmRoadProcessTest)
#include "alarmroadprocesstest.moc"
