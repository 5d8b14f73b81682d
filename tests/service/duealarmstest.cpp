// The service's answer to "when does the next alarm ring" after the store changed under it:
// whatever another connection or its own wrote, and wherever the clock went, the answer
// is the one a fresh look at the file gives. A pass's look for the due alarms answers it
// too, without a second look at every alarm.
#include "DueAlarms.h"
#include "ServiceFixture.h"

#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

namespace {

// The id of the task with that note, inside a statement.
#define TASK(note) "(SELECT todo_id FROM TODO_PROJECT WHERE note = '" note "')"

// A fixed noon in UTC from which the rows count their offsets; the literals in the SQL below match
// it, so '2026-12-14 12:20:00.000' is Now plus 1200 s. Moving it means moving those literals too.
const QDateTime Now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

} // namespace

// The tests share one store, which each row clears and fills again, and each row opens a
// connection of its own for a new DueAlarms, so no answer carries over from the row before. The
// store plays the other writer; a second connection that has never been asked gives the answer to
// compare with.
class DueAlarmsTest : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase() to cleanupTestCase(). Its connection stays open beside the
    // "checker" one, so what it writes reaches the DueAlarms under test only through the file.
    ServiceStore* store = nullptr;

    // The same question on a connection of its own that has never answered it before.
    static QDateTime freshAnswer(const QDateTime& after)
    {
        // The callers still have their "checker" connection open when this runs, so this one goes
        // by another name.
        Tavix::SqliteConnector fresh(Tavix::Paths::databaseFile(), QStringLiteral("fresh"));
        // SQLite's vacuum rewrites the whole database file. Here a connection only asks, while the
        // store and the checker still have the same file open.
        fresh.setVacuumOnClose(false);
        DueAlarms alarms(*fresh.getQSqlDatabase());
        QDateTime next;
        // A failed look returns the year 1900, which matches no expected time, so the caller's
        // comparison fails instead of passing on an empty value.
        return alarms.nextAfter(after, &next) ? next : QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    }

    // "Task 1" to "Task 3" ring at 13:00, 14:00 and 15:00; "Two alarms" rings at 16:00, its
    // second alarm (not its first) at 12:30; "Same time" rings at 15:00 too, "Past" at 11:30.
    // The ids by note.
    QMap<QString, int> fillStore()
    {
        QMap<QString, int> ids;
        store->clear();
        for (int hour : {1, 2, 3}) {
            const QString note = QStringLiteral("Task %1").arg(hour);
            ids[note] = store->addTask(note);
            store->addAlarm(ids[note], Now.addSecs(hour * 3600));
        }
        // The zone of +09:00 must not move the alarm: the rows go on expecting it at 16:00 UTC.
        ids["Two alarms"] = store->addTask(QStringLiteral("Two alarms"), QStringLiteral("+09:00"));
        store->addAlarm(ids["Two alarms"], Now.addSecs(4 * 3600));
        // Earlier in time but added second. The rows expect 13:00 as the first answer after noon,
        // not 12:30, so a task counts with its first alarm alone while that one stands.
        store->addAlarm(ids["Two alarms"], Now.addSecs(1800));
        ids["Same time"] = store->addTask(QStringLiteral("Same time"));
        store->addAlarm(ids["Same time"], Now.addSecs(3 * 3600));
        ids["Past"] = store->addTask(QStringLiteral("Past"));
        store->addAlarm(ids["Past"], Now.addSecs(-1800));
        return ids;
    }

    // Counts the statements of a connection that look at every ringable alarm: those that
    // meet the alarms' tasks.
    static int traceScans(unsigned, void* context, void* statement, void*)
    {
        // For a statement event SQLite passes the prepared statement here, and sqlite3_sql() gives
        // its text. The match hangs on the table's alias and the space after it: if the query in
        // DueAlarms is worded differently, the count stays 0 and the test that expects 1 fails.
        if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).contains("TODO_PROJECT t "))
            ++*static_cast<int*>(context);
        return 0;
    }

