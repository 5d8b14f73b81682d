#include "Alarm.h"
#include "LogCapture.h"
#include "RecordFixture.h"
#include "Todo.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavix;

// Runs with the device at +05:30 (Asia/Kolkata), a zone none of the tasks use.
class AlarmTest : public QObject
{
    Q_OBJECT

private:
    static QDateTime utc(int hour, int minute = 0) { return QDateTime(QDate(2011, 3, 1), QTime(hour, minute), Qt::UTC); }
    // Qt::LocalTime only carries the clock reading here. For a task at +02:00, wall(12) stands for
    // 12:00 in the task's zone, that is utc(10), and not for noon on the device.
    static QDateTime wall(int hour, int minute = 0) { return QDateTime(QDate(2011, 3, 1), QTime(hour, minute), Qt::LocalTime); }

    // The zone text is assigned directly and not through setTimeZone(), so nothing is shifted or
    // marked as changed. The caller owns the returned task.
    static Todo* taskIn(const QString& zone, DatabaseConnector* connector = nullptr)
    {
        auto* todo = new Todo(connector);
        todo->time_zone = zone;
        return todo;
    }

private slots:
    void shouldStartWithDefaults()
    {
        Alarm alarm(nullptr);
        QCOMPARE(alarm.alarm_id, INT_MIN);
        QCOMPARE(alarm.todo_id, INT_MIN);
        QVERIFY(!alarm.is_active);
        QCOMPARE(alarm.snooze, 0);
        QCOMPARE(alarm.snooze_interval, 5);
        QCOMPARE(alarm.alarm_time.timeSpec(), Qt::UTC);
    }

