/*
 * Tests how the service's alarm checker decides which stored alarms ring, which are told as missed
 * and what is written back once the user has answered. A test fills the shared store, sets the
 * fixed clock and calls the checker's pass directly, then reads the queue, the alarms it asked to
 * open, the notes sent over D-Bus or the rows left in the store. Answers follow the dialog's
 * order: link the alarm, change it, updateTodoAlarm(), then nextActiveAlarm(). Ending one checker
 * and making another stands for a restart, and what survives between them lies in the store and
 * the state file.
 */
#include "AlarmChecker.h"
#include "Clock.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "ServiceFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

// The offsets in the tests count from this instant. The literal stamps further down, such as
// 2026-12-14 09:00:25.000 for an answer 25 s later, are derived from it and must change with it.
const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);

} // namespace

// Drives the checker's passes by hand on a fixed clock; the device is in Berlin, the tasks
// at +05:00, so that any mix-up of zones moves an alarm by hours.
class AlarmCheckerTest : public QObject
{
    Q_OBJECT

private:
    // One store serves the whole run: it is made in initTestCase(), emptied before each test by
    // init() and deleted in cleanupTestCase().
    ServiceStore* store = nullptr;

    // One alarm the checker asked to open. The ids are copied when the signal arrives, so checks
    // made after the checker has moved on to the next alarm need not go through the pointers; the
    // tests use those only while the alarm is still the one shown.
    struct Shown {
        int todoId = 0;
        int alarmId = 0;
        Tavix::Todo* todo = nullptr;
        Tavix::Alarm* alarm = nullptr;
    };

    // Sets the clock first, because the pass judges what is due by it. The slot is looked up by
    // name at run time, so the string must match it. As the checker lives in the calling thread,
    // the call is direct and the pass is over when this returns.
    static void pass(AlarmChecker& checker, int secondsAfterFirst)
    {
        Tavix::Clock::setFixed(FirstPass.addSecs(secondsAfterFirst));
        QMetaObject::invokeMethod(&checker, "connected_cb");
    }

    // Appends an entry for each alarm the checker wants opened. The list is captured by pointer
    // and must stay alive while the checker can emit; the checker is the context object, so the
    // connection ends with it.
    static void record(AlarmChecker& checker, QList<Shown>* shown)
    {
        QObject::connect(&checker, &AlarmChecker::openAlarm, &checker,
                         [shown](Tavix::Todo* todo, Tavix::Alarm* alarm, bool) {
                             shown->append({todo->todo_id, alarm->alarm_id, todo, alarm});
                         });
    }

    // What the dialog does with the alarm it shows: links it keeping its instant.
    static void link(const Shown& shown)
    {
        shown.alarm->setTodo(shown.todo, Tavix::KeepInstant);
    }

private slots:
    void initTestCase()
    {
        store = new ServiceStore;
    }

    void cleanupTestCase()
    {
        delete store;
    }

    // Gives each test a first run: without the state file, a new checker knows nothing of what an
    // earlier test's checker already handled. QFile::remove() does not remove a folder, so a test
    // that puts one at this path has to clear it away itself.
    void init()
    {
        QFile::remove(Tavix::Paths::daemonStateFile());
        store->clear();
        // A failed check returns from its test at once, past that test's own reset of this
        // setting. Resetting it here keeps a service that was turned off there from stopping the
        // checkers of later tests.
        setSetting(QStringLiteral("EnableDaemon"), QVariant());
    }

    void shouldRingWhatFellDueSinceTheFirstPass_data()
    {
        QTest::addColumn<int>("offset"); // alarm time relative to the first pass, in seconds
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("atFirstPass");
        // Stays true for an alarm that rang at the first pass: nobody answers it in this test, so
        // its task is still queued at the second pass and still counts as shown once.
        QTest::addColumn<bool>("atSecondPass");
        // This row and the next mark the edge: an alarm up to 30 s old still rings at the first
        // pass, while one of 31 s is told in a note instead.
        QTest::newRow("30 s before the first pass") << -30 << false << true << true;
        QTest::newRow("31 s before: missed") << -31 << false << false << false;
        QTest::newRow("at the pass") << 0 << false << true << true;
        QTest::newRow("1 s after: at the next pass") << 1 << false << false << true;
        QTest::newRow("done task, due") << 0 << true << false << false;
        // A done task neither rings nor counts as missed, so even an alarm an hour old sends no
        // note.
        QTest::newRow("done task, missed") << -3600 << true << false << false;
    }