private slots:
    void initTestCase() { store = new ServiceStore; }
    void cleanupTestCase() { delete store; }

    void shouldAnswerAsAFreshLookAfterTheStoreChanged_data()
    {
        QTest::addColumn<QString>("otherWrites"); // by another connection, between the questions
        QTest::addColumn<QString>("ownWrites");   // by the asking connection
        QTest::addColumn<int>("laterSecs");       // the second question's instant after Now
        QTest::addColumn<QDateTime>("expected"); // the next alarm; invalid: none

        // The tasks of fillStore(); the statements name a task by its note.
        const QDateTime first = Now.addSecs(3600);
        QTest::newRow("nothing changed") << QString() << QString() << 0 << first;
        QTest::newRow("later, still before the next") << QString() << QString() << 1800 << first;
        // The second question is asked at 13:00 sharp, when Task 1 rings. The answer is 14:00, so
        // "after" excludes the instant itself.
        QTest::newRow("later than the next") << QString() << QString() << 3600 << Now.addSecs(7200);
        // Asked at 11:00, the next is "Past" at 11:30. An answer kept from noon, 13:00, would
        // still lie ahead but would skip it.
        QTest::newRow("clock set back") << QString() << QString() << -3600 << Now.addSecs(-1800);
        // Two statements, which the test splits at the semicolon. last_insert_rowid() belongs to a
        // connection, so both have to run on the same one for the alarm to find its task.
        QTest::newRow("an earlier task added")
            << QStringLiteral("INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, "
                              "creation_date, is_done, note, format_string, is_deleted, recurrence_id, is_sample) "
                              "VALUES (NULL, '2026-06-01 08:00:00.000', '2026-06-01 09:00:00.000', '-08:00', "
                              "'2026-01-01 00:00:00.000', '2026-01-01 00:00:00.000', 0, 'Late', '', 0, -1, 0); "
                              "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, "
                              "snooze_interval, is_deleted) VALUES (last_insert_rowid(), '2026-01-01 00:00:00.000', "
                              "'2026-12-14 12:20:00.000', 1, 0, 300, 0)")
            << QString() << 0 << Now.addSecs(1200);
        // As raw text this 12:10 sorts after '2026-12-14 13:00:00.000', because 'T' comes after a
        // space. Only a comparison of times puts it first.
        QTest::newRow("an earlier alarm in the driver's form")
            << QStringLiteral("UPDATE ALARM SET alarm_time = '2026-12-14T12:10:00.000Z' WHERE todo_id = " TASK("Task 3"))
            << QString() << 0 << Now.addSecs(600);
        QTest::newRow("the next task done") << QStringLiteral("UPDATE TODO_PROJECT SET is_done = 1 WHERE todo_id = " TASK("Task 1"))
                                            << QString() << 0 << Now.addSecs(7200);
        QTest::newRow("the next task deleted")
            << QStringLiteral("UPDATE TODO_PROJECT SET is_deleted = 1 WHERE todo_id = " TASK("Task 1")) << QString() << 0
            << Now.addSecs(7200);
        QTest::newRow("the next alarm off") << QStringLiteral("UPDATE ALARM SET is_active = 0 WHERE todo_id = " TASK("Task 1"))
                                            << QString() << 0 << Now.addSecs(7200);
        QTest::newRow("the next alarm snoozed past the others")
            << QStringLiteral("UPDATE ALARM SET alarm_time = '2026-12-14 17:00:00.000' WHERE todo_id = " TASK("Task 1"))
            << QString() << 0 << Now.addSecs(7200);
        // With the 16:00 alarm deleted, the one at 12:30 becomes the task's first and moves ahead
        // of Task 1 at 13:00.
        QTest::newRow("a first alarm deleted, an earlier second one first")
            << QStringLiteral("UPDATE ALARM SET is_deleted = 1 WHERE todo_id = " TASK("Two alarms") " AND alarm_time = "
                              "'2026-12-14 16:00:00.000'")
            << QString() << 0 << Now.addSecs(1800);
        // Task 3 and "Same time" both ring at 15:00. Marking one done must not take the other's
        // time away with it.
        QTest::newRow("equal times, one of them done")
            << QStringLiteral("UPDATE TODO_PROJECT SET is_done = 1 WHERE note IN ('Task 1', 'Task 2', 'Task 3')") << QString() << 0
            << Now.addSecs(3 * 3600);
        // SQLite's data_version does not change on a connection for that connection's own commits,
        // so this covers a write which that counter alone would not show.
        QTest::newRow("written by the asking connection")
            << QString() << QStringLiteral("UPDATE ALARM SET alarm_time = '2026-12-14 12:05:00.000' WHERE todo_id = " TASK("Task 2"))
            << 0 << Now.addSecs(300);
        QTest::newRow("every alarm gone") << QStringLiteral("UPDATE ALARM SET is_active = 0") << QString() << 0
                                          << QDateTime();
        // Moves all but "Past", which at 11:30 fails the condition. The next alarm is then 86400 s
        // after the question.
        QTest::newRow("the next a day later")
            << QStringLiteral("UPDATE ALARM SET alarm_time = '2026-12-15 12:00:00.000' WHERE alarm_time > '2026-12-14 12:00:00.000'")
            << QString() << 0 << QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
    }

    void shouldAnswerAsAFreshLookAfterTheStoreChanged()
    {
        QFETCH(QString, otherWrites);
        QFETCH(QString, ownWrites);
        QFETCH(int, laterSecs);
        QFETCH(QDateTime, expected);

        fillStore();

        Tavix::SqliteConnector checker(Tavix::Paths::databaseFile(), QStringLiteral("checker"));
        checker.setVacuumOnClose(false);
        // The same object answers both questions; whatever it keeps from the first is what the
        // writes in between put to the test.
        DueAlarms alarms(*checker.getQSqlDatabase());
        QDateTime next;
        QVERIFY(alarms.nextAfter(Now, &next));
        // Holds only while LookAheadSecs is at least 3600; with a shorter look the answer would be
        // the horizon instead of Task 1's 13:00.
        QCOMPARE(next, Now.addSecs(3600));

        // Qt's SQLite driver takes one statement per exec. The plain split means that no row may
        // have a semicolon inside a quoted value.
        for (const QString& statement : otherWrites.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY2(store->exec(statement), qPrintable(statement));
        if (!ownWrites.isEmpty())
            QVERIFY(QSqlQuery(*checker.getQSqlDatabase()).exec(ownWrites));

        const QDateTime later = Now.addSecs(laterSecs);
        QVERIFY(alarms.nextAfter(later, &next));
        QCOMPARE(next, freshAnswer(later));
        // Beyond the look's horizon, or with none, the horizon, at which to look again.
        const QDateTime horizon = later.addSecs(DueAlarms::LookAheadSecs);
        QCOMPARE(next, expected.isValid() && expected <= horizon ? expected : horizon);
    }

    void shouldFindTheNextAlarmInThePassesOwnLook_data()
    {
        // When false, select() gets an invalid QDateTime as its lower bound and fromSecs is not
        // used.
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<int>("fromSecs"); // after Now
        QTest::addColumn<int>("untilSecs");
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<QDateTime>("next"); // invalid: none
        const int horizon = DueAlarms::LookAheadSecs;

        QTest::newRow("a later pass") << true << -30 << 0 << QStringList() << Now.addSecs(3600);
        QTest::newRow("the first pass, no lower bound") << false << 0 << 0 << QStringList{"Past"} << Now.addSecs(3600);
        // The upper bound is inclusive: a look until 13:00 finds Task 1 due at 13:00, and the next
        // is 14:00.
        QTest::newRow("at a due time") << true << -30 << 3600 << QStringList{"Task 1"} << Now.addSecs(7200);
        // The window opens at 13:00:01, one second too late for Task 1, and closes at 15:00 with
        // both alarms of that time inside.
        QTest::newRow("two due at once, the next after both")
            << true << 3601 << 3 * 3600 << QStringList{"Task 2", "Task 3", "Same time"} << Now.addSecs(4 * 3600);
        QTest::newRow("nothing after") << true << -30 << 5 * 3600
                                       << QStringList{"Task 1", "Task 2", "Task 3", "Two alarms", "Same time"}
                                       << QDateTime();
        // The look ends at 11:29:59 less the horizon's length, so its horizon falls on 11:29:59,
        // one second before "Past". The expected answer is therefore the horizon, not 11:30.
        QTest::newRow("the next beyond the horizon")
            << true << -horizon - 7200 << -horizon - 1801 << QStringList() << Now.addSecs(-1800);
        // The upper bound, 11:00, lies before the lower one, 12:00, so nothing can be due, yet the
        // next alarm after 11:00 must still be found.
        QTest::newRow("clock set back before the window")
            << true << 0 << -3600 << QStringList() << Now.addSecs(-1800);
    }

    void shouldFindTheNextAlarmInThePassesOwnLook()
    {
        QFETCH(bool, bounded);
        QFETCH(int, fromSecs);
        QFETCH(int, untilSecs);
        QFETCH(QStringList, due);
        QFETCH(QDateTime, next);

        const QMap<QString, int> ids = fillStore();
        Tavix::SqliteConnector checker(Tavix::Paths::databaseFile(), QStringLiteral("checker"));
        checker.setVacuumOnClose(false);
        const QVariant handle = checker.getQSqlDatabase()->driver()->handle();
        // The variant holds the sqlite3 pointer itself, so data() points to that pointer. Using it
        // with the calls below requires that Qt's driver and this test run on the same SQLite
        // library.
        sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
        int scans = 0;
        // Set before DueAlarms is built, so that statements run by its constructor would count as
        // well.
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &DueAlarmsTest::traceScans, &scans);

        DueAlarms alarms(*checker.getQSqlDatabase());
        const QDateTime until = Now.addSecs(untilSecs);
        QList<DueAlarms::Entry> found;
        QVERIFY(alarms.select(bounded ? Now.addSecs(fromSecs) : QDateTime(), until, &found));
        // A preset that fits no row: if nextAfter() returned true without writing an answer, the
        // comparison below would fail.
        QDateTime answer(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        QVERIFY(alarms.nextAfter(until, &answer));
        // Tracing ends before the comparisons. scans is declared after checker and so is destroyed
        // first; a statement traced while the connection closes would write to a counter that is
        // gone.
        sqlite3_trace_v2(db, 0, nullptr, nullptr);

        QVector<int> expectedIds;
        for (const QString& note : due)
            expectedIds.append(ids.value(note));
        // Only the expected ids are sorted. The found ones stay as select() returned them, so the
        // comparison checks their order too.
        std::sort(expectedIds.begin(), expectedIds.end());
        QVector<int> foundIds;
        for (const DueAlarms::Entry& entry : found) {
            foundIds.append(entry.todoId);
            QVERIFY(entry.alarmId > 0);
            QVERIFY(entry.alarmTime.isValid() && entry.alarmTime <= until);
        }
        QCOMPARE(foundIds, expectedIds); // in ascending task id
        const QDateTime horizon = until.addSecs(DueAlarms::LookAheadSecs);
        QCOMPARE(answer, next.isValid() && next <= horizon ? next : horizon);
        // select() and nextAfter() together: the second question must be answered from what the
        // first one read.
        QCOMPARE(scans, 1);
        QCOMPARE(answer, freshAnswer(until));
    }

    // The service arms its timer on the version an answer was found on: a commit by another
    // connection after the look, even one before the timer is set, is a change to look at.
    void shouldTellTheVersionItsAnswerWasFoundOn()
    {
        fillStore();
        Tavix::SqliteConnector checker(Tavix::Paths::databaseFile(), QStringLiteral("checker"));
        checker.setVacuumOnClose(false);
        DueAlarms alarms(*checker.getQSqlDatabase());
        // Empty until the first look, so it cannot be taken for a version of the file.
        QCOMPARE(alarms.answeredVersion(), QString());

        QList<DueAlarms::Entry> found;
        QVERIFY(alarms.select(Now.addSecs(-30), Now, &found));
        const QString looked = alarms.answeredVersion();
        QVERIFY(!looked.isEmpty());
        QCOMPARE(looked, alarms.fileVersion());
        QDateTime next;
        QVERIFY(alarms.nextAfter(Now, &next)); // the pass's own answer, nothing written since
        QCOMPARE(alarms.answeredVersion(), looked);

        QVERIFY(store->exec(QStringLiteral("UPDATE ALARM SET alarm_time = '2026-12-14 12:10:00.000' WHERE todo_id = "
                                           TASK("Task 3"))));
        QVERIFY(alarms.fileVersion() != looked);
        // The file has moved on, but the answer held still dates from the earlier look. Only the
        // next question brings the two versions together again.
        QCOMPARE(alarms.answeredVersion(), looked);
        QVERIFY(alarms.nextAfter(Now, &next));
        QCOMPARE(next, Now.addSecs(600));
        QCOMPARE(alarms.answeredVersion(), alarms.fileVersion());
    }

    // Times as the store holds them, in its own form or the driver's, on the days at the
    // look's bounds: the look passes over other days on the raw text before comparing times.
    void shouldSeeTheAlarmsOnTheDaysAtTheLooksBounds_data()
    {
        QTest::addColumn<QStringList>("stored");  // one task and alarm each
        QTest::addColumn<QDateTime>("from");      // invalid: no lower bound
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QStringList>("due");      // of the stored times
        QTest::addColumn<QDateTime>("next");       // invalid: none up to the horizon

        const QDate day(2026, 12, 14);
        const QDateTime lateEvening(day, QTime(23, 59, 40), Qt::UTC);
        const QDateTime afterMidnight(day.addDays(1), QTime(0, 0, 5), Qt::UTC);
        const QDateTime halfPastEleven(day, QTime(23, 30), Qt::UTC);
        const QStringList beforeMidnight{"2026-12-14 23:59:50.000", "2026-12-14T23:59:55.000Z",
                                         "2026-12-15 00:00:30.000", "2026-12-15T00:00:20.000Z"};

        // Both forms are due within 23:59:40 to 00:00:05. Of the two later times the driver's
        // 00:00:20 comes first, although as text it sorts after the store's 00:00:30.
        QTest::newRow("due on the lower bound's day, both forms")
            << beforeMidnight << lateEvening << afterMidnight
            << QStringList{"2026-12-14 23:59:50.000", "2026-12-14T23:59:55.000Z"}
            << QDateTime(day.addDays(1), QTime(0, 0, 20), Qt::UTC);
        QTest::newRow("the next on the day after until")
            << QStringList{"2026-12-15 00:15:00.000", "2026-12-14 23:00:00.000"}
            << halfPastEleven.addSecs(-30) << halfPastEleven << QStringList()
            << QDateTime(day.addDays(1), QTime(0, 15), Qt::UTC);
        QTest::newRow("the next on the day after until, in the driver's form")
            << QStringList{"2026-12-15T00:29:59.000Z"} << halfPastEleven.addSecs(-30) << halfPastEleven
            << QStringList() << QDateTime(day.addDays(1), QTime(0, 29, 59), Qt::UTC);
        QTest::newRow("the next at the horizon, on the next day")
            << QStringList{"2026-12-15 00:30:00.000"} << halfPastEleven.addSecs(-30) << halfPastEleven
            << QStringList() << QDateTime(day.addDays(1), QTime(0, 30), Qt::UTC);
        // One millisecond before the lower bound, in both forms: neither is due.
        QTest::newRow("the day before the lower bound's")
            << QStringList{"2026-12-13 23:59:59.999", "2026-12-13T23:59:59.999Z"}
            << QDateTime(day, QTime(0, 0), Qt::UTC) << QDateTime(day, QTime(0, 0, 30), Qt::UTC) << QStringList()
            << QDateTime();
        // Without a lower bound an alarm from two weeks earlier is still due. The one at midnight
        // on the 15th is 86370 s after the look's end and is expected to lie beyond the horizon.
        QTest::newRow("the days before, without a lower bound")
            << QStringList{"2026-12-13 23:59:59.999", "2026-12-01T08:00:00.000Z", "2026-12-15 00:00:00.000"}
            << QDateTime() << QDateTime(day, QTime(0, 0, 30), Qt::UTC)
            << QStringList{"2026-12-13 23:59:59.999", "2026-12-01T08:00:00.000Z"} << QDateTime();
        // The look ends at 23:58:40, before its lower bound of 00:00:05 the next day. Nothing is
        // due, and the next is 50 s on, at 23:59:30.
        QTest::newRow("clock set back over midnight")
            << QStringList{"2026-12-14 23:59:30.000", "2026-12-15 00:00:01.000"} << afterMidnight
            << lateEvening.addSecs(-60) << QStringList() << QDateTime(day, QTime(23, 59, 30), Qt::UTC);
    }

    void shouldSeeTheAlarmsOnTheDaysAtTheLooksBounds()
    {
        QFETCH(QStringList, stored);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, until);
        QFETCH(QStringList, due);
        QFETCH(QDateTime, next);

        store->clear();
        QMap<int, QString> timeOf; // by alarm id
        for (const QString& time : stored) {
            // The time given here is only a placeholder. The update below writes the row's text as
            // it stands, which keeps the exact form under test.
            const int alarmId = store->addAlarm(store->addTask(time), until);
            QVERIFY(alarmId > 0);
            QVERIFY(store->exec(QStringLiteral("UPDATE ALARM SET alarm_time = '%1' WHERE alarm_id = %2")
                                    .arg(time)
                                    .arg(alarmId)));
            timeOf.insert(alarmId, time);
        }

        Tavix::SqliteConnector checker(Tavix::Paths::databaseFile(), QStringLiteral("checker"));
        checker.setVacuumOnClose(false);
        DueAlarms alarms(*checker.getQSqlDatabase());
        QList<DueAlarms::Entry> found;
        QVERIFY(alarms.select(from, until, &found));
        QStringList foundTimes;
        for (const DueAlarms::Entry& entry : found)
            foundTimes.append(timeOf.value(entry.alarmId));
        // select() orders by task, not by time, so both lists are sorted as text before they are
        // compared.
        foundTimes.sort();
        due.sort();
        QCOMPARE(foundTimes, due);
        QDateTime answer;
        QVERIFY(alarms.nextAfter(until, &answer));
        const QDateTime horizon = until.addSecs(DueAlarms::LookAheadSecs);
        // Unlike the tests above, this one does not cut the expected time at the horizon: a row
        // whose next alarm lies beyond it has to leave "next" invalid.
        QCOMPARE(answer, next.isValid() ? next : horizon);
        QCOMPARE(answer, freshAnswer(until));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(DueAlarmsTest)
#include "duealarmstest.moc"