    void shouldKeepWallTimeAcrossZones_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDateTime>("storedBefore");
        QTest::addColumn<QDateTime>("storedAfter");
        // Noon at +02:00 is 10:00 UTC. Keeping noon under -05:30 means 12:00 + 5:30 = 17:30 UTC,
        // so the stored instant has to move by seven and a half hours.
        QTest::newRow("+02:00 to -05:30") << QStringLiteral("+02:00") << QStringLiteral("-05:30") << utc(10) << utc(17, 30);
        QTest::newRow("-03:30 to +00:00") << QStringLiteral("-03:30") << QStringLiteral("+00:00") << utc(15, 30) << utc(12);
        QTest::newRow("same zone text") << QStringLiteral("+05:45") << QStringLiteral("+05:45") << utc(6, 15) << utc(6, 15);
    }

    void shouldKeepWallTimeAcrossZones()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDateTime, storedBefore);
        QFETCH(QDateTime, storedAfter);
        std::unique_ptr<Todo> first(taskIn(from));
        std::unique_ptr<Todo> second(taskIn(to));
        auto* alarm = new Alarm(nullptr);
        // The alarm is linked before its time is set, so wall(12) is taken in the task's zone.
        // Without a task it would be read in the device's zone.
        first->addAlarm(alarm);
        alarm->setAlarmTime(wall(12));
        QCOMPARE(alarm->alarmTime(Utc), storedBefore);
        QCOMPARE(alarm->alarmTime(Stored), wall(12));
        QVERIFY(!alarm->synchronized);

        // Relinking without a mode keeps the clock reading and recomputes the instant. It also
        // takes the alarm out of the first task's list, so that two tasks never hold the same
        // alarm.
        alarm->setTodo(second.get());
        QCOMPARE(alarm->alarmTime(Utc), storedAfter);
        QCOMPARE(alarm->alarmTime(Stored), wall(12));
        QVERIFY(first->alarms->isEmpty());
        QCOMPARE(*second->alarms, QList<Alarm*>{alarm});
    }

    void shouldWarnForStoredTimeWithoutTask()
    {
        Alarm alarm(nullptr);
        alarm.setAlarmTime(utc(10));
        LogCapture log;
        // With no task there is no zone to apply, so Stored falls back to the device's zone and
        // logs a warning: 10:00 UTC at +05:30 reads 15:30.
        QCOMPARE(alarm.alarmTime(Stored), utc(10).toLocalTime());
        QVERIFY(log.contains(QStringLiteral("Stored time not exists, local returned")));
        QCOMPARE(alarm.alarmTime(Local), QDateTime(QDate(2011, 3, 1), QTime(15, 30), Qt::LocalTime));
    }

    void shouldShiftByDeviceZoneWhenLinkedWithoutTask()
    {
        // Device +05:30: an alarm without task holds a device wall time (15:30).
        Alarm alarm(nullptr);
        alarm.setAlarmTime(utc(10));
        std::unique_ptr<Todo> todo(taskIn(QStringLiteral("+05:00")));
        // The wall time 15:30 is kept and read again at +05:00, which gives 15:30 - 5:00 = 10:30
        // UTC, half an hour later than before.
        alarm.setTodo(todo.get());
        QCOMPARE(alarm.alarmTime(Utc), utc(10, 30));
        QCOMPARE(alarm.alarmTime(Stored), wall(15, 30));
        alarm.setTodo(todo.get(), KeepInstant);
        alarm.setTodo(nullptr, KeepInstant);
        QCOMPARE(alarm.alarmTime(Utc), utc(10, 30));
        QCOMPARE(alarm.todo_id, todo->todo_id);
    }

    void shouldComeBackUnchangedAfterUndelete()
    {
        std::unique_ptr<Todo> todo(taskIn(QStringLiteral("-05:30")));
        auto* first = new Alarm(nullptr);
        auto* second = new Alarm(nullptr);
        todo->addAlarm(first);
        todo->addAlarm(second);
        first->setAlarmTime(wall(12));
        // Removal takes the alarm out of the list but remembers the task in removed_todo, which is
        // what lets setIsDeleted(false) link it again.
        todo->removeAlarm(first);
        QCOMPARE(*todo->alarms, QList<Alarm*>{second});
        QCOMPARE(first->removed_todo, todo.get());
        first->setIsDeleted(false);
        // The restored alarm goes to the end of the list, not back to its old place. The extra
        // parentheses keep the macro from splitting its arguments at the comma in the braces.
        QCOMPARE(*todo->alarms, (QList<Alarm*>{second, first}));
        QCOMPARE(first->alarmTime(Stored), wall(12));
        QVERIFY(!todo->isAlarmTimeActive());
        first->is_active = true;
        QVERIFY(todo->isAlarmTimeActive());
    }

    void shouldSaveOnlyWithTaskRow()
    {
        RecordDatabase db;
        std::unique_ptr<Todo> todo(taskIn(QStringLiteral("+02:00"), &db.connector));
        auto* alarm = new Alarm(&db.connector);
        todo->addAlarm(alarm);
        // The task has no row yet, so its id is still INT_MIN, the -2147483648 of the message. The
        // save must fail before it writes anything.
        QVERIFY(!alarm->save());
        QCOMPARE(alarm->error_text, QStringLiteral("Invalid todo_id (-2147483648), save can't be performed yet!"));
        QCOMPARE(db.count(QStringLiteral("ALARM")), 0);
        // Writing the task gives it a real id, and the alarm's next save succeeds without being
        // linked again.
        todo->save();
        QVERIFY(alarm->save());
        QVERIFY(alarm->alarm_id > 0);
        QCOMPARE(db.cell(QStringLiteral("SELECT MAX(alarm_id) FROM ALARM")).toInt(), alarm->alarm_id);
        LogCapture log;
        // Saving a record that has not changed still succeeds; it only leaves a line in the log.
        QVERIFY(alarm->save());
        QVERIFY(log.contains(QStringLiteral("Synchronizing alredy synchronized Entity.")));
        todo->removeAlarm(alarm);
        QVERIFY(alarm->save()); // a deleted alarm keeps its todo_id and goes
        QCOMPARE(db.count(QStringLiteral("ALARM")), 0);
    }

    // Save, read back and link: no alarm time and no range may move, whatever the zone.
    void shouldKeepTimesOverSaveAndReload_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
        QTest::newRow("St Johns") << QByteArray("America/St_Johns");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    }

    void shouldKeepTimesOverSaveAndReload()
    {
        QFETCH(QByteArray, device);
        // Declared before the database and the records, so it is destroyed after them and they
        // spend their whole life under this zone.
        DeviceZone zone(device);
        RecordDatabase db;
        std::unique_ptr<Todo> sample(taskIn(QStringLiteral("+02:00"), &db.connector));
        sample->is_sample = true;
        auto* alarm = new Alarm(&db.connector);
        sample->addAlarm(alarm);
        alarm->setAlarmTime(utc(9, 45));
        Recurrence rule(&db.connector);
        rule.setSample(sample.get());
        rule.setRangeStart(utc(8));
        // The range runs from March to July so that it spans the start of summer time in Berlin
        // and St Johns. An offset taken once for both ends would put one of them an hour off.
        rule.setRangeEnd(QDateTime(QDate(2011, 7, 1), QTime(8, 0), Qt::UTC));
        // The sample goes first because the rule and the alarm store its id.
        sample->save();
        rule.save();
        alarm->save();
        sample->save();

        // The second round loads what the first one wrote back. A device offset added on each
        // write would show there: in Kolkata 09:45 would have become 15:15.
        for (int round = 0; round < 2; ++round) {
            LoadedStore loaded(&db.connector);
            QCOMPARE(loaded.alarms.size(), size_t(1));
            QCOMPARE(loaded.rules.size(), size_t(1));
            Alarm* again = loaded.alarms.front().get();
            Recurrence* loadedRule = loaded.rules.front().get();
            QCOMPARE(again->todo, loaded.todo(sample->todo_id));
            QCOMPARE(again->alarmTime(Utc), utc(9, 45));
            QCOMPARE(again->alarmTime(Stored), wall(11, 45));
            QCOMPARE(loadedRule->sample, again->todo);
            QCOMPARE(loadedRule->rangeStart(Utc), utc(8));
            QCOMPARE(loadedRule->rangeEnd(Utc), QDateTime(QDate(2011, 7, 1), QTime(8, 0), Qt::UTC));
            // Writing the linked records back must store the same instants.
            again->modified();
            again->save();
            loadedRule->modified();
            loadedRule->save();
        }
    }

    void shouldMoveTimesWithTaskZone()
    {
        RecordDatabase db;
        std::unique_ptr<Todo> sample(taskIn(QStringLiteral("+02:00"), &db.connector));
        sample->is_sample = true;
        sample->setStartDate(wall(12));
        sample->setEndDate(wall(13));
        auto* live = new Alarm(&db.connector);
        auto* removed = new Alarm(&db.connector);
        sample->addAlarm(live);
        sample->addAlarm(removed);
        live->setAlarmTime(wall(11, 45));
        Recurrence rule(&db.connector);
        rule.setSample(sample.get());
        rule.setRangeStart(wall(12));
        rule.setRangeEnd(wall(12));
        sample->save();
        rule.save();
        live->save();
        removed->save();
        sample->save();
        sample->removeAlarm(removed);
        // Taken after the removal, so that the later comparison shows the effect of the zone
        // change alone.
        const QDateTime removedTime = removed->alarm_time;
        Todo empty(nullptr); // "no date" task
        empty.time_zone = QStringLiteral("+02:00");
        // The marker for no date is midnight of 1 January 1990 as a wall time. It must still read
        // exactly so after the zone change, or the task would appear to have a date.
        empty.setStartDate(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime));

        // All flags have to be set at this point, or finding them cleared further down would prove
        // nothing about setTimeZone().
        QVERIFY(live->synchronized && rule.synchronized);
        // From +02:00 to -05:30 every linked instant moves by +7:30 while its wall time stays: the
        // start goes from 10:00 to 17:30 UTC, the live alarm from 09:45 to 17:15. The removed
        // alarm is no longer linked and keeps its instant.
        sample->setTimeZone(QStringLiteral("-05:30"));
        empty.setTimeZone(QStringLiteral("-05:30"));
        QCOMPARE(sample->startDate(Utc), utc(17, 30));
        QCOMPARE(sample->endDate(Utc), utc(18, 30));
        QCOMPARE(sample->startDate(Stored), wall(12));
        QCOMPARE(live->alarmTime(Utc), utc(17, 15));
        QCOMPARE(live->alarmTime(Stored), wall(11, 45));
        QCOMPARE(removed->alarm_time, removedTime);
        QCOMPARE(rule.rangeStart(Utc), utc(17, 30));
        // The test never sets this date, yet it moves with the rule: 07:30 UTC is midnight UTC
        // plus the same 7:30.
        QCOMPARE(rule.instancingDate(Utc), QDateTime(QDate(2010, 6, 1), QTime(7, 30), Qt::UTC));
        QCOMPARE(empty.startDate(Stored), QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime));
        // The moved alarm and rule must be written, or they ring at the old instant.
        QVERIFY(!live->synchronized && !rule.synchronized && !sample->synchronized);

        sample->save();
        rule.save();
        live->save();
        // Saving the removed alarm deletes its row, which is why a single alarm is loaded
        // afterwards.
        removed->save();
        LoadedStore loaded(&db.connector);
        QCOMPARE(loaded.alarms.size(), size_t(1));
        QCOMPARE(loaded.alarms.front()->alarmTime(Utc), utc(17, 15));
        QCOMPARE(loaded.rules.front()->rangeStart(Utc), utc(17, 30));
        QCOMPARE(loaded.todo(sample->todo_id)->startDate(Stored), wall(12));

        // Going back takes off the same 7:30, so the original instants return without drift.
        sample->setTimeZone(QStringLiteral("+02:00"));
        QCOMPARE(sample->startDate(Utc), utc(10));
        QCOMPARE(live->alarmTime(Utc), utc(9, 45));
        // It is in no task's list any more, so the test has to free it.
        delete removed;
    }

    // A rule follows the zone of its sample. An instance is only one of its results, so moving the
    // instance must neither shift the rule's range nor mark the rule for writing.
    void shouldLeaveRuleAloneWhenInstanceChangesZone()
    {
        Todo instance(nullptr);
        instance.time_zone = QStringLiteral("+02:00");
        Recurrence rule(nullptr);
        rule.addTodo(&instance);
        // The fields are written directly, past the setters, so that the rule starts out
        // synchronized with a known instant.
        rule.range_start = utc(10);
        rule.synchronized = true;
        instance.setTimeZone(QStringLiteral("-05:30"));
        QCOMPARE(rule.range_start, utc(10));
        QVERIFY(rule.synchronized);
    }
};

// Runs on a core application, without a GUI. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AlarmTest)
#include "alarmtest.moc"