    // Runs two passes, 20 s apart, over one task with one alarm. With an offset of 1, the pass at
    // 0 s finds nothing due and the pass at 20 s finds the alarm at 1 s.
    void shouldRingWhatFellDueSinceTheFirstPass()
    {
        QFETCH(int, offset);
        QFETCH(bool, done);
        QFETCH(bool, atFirstPass);
        QFETCH(bool, atSecondPass);
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        const int task = store->addTask("Water the plants", "+05:00", done);
        store->addAlarm(task, FirstPass.addSecs(offset));

        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QCOMPARE(shown.size(), atFirstPass ? 1 : 0);
        pass(checker, 20);
        QCOMPARE(checker.queuedTodoIds().contains(task), atSecondPass);
        QCOMPARE(shown.size(), atSecondPass ? 1 : 0);
        // The same 30 s edge as in the rows: offset -31 on an open task gives true, offset -30
        // gives false, and a done task gives false whatever its offset.
        const bool missed = !done && offset < -30;
        // The note due (it goes through another process), then a while for any more.
        if (missed)
            QVERIFY(notes.waitForCalls(1, 60000));
        // A count taken straight away would also pass if a surplus note were still on its way, so
        // the event loop runs a little longer before the count is compared.
        QTest::qWait(200);
        QCOMPARE(notes.calls().size(), missed ? 1 : 0);
    }

    // The alarm is 45 s old when it is found, more than the 30 s that the first pass allows. It
    // still rings because it fell due after the pass at 0 s, while the service was running.
    void shouldRingAnAlarmThatALatePassFinds()
    {
        const int task = store->addTask("Call the garage");
        store->addAlarm(task, FirstPass.addSecs(100));
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QVERIFY(shown.isEmpty());
        // The service's thread was busy: the next pass comes 45 s after the alarm.
        pass(checker, 145);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().todoId, task);
    }

    // An inactive first alarm silences its task, even with a due active alarm behind it, whereas a
    // deleted one is skipped and the next alarm takes its place.
    void shouldHeedOnlyTheFirstLiveAlarmOfATask()
    {
        const int hidden = store->addTask("Inactive first alarm");
        store->addAlarm(hidden, FirstPass.addSecs(-600), false);
        store->addAlarm(hidden, FirstPass, true);
        const int shownTask = store->addTask("Deleted first alarm");
        // After the time come the active flag, the snooze in seconds and the deleted flag. This
        // alarm is due and active, so being deleted is the one thing that can keep it from
        // ringing.
        const int deletedAlarm = store->addAlarm(shownTask, FirstPass, true, 300, true);
        const int liveAlarm = store->addAlarm(shownTask, FirstPass.addSecs(-10), true);

        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QCOMPARE(checker.queuedTodoIds(), QVector<int>{shownTask});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().alarmId, liveAlarm);
        QVERIFY(shown.first().alarmId != deletedAlarm);
    }

    // The task being shown stays at the head of the queue until nextActiveAlarm(true) drops it and
    // opens the next one. The passes at 20 s and 40 s find both alarms still due and must neither
    // queue them twice nor open the first one again.
    void shouldQueueATaskOnceWhileItWaitsOrShows()
    {
        const int first = store->addTask("First");
        store->addAlarm(first, FirstPass);
        const int second = store->addTask("Second");
        store->addAlarm(second, FirstPass);
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        pass(checker, 20);
        pass(checker, 40);
        QCOMPARE(checker.queuedTodoIds(), (QVector<int>{first, second}));
        QCOMPARE(shown.size(), 1);
        checker.nextActiveAlarm(true);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().todoId, second);
        QCOMPARE(checker.queuedTodoIds(), QVector<int>{second});
        checker.nextActiveAlarm(true);
        checker.nextActiveAlarm(true); // an empty queue: nothing to drop or show
        QCOMPARE(shown.size(), 2);
    }

    void shouldRingASnoozeThatLandsInThePastAgain()
    {
        // Receives the command that an answer sends to the main program, here without looking at
        // it.
        CommandSink sink;
        const int task = store->addTask("Short snooze");
        const int alarm = store->addAlarm(task, FirstPass, true, 5);
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QCOMPARE(shown.size(), 1);
        // Answered 15 s late with Later: the new time, 5 s after the old, is already past.
        Tavix::Clock::setFixed(FirstPass.addSecs(15));
        link(shown.first());
        // With the 5 s snooze the new time is 09:00:05, ten seconds before the clock's 09:00:15.
        shown.first().alarm->setAlarmTime(shown.first().alarm->alarmTime(Tavix::Utc).addSecs(5));
        checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
        checker.nextActiveAlarm(true);
        QCOMPARE(Tavix::DateText::parse(store->alarmColumn(alarm, "alarm_time").toString()), FirstPass.addSecs(5));
        // The alarm at 5 s lies between the passes at 0 s and 20 s, so this pass must find it,
        // although its task already rang once and left the queue.
        pass(checker, 20);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().alarmId, alarm);
    }

    // Each statement takes the id of the middle task of three. The last one leaves the task in
    // place but without an alarm to show.
    void shouldDropAQueuedTaskWhoseRowIsGone_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::newRow("task row") << "DELETE FROM TODO_PROJECT WHERE todo_id = %1";
        QTest::newRow("task deleted") << "UPDATE TODO_PROJECT SET is_deleted = 1 WHERE todo_id = %1";
        QTest::newRow("alarms") << "DELETE FROM ALARM WHERE todo_id = %1";
    }

    void shouldDropAQueuedTaskWhoseRowIsGone()
    {
        QFETCH(QString, removal);
        const int first = store->addTask("Shown");
        store->addAlarm(first, FirstPass);
        const int gone = store->addTask("Gone");
        store->addAlarm(gone, FirstPass);
        const int third = store->addTask("Behind");
        store->addAlarm(third, FirstPass);
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        // The removal has to come after the pass: the task is then already queued, and the checker
        // can learn of the loss only when its turn comes.
        QVERIFY(store->exec(removal.arg(gone)));
        LogCapture log;
        // One call has to do two things: drop the answered head, then pass over the task that is
        // gone and open the one behind it. Stopping at the gone task would leave the third alarm
        // waiting.
        checker.nextActiveAlarm(true);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().todoId, third);
        QCOMPARE(checker.queuedTodoIds(), QVector<int>{third});
        // Exactly one log line may name the dropped task; the filter includes its id.
        QVERIFY(log.plainLines().filter(QString("A queued alarm of task %1 is dropped").arg(gone)).size() == 1);
    }

    void shouldTellTheMissedAlarmsInOneNote_data()
    {
        QTest::addColumn<int>("missed");
        QTest::addColumn<QString>("note");
        QTest::newRow("one") << 1
                             << "A reminder was triggered while Tavix's background service was off: \nCall Anna Berg";
        QTest::newRow("three") << 3
                               << "3 Tavix alarms were triggered while Tavix's background service was off.";
    }

    void shouldTellTheMissedAlarmsInOneNote()
    {
        QFETCH(int, missed);
        QFETCH(QString, note);
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        for (int i = 0; i < missed; ++i) {
            // The text of a single missed alarm comes from the format string with its fields
            // filled in: %0% and %1% give "Call Anna Berg". The task's plain note differs on
            // purpose, so showing that instead would fail the comparison.
            const int task = store->addTask("Note of the task", "+05:00", false, "%0% %1%");
            store->addField(task, 0, "Call");
            store->addField(task, 1, "Anna Berg");
            // The alarms lie one, two and three hours before the first pass, all far beyond the 30
            // s that would still let them ring.
            store->addAlarm(task, FirstPass.addSecs(-3600 * (i + 1)));
        }
        AlarmChecker checker;
        pass(checker, 0);
        pass(checker, 20); // only the first pass tells
        QVERIFY(notes.waitForCalls(1));
        QTest::qWait(200);
        QCOMPARE(notes.calls().size(), 1);
        QCOMPARE(notes.calls().first().member, QString("SystemNoteInfoprint"));
        QCOMPARE(notes.calls().first().arguments, QStringList{note});
        QVERIFY(checker.queuedTodoIds().isEmpty());
    }

    // On a desktop the note is a reminder: no expiry, kept on screen until the user
    // dismisses it.
    void shouldKeepTheMissedAlarmNoteOnTheDesktopUntilDismissed()
    {
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        QVERIFY(desktop->start());
        const int rent = store->addTask("Pay the rent", "+05:00", false, "%0%");
        store->addField(rent, 0, "Pay the rent");
        store->addAlarm(rent, FirstPass.addSecs(-3600));
        AlarmChecker checker;
        pass(checker, 0);
        // The note is taken as the last of two calls that reach the desktop's notification
        // service, so waiting for one call could end too early.
        QVERIFY(desktop->waitForCalls(2));
        const FakeDBusService::Call note = desktop->calls().last();
        QCOMPARE(note.member, QString("Notify"));
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        QCOMPARE(note.arguments.at(4),
                 QString("A reminder was triggered while Tavix's background service was off: \nPay the rent"));
        // Urgency 2 is the critical level of the desktop notification specification.
        QCOMPARE(note.arguments.at(6), QString("{category=x-dravmoor.reminder.missed-alarm, urgency=2}"));
        QCOMPARE(note.arguments.at(7), QString("0"));
    }

    // Each run of the service is one checker; the one before ends as a kill would end it,
    // with nothing written on the way out.
    void shouldTellEachMissedAlarmOnceAcrossRuns()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        store->addAlarm(store->addTask("Pay the rent"), FirstPass.addSecs(-3600));
        store->addAlarm(store->addTask("Feed the cat"), FirstPass.addSecs(-1800));
        {
            AlarmChecker checker;
            pass(checker, 0);
            pass(checker, 20);
        }
        QVERIFY(notes.waitForCalls(1));
        QCOMPARE(notes.calls().first().arguments,
                 QStringList{"2 Tavix alarms were triggered while Tavix's background service was off."});
        // Off again from +20 s: an alarm at +100 s is missed, the two older ones were told.
        const int plants = store->addTask("Water the plants", "+05:00", false, "%0%");
        store->addField(plants, 0, "Water the plants");
        store->addAlarm(plants, FirstPass.addSecs(100));
        // Three more runs, one pass each. At 40 s the alarm at 100 s is still ahead; at 300 s it
        // is 200 s old and fell due while no checker ran, so it is told; at 900 s it must not be
        // told again. That makes two notes in all.
        for (int start : {40, 300, 900}) {
            AlarmChecker checker;
            pass(checker, start);
        }
        QVERIFY(notes.waitForCalls(2));
        QTest::qWait(200);
        QCOMPARE(notes.calls().size(), 2);
        QCOMPARE(notes.calls().last().arguments,
                 QStringList{"A reminder was triggered while Tavix's background service was off: \nWater the plants"});
    }

    // An hour is far past the 30 s edge, so in that row the alarms would count as missed if the
    // new checker did not know that they were still waiting for an answer.
    void shouldRingAgainWhatWasShowingOrWaitingWhenTheServiceDied_data()
    {
        QTest::addColumn<int>("restartAfter"); // seconds after the first pass
        QTest::newRow("at once") << 5;
        QTest::newRow("an hour later") << 3600;
    }

    void shouldRingAgainWhatWasShowingOrWaitingWhenTheServiceDied()
    {
        QFETCH(int, restartAfter);
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        CommandSink sink;
        const int answered = store->addTask("Answered");
        store->addAlarm(answered, FirstPass);
        const int showing = store->addTask("Showing");
        store->addAlarm(showing, FirstPass);
        const int waiting = store->addTask("Waiting");
        store->addAlarm(waiting, FirstPass);
        {
            AlarmChecker checker;
            QList<Shown> shown;
            record(checker, &shown);
            pass(checker, 0);
            link(shown.first());
            // The first of the three is answered and leaves the queue before the checker ends, so
            // it must not come back after the restart. The other two are left as one showing and
            // one waiting.
            shown.first().alarm->is_active = false;
            checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
            checker.nextActiveAlarm(true);
            QCOMPARE(shown.size(), 2);
            QCOMPARE(checker.queuedTodoIds(), (QVector<int>{showing, waiting}));
        }
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        // Connected before the pass, since the pass itself emits the count checked below.
        QSignalSpy waitingCounts(&checker, &AlarmChecker::waitingChanged);
        pass(checker, restartAfter);
        QCOMPARE(checker.queuedTodoIds(), (QVector<int>{showing, waiting}));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().todoId, showing);
        // The count leaves out the alarm on screen: two tasks are queued, one shows and one waits.
        // After the next call the last one shows and the count is 0.
        QCOMPARE(waitingCounts.last().first().toInt(), 1);
        checker.nextActiveAlarm(true);
        QCOMPARE(waitingCounts.last().first().toInt(), 0);
        QTest::qWait(200);
        // What rings again must not be told as missed as well.
        QVERIFY(notes.calls().isEmpty());
    }

    // The snooze ends at 5 s, but the first checker ends without another pass that could find it.
    // The new checker's first pass comes 595 s later, well past the 30 s edge, and must still ring
    // it.
    void shouldRingASnoozeLeftInThePastAfterARestart()
    {
        CommandSink sink;
        const int task = store->addTask("Short snooze");
        store->addAlarm(task, FirstPass, true, 5);
        {
            AlarmChecker checker;
            QList<Shown> shown;
            record(checker, &shown);
            pass(checker, 0);
            Tavix::Clock::setFixed(FirstPass.addSecs(15));
            link(shown.first());
            shown.first().alarm->setAlarmTime(FirstPass.addSecs(5));
            checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
            checker.nextActiveAlarm(true);
        }
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 600);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().todoId, task);
    }

    void shouldCountAfreshBesideADamagedLedger_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("\x01\x02garbage");
        QTest::newRow("no instant") << QByteArray("{\"version\":1,\"pending\":[]}");
        // The ids in the pending list have to be numbers; here one is a string.
        QTest::newRow("bad id") << QByteArray("{\"version\":1,\"handledUntil\":\"2026-12-14 09:00:00.000\",\"pending\":[\"x\"]}");
        // A forged file or a clock set back: it would hide every alarm missed before it.
        QTest::newRow("instant ahead") << QByteArray("{\"version\":1,\"handledUntil\":\"2099-01-01 00:00:00.000\",\"pending\":[]}");
    }

    // Whatever the damage, the checker must start as if there were no state: the alarm from an
    // hour before is told, and the file is written anew.
    void shouldCountAfreshBesideADamagedLedger()
    {
        QFETCH(QByteArray, content);
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        store->addAlarm(store->addTask("Pay the rent"), FirstPass.addSecs(-3600));
        QFile file(Tavix::Paths::daemonStateFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Has to be in place before the checker is made: the damage is logged during construction,
        // and the log is checked before any pass.
        LogCapture log;
        AlarmChecker checker;
        QVERIFY(!log.plainLines().filter("The alarm state file").filter("is damaged").isEmpty());
        pass(checker, 0);
        QVERIFY(notes.waitForCalls(1));
        // The ledger is whole again, for the owner only.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The pass records its own instant as the new limit. This also holds for the row with
        // 2099, where the instant goes back rather than staying ahead.
        QVERIFY(file.readAll().contains("\"handledUntil\":\"2026-12-14 09:00:00.000\""));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }

    // A folder at the state path: the note says the list may come again, and the log says
    // once per run that the state is not kept.
    void shouldSayTheMissedListMayRepeatWhileTheStateCannotBeKept()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
        QVERIFY(notes.start());
        store->addAlarm(store->addTask("Pay the rent"), FirstPass.addSecs(-3600));
        const QString state = Tavix::Paths::daemonStateFile();
        // Makes a folder where the state file belongs, so that each write of the state fails.
        QVERIFY(QDir().mkpath(state));
        // Both runs happen in one process, which tells the two log lines apart: one comes once for
        // each checker, the other once for the whole process. As nothing was kept, the second run
        // tells the same alarm again.
        for (int run = 0; run < 2; ++run) {
            LogCapture log;
            {
                AlarmChecker checker;
                pass(checker, 0);
                pass(checker, 30);
            }
            QVERIFY(notes.waitForCalls(run + 1));
            QVERIFY2(notes.calls().last().arguments.value(0).endsWith("this list may repeat at the next start."),
                     qPrintable(notes.calls().last().arguments.value(0)));
            QCOMPARE(log.plainLines().filter("The alarm state cannot be kept in " + state).size(), 1);
            // The failed writes of every pass: once per process.
            QCOMPARE(log.plainLines().filter(state + " is not written: a folder is in its place").size(),
                     run == 0 ? 1 : 0);
        }
        QVERIFY(QFileInfo(state).isDir());
        // Left in place, the folder would also make the state writes of the tests that follow
        // fail.
        QVERIFY(QDir(state).removeRecursively());
    }

    void shouldWriteTheAnswerAndTellTheMainProgram_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("moved");
        QTest::newRow("Done") << "done" << false << true << 0;
        QTest::newRow("Disable") << "disable" << false << false << 0;
        // 300 s is the snooze that addAlarm() gives when none is passed; the test adds the alarm's
        // own interval, so both must agree.
        QTest::newRow("Later") << "later" << true << false << 300;
    }

    void shouldWriteTheAnswerAndTellTheMainProgram()
    {
        QFETCH(QString, answer);
        QFETCH(bool, active);
        QFETCH(bool, done);
        QFETCH(int, moved);
        CommandSink sink;
        const int task = store->addTask("Answer me");
        const int alarm = store->addAlarm(task, FirstPass);
        // Read before the answer, to compare with the stamp afterwards.
        const QString taskStamp = store->taskColumn(task, "last_mod_date").toString();
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QCOMPARE(shown.size(), 1);
        Tavix::Clock::setFixed(FirstPass.addSecs(25));
        const Shown s = shown.first();
        link(s);
        if (answer == "later") {
            s.alarm->setAlarmTime(s.alarm->alarmTime(Tavix::Utc).addSecs(s.alarm->snooze_interval));
        } else {
            s.alarm->is_active = false;
            if (answer == "done")
                s.todo->is_done = true;
        }
        checker.updateTodoAlarm(s.todo, s.alarm);

        QCOMPARE(store->alarmColumn(alarm, "is_active").toBool(), active);
        QCOMPARE(store->taskColumn(task, "is_done").toBool(), done);
        QCOMPARE(Tavix::DateText::parse(store->alarmColumn(alarm, "alarm_time").toString()), FirstPass.addSecs(moved));
        QCOMPARE(store->alarmColumn(alarm, "last_mod_date").toString(), QString("2026-12-14 09:00:25.000"));
        // Only Done touches the task.
        QCOMPARE(store->taskColumn(task, "last_mod_date").toString() == taskStamp, !done);
        // The command arrives through the event loop, so the check is repeated until it is there.
        QTRY_COMPARE(sink.messages.size(), 1);
        // The command carries the task id, the alarm id, the done and active flags and the alarm
        // time in seconds since the epoch, closed by a carriage return and line feed. For Later
        // the time is already the moved one, 09:05:00.
        QCOMPARE(sink.messages.first(), QString("UPDATE_TODO_ALARM %1 %2 %3 %4 %5\r\n")
                                            .arg(task)
                                            .arg(alarm)
                                            .arg(done ? 1 : 0)
                                            .arg(active ? 1 : 0)
                                            .arg(FirstPass.addSecs(moved).toSecsSinceEpoch())
                                            .toLatin1());
    }

    // The statements leave last_mod_date alone, so the checker has to notice the change by the
    // values themselves and not by a newer stamp. They need no WHERE, as the store holds a single
    // alarm.
    void shouldNotOverwriteARowChangedWhileItWasShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("time moved") << "UPDATE ALARM SET alarm_time = '2026-12-15 09:00:00.000'";
        QTest::newRow("disabled") << "UPDATE ALARM SET is_active = 0";
        QTest::newRow("deleted") << "UPDATE ALARM SET is_deleted = 1";
    }

    void shouldNotOverwriteARowChangedWhileItWasShown()
    {
        QFETCH(QString, change);
        CommandSink sink;
        const int task = store->addTask("Edited elsewhere");
        store->addAlarm(task, FirstPass);
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        QVERIFY(store->exec(change));
        // Joins the columns into one string, so that a change to any of them shows up in a single
        // comparison with the state after the answer.
        const QVariantList before{store->cell("SELECT alarm_time || is_active || is_deleted || last_mod_date FROM ALARM"),
                                  store->taskColumn(task, "is_done")};
        link(shown.first());
        shown.first().alarm->is_active = false;
        shown.first().todo->is_done = true;
        LogCapture log;
        checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
        const QVariantList after{store->cell("SELECT alarm_time || is_active || is_deleted || last_mod_date FROM ALARM"),
                                 store->taskColumn(task, "is_done")};
        QCOMPARE(after, before);
        QVERIFY(!log.plainLines().filter("was changed while it was shown").isEmpty());
        QTest::qWait(300);
        // A refused answer is not sent on either: the main program would otherwise apply what the
        // store did not take.
        QVERIFY(sink.messages.isEmpty());
    }

    void shouldReportAFailedWriteAndStillTellTheMainProgram()
    {
        CommandSink sink;
        const int task = store->addTask("Failing write");
        const int alarm = store->addAlarm(task, FirstPass);
        AlarmChecker checker;
        QList<Shown> shown;
        record(checker, &shown);
        pass(checker, 0);
        // Makes SQLite abort every update of the alarm table with a text that can be found again
        // in the log.
        QVERIFY(store->exec("CREATE TRIGGER failing BEFORE UPDATE ON ALARM BEGIN SELECT RAISE(ABORT, 'forced'); END"));
        link(shown.first());
        shown.first().alarm->is_active = false;
        LogCapture log;
        checker.updateTodoAlarm(shown.first().todo, shown.first().alarm);
        const QStringList lines = log.plainLines();
        // This indexOf() needs the expression to match the whole line, hence the wildcards at both
        // ends. The three lines after it must follow directly, in order: the database's reason,
        // the statement and the checker's own message.
        const int first = lines.indexOf(QRegularExpression(".*Error occured while modifying the database:.*"));
        QVERIFY(first >= 0);
        QVERIFY(lines.at(first + 1).contains("forced"));
        QVERIFY(lines.at(first + 2).contains("UPDATE ALARM"));
        QVERIFY(lines.at(first + 3).contains("Error occured while updating the alarm!"));
        QTRY_COMPARE(sink.messages.size(), 1);
        QCOMPARE(sink.messages.first(), QString("UPDATE_TODO_ALARM %1 %2 0 0 %3\r\n")
                                            .arg(task)
                                            .arg(alarm)
                                            .arg(FirstPass.toSecsSinceEpoch())
                                            .toLatin1());
        // The row keeps its old value while the command already said inactive, so the main program
        // still learns of the user's answer.
        QVERIFY(store->alarmColumn(alarm, "is_active").toBool());
    }

    void shouldStopWhenTheServiceIsTurnedOff()
    {
        AlarmChecker checker;
        checker.start();
        setSetting(QStringLiteral("EnableDaemon"), "false");
        pass(checker, 0);
        // Returns false when the thread is still running after 5 s, so a checker that ignores the
        // setting fails here.
        QVERIFY(checker.wait(5000));
        setSetting(QStringLiteral("EnableDaemon"), QVariant());
    }

    // Between passes the checker only sleeps: the main program's settings file, replaced
    // by a rename as the main program writes it, still stops it at once.
    void shouldStopWhenTheReplacedSettingsTurnTheServiceOffWhileAsleep()
    {
        setSetting(QStringLiteral("Volume"), 40);
        AlarmChecker checker;
        checker.start();
        pass(checker, 0);
        // The store is empty, so the checker plans to sleep for more than half an hour. A stop
        // within the 5 s below therefore cannot come from its next regular pass.
        QVERIFY(checker.sleepMs() > 30 * 60 * 1000);
        const QString path = Tavix::Paths::settingsFile();
        {
            // The block matters: QSettings writes the file at the latest when it is destroyed, and
            // the file must be complete before it is renamed.
            QSettings replacement(path + QStringLiteral(".new"), QSettings::IniFormat);
            replacement.setValue(QStringLiteral("Volume"), 40);
            replacement.setValue(QStringLiteral("EnableDaemon"), false);
        }
        // The C function replaces an existing file in one step, where QFile::rename() refuses to
        // overwrite. The path then leads to a different file, so a watch tied to the old one alone
        // would miss the change.
        QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                         QFile::encodeName(path).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(checker.isFinished(), 5000);
        setSetting(QStringLiteral("EnableDaemon"), QVariant());
        // init() does not reset this setting, so the test has to do it.
        setSetting(QStringLiteral("Volume"), QVariant());
    }
};

QTEST_MAIN(AlarmCheckerTest)
#include "alarmcheckertest.moc"
