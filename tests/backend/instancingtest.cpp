/*
 * Checks how a recurrence rule turns its sample task into real tasks, and how samples and alarms
 * are changed through the pool. Each test builds a pool on a fresh file, fixes the clock, makes a
 * rule with a sample, and then calls instanceNextTodo() or instanceTodos(). Both record their
 * progress in the rule's instancing_date, which keeps an occurrence from being made twice. The
 * results are read from the rule's own list of tasks and from the pool's collections. The later
 * tests cover what is copied into an instance, the replacement of a sample and the handling of a
 * reported alarm state.
 */
#include "Alarm.h"
#include "Binary.h"
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "LogCapture.h"
#include "Pool.h"
#include "Query.h"
#include "RecordFixture.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QTest>

#include <memory>

using namespace Tavix;

namespace {

// A pool on a fresh database file; no rows are ever written.
class InstancingPool
{
public:
    InstancingPool()
        : pool(new Pool(m_dir.filePath(QStringLiteral("instancing.sqlite")), QStringLiteral("instancing")))
    {
    }
    // In the destructor, so the real clock comes back even when a failed QCOMPARE leaves the test
    // early.
    ~InstancingPool() { Clock::setFixed(QDateTime()); }

    // An active series whose sample starts at the given instant, in the given zone.
    Recurrence* series(const QString& zone, const QDateTime& start, Repeats kind = Daily, int every = 1)
    {
        Todo* sample = pool->newSample();
        sample->setTimeZone(zone);
        sample->setStartDate(start.toUTC());
        sample->setEndDate(start.toUTC().addSecs(1800));
        Recurrence* rule = pool->newRecurrence();
        rule->is_active = true;
        rule->repeats = kind;
        rule->repeats_every = every;
        rule->setSample(sample);
        rule->range_start = start.toUTC();
        // Five years leave ample room, so that the range ends a series only where a test shortens
        // it.
        rule->range_end = start.toUTC().addYears(5);
        return rule;
    }

    QList<QDateTime> instanceStarts(const Recurrence* rule) const
    {
        QList<QDateTime> starts;
        // qAsConst keeps the loop from detaching, and so copying, the shared Qt list.
        for (const Todo* task : qAsConst(*rule->todos))
            starts.append(task->start_date);
        return starts;
    }

private:
    // Declared before pool on purpose: the constructor builds the file path from it, and the pool
    // is destroyed first, before the directory with its file is removed.
    QTemporaryDir m_dir;

public:
    std::unique_ptr<Pool> pool;
};

} // namespace

class InstancingTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCatchUpToTheFirstOccurrenceAheadInOneCall_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        const QDateTime march(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        QTest::newRow("same zone") << QByteArray("UTC") << QStringLiteral("+00:00") << march;
        QTest::newRow("sample east of device") << QByteArray("UTC") << QStringLiteral("+02:00") << march;
        QTest::newRow("sample west of device") << QByteArray("UTC") << QStringLiteral("-05:00") << march;
        // The device changes its offset on 27 March; the series goes on in "+02:00".
        QTest::newRow("across the change in Berlin") << QByteArray("Europe/Berlin") << QStringLiteral("+02:00")
                                                     << QDateTime(QDate(2011, 3, 28), QTime(1, 30), Qt::UTC);
    }

    // The rule starts three days and two hours before now and repeats daily. With now at 16 March
    // 12:00 the start is 13 March 10:00, and one call makes 14, 15, 16 and 17 March at 10:00. The
    // sample stands for the first day, so no task is made for 13 March.
    void shouldCatchUpToTheFirstOccurrenceAheadInOneCall()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        DeviceZone deviceZone(device);
        InstancingPool store;
        Clock::setFixed(now);
        // Started three days ago, at two hours before now.
        const QDateTime start = now.addDays(-3).addSecs(-2 * 3600);
        Recurrence* rule = store.series(zone, start);
        // One call catches up: two days ago, yesterday, today (past) and tomorrow, the first
        // one that lies ahead.
        store.pool->instanceNextTodo(nullptr);
        QList<QDateTime> expected;
        for (int day = 1; day <= 4; ++day)
            expected.append(start.addDays(day));
        QCOMPARE(store.instanceStarts(rule), expected);
        // One second past the last start made, so that the next search begins behind it and cannot
        // find it again.
        QCOMPARE(rule->instancing_date, expected.last().addSecs(1));
        store.pool->instanceNextTodo(rule);
        QCOMPARE(store.instanceStarts(rule), expected);
        // While the latest occurrence is still ahead, further calls must add nothing, whether they
        // name the rule or pass null for all rules.
        for (int call = 0; call < 5; ++call)
            store.pool->instanceNextTodo(nullptr);
        QCOMPARE(store.instanceStarts(rule), expected);
        QVERIFY(store.pool->queries->isEmpty());
        // Once its start has passed, the next one follows, never one made before.
        Clock::setFixed(start.addDays(4).addSecs(2));
        // The clock is now two seconds past the fourth start. The first call makes the fifth,
        // which lies ahead again, so the other four calls find nothing to do.
        for (int call = 0; call < 5; ++call)
            store.pool->instanceNextTodo(nullptr);
        expected.append(start.addDays(5));
        QCOMPARE(store.instanceStarts(rule), expected);
        for (const Todo* task : qAsConst(*rule->todos)) {
            QCOMPARE(task->time_zone, zone);
            // Each task keeps the sample's time of day in the series' own zone, also in the Berlin
            // row, where the device's offset changes between two occurrences.
            QCOMPARE(task->startDate(Stored).time(), rule->sample->startDate(Stored).time());
        }
    }

    void shouldMakeNothingForSeriesThatCannotInstance_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("range over") << QStringLiteral("range");
        QTest::newRow("inactive") << QStringLiteral("inactive");
        QTest::newRow("no sample") << QStringLiteral("sample");
        QTest::newRow("refused rule") << QStringLiteral("refused");
    }

    // Each row breaks a single condition of an otherwise working daily rule: its range, its active
    // flag, its sample, or repeats_on, which is refused for this rule. Neither of the two calls
    // may then make a task.
    void shouldMakeNothingForSeriesThatCannotInstance()
    {
        QFETCH(QString, why);
        InstancingPool store;
        const QDateTime now(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Clock::setFixed(now);
        Recurrence* rule = store.series(QStringLiteral("+00:00"), now.addDays(-10));
        if (why == QLatin1String("range"))
            rule->range_end = now.addDays(-10).addSecs(3600); // over before its first occurrence
        else if (why == QLatin1String("inactive"))
            rule->is_active = false;
        else if (why == QLatin1String("sample"))
            rule->setSample(nullptr);
        else
            rule->repeats_on = QStringLiteral("1");
        const QDateTime before = rule->instancing_date;
        // Counted after the setup, so whatever the setup itself added does not matter.
        const int tasks = store.pool->todos->size();
        store.pool->instanceNextTodo(rule);
        store.pool->instanceTodos(now, rule);
        QCOMPARE(store.pool->todos->size(), tasks);
        QVERIFY(rule->todos->isEmpty());
        QVERIFY(store.pool->queries->isEmpty());
        QCOMPARE(rule->instancing_date, now); // instanceTodos moved it on, nothing else did
        // Shows that the date really was earlier, so the comparison above proves a move and not a
        // value that was there from the start.
        QVERIFY(before < now);
    }

    // instanceTodos() makes the occurrences before the given end and then sets instancing_date to
    // that end, even if the last task starts earlier. The end itself is excluded, and an end
    // before the current date changes nothing.
    void shouldInstanceUpToAnEndAndNeverMoveBack()
    {
        InstancingPool store;
        const QDateTime start(QDate(2011, 3, 1), QTime(8, 0), Qt::UTC);
        Recurrence* rule = store.series(QStringLiteral("+02:00"), start);
        // One second short of the third day, so just days 1 and 2 fall inside.
        store.pool->instanceTodos(start.addDays(3).addSecs(-1), rule);
        QCOMPARE(store.instanceStarts(rule), QList<QDateTime>({start.addDays(1), start.addDays(2)}));
        QCOMPARE(rule->instancing_date, start.addDays(3).addSecs(-1));
        // An earlier end re-opens nothing.
        store.pool->instanceTodos(start.addDays(1), rule);
        QCOMPARE(rule->todos->size(), 2);
        QCOMPARE(rule->instancing_date, start.addDays(3).addSecs(-1));
        // An occurrence exactly at the end is left to the next call, which makes it once.
        store.pool->instanceTodos(start.addDays(4), rule);
        QCOMPARE(store.instanceStarts(rule), QList<QDateTime>({start.addDays(1), start.addDays(2), start.addDays(3)}));
        QCOMPARE(rule->instancing_date, start.addDays(4));
        // The end comes with a +01:00 offset and null stands for all rules. It is the instant that
        // counts, so day 4 is made now and day 5, again on the end, is not.
        store.pool->instanceTodos(start.addDays(5).toOffsetFromUtc(3600), nullptr);
        QCOMPARE(store.instanceStarts(rule),
                 QList<QDateTime>({start.addDays(1), start.addDays(2), start.addDays(3), start.addDays(4)}));
        QCOMPARE(rule->instancing_date, start.addDays(5));
    }

    // Fills a sample with fields, an alarm and a binary, makes one instance of it and checks what
    // was carried over. The instance is then turned back into a sample to check the opposite
    // direction.
    void shouldCopyTheOccurrenceIntoARealTask()
    {
        InstancingPool store;
        Pool& pool = *store.pool;
        const QDateTime start(QDate(2011, 3, 1), QTime(22, 30), Qt::UTC);
        Recurrence* rule = store.series(QStringLiteral("+05:00"), start);
        Todo* sample = rule->sample;
        sample->status = 2;
        sample->format_string = QStringLiteral("%0% %1%");
        sample->note = QStringLiteral("sample note");
        FieldType* action = pool.newFieldType();
        FieldType* contact = pool.newFieldType();
        // The order matters: the checks below expect the action field at index 0 and the contact
        // at index 1.
        for (auto [type, value] : {std::pair<FieldType*, const char*>{action, "Call"}, {contact, "Anna"}}) {
            Field* field = pool.newField();
            field->setTodo(sample);
            field->setFieldType(type);
            field->setValue(QLatin1String(value));
            field->setDbId(QStringLiteral("db"));
            field->setContactId(QStringLiteral("c1"));
        }
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(sample);
        // Ten minutes before the start. The copied alarm has to keep that distance to its own
        // task: 22:20 on 2 March for a start at 22:30.
        alarm->setAlarmTime(start.addSecs(-600));
        alarm->is_active = true;
        alarm->snooze = 1;
        alarm->snooze_interval = 7;
        Binary* binary = pool.newBinary();
        binary->setTodo(sample);
        const QDateTime rangeStart = rule->range_start;
        // Taken after the sample's own two fields exist, so the difference below counts the copies
        // alone.
        const int fields = pool.fields->size();

        // The extra second is needed because an occurrence exactly at the end would be left out.
        pool.instanceTodos(start.addDays(1).addSecs(1), rule);
        QCOMPARE(rule->todos->size(), 1);
        Todo* instance = rule->todos->first();
        QVERIFY(pool.todos->contains(instance));
        // Membership here means that the new task still waits to be written.
        QVERIFY(pool.unsynchronized->contains(instance));
        QVERIFY(instance->connector());
        QCOMPARE(instance->recurrence_id, -1);
        QCOMPARE(instance->time_zone, QStringLiteral("+05:00"));
        QCOMPARE(instance->start_date, start.addDays(1));
        QCOMPARE(instance->end_date, start.addDays(1).addSecs(1800));
        QCOMPARE(instance->status, 2);
        QCOMPARE(instance->format_string, sample->format_string);
        QVERIFY(instance->note != sample->note); // rebuilt from its own fields
        QCOMPARE(instance->fields->size(), 2);
        QCOMPARE(pool.fields->size(), fields + 2);
        QCOMPARE(instance->fields->at(0)->field_type, action);
        QCOMPARE(instance->fields->at(1)->value, QStringLiteral("Anna"));
        QCOMPARE(instance->fields->at(1)->db_id, QStringLiteral("db"));
        QCOMPARE(instance->fields->at(1)->contact_id, QStringLiteral("c1"));
        QCOMPARE(instance->alarms->size(), 1);
        const Alarm* copy = instance->alarms->first();
        QCOMPARE(copy->alarm_time, start.addDays(1).addSecs(-600));
        QVERIFY(copy->is_active);
        QCOMPARE(copy->snooze, 1);
        QCOMPARE(copy->snooze_interval, 7);
        // The sample does have a binary; binaries are not copied into an instance.
        QVERIFY(instance->binaries->isEmpty());
        QCOMPARE(rule->range_start, rangeStart);
        // The copy as a sample keeps the task's note and links to no rule.
        Todo* made = pool.makeSampleFromTodo(instance);
        QVERIFY(made->is_sample);
        QVERIFY(pool.samples->contains(made));
        QCOMPARE(made->note, instance->note);
        QCOMPARE(made->start_date, instance->start_date);
        QCOMPARE(made->fields->size(), 2);
        QCOMPARE(made->alarms->first()->alarm_time, copy->alarm_time);
        QVERIFY(!made->recurrence);
    }

    // updateSampleWithTodo() gives the rule a new sample made from the edited task and marks the
    // old one deleted together with its alarm. The rule must survive the deletion of the sample it
    // used until then.
    void shouldReplaceTheSampleAndKeepTheRule()
    {
        InstancingPool store;
        Pool& pool = *store.pool;
        Recurrence* rule = store.series(QStringLiteral("+00:00"), QDateTime(QDate(2011, 3, 1), QTime(8, 0), Qt::UTC));
        Todo* old = rule->sample;
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(old);
        Todo* edited = pool.newTodo();
        edited->note = QStringLiteral("edited");
        LogCapture log;
        pool.updateSampleWithTodo(old, edited);
        QVERIFY(log.contains(QStringLiteral("[WARNING ] update sample")));
        QVERIFY(rule->sample != old);
        QVERIFY(rule->sample->is_sample);
        QCOMPARE(rule->sample->note, QStringLiteral("edited"));
        QVERIFY(old->is_deleted);
        QVERIFY(alarm->is_deleted);
        QVERIFY(!rule->is_deleted);
        QVERIFY(pool.recurrences->contains(rule));
        // A sample without a rule: nothing happens.
        log.clear();
        // The old sample no longer belongs to a rule after the first call. The log was cleared
        // before, as the first warning would otherwise still be found.
        pool.updateSampleWithTodo(old, edited);
        QVERIFY(!log.contains(QStringLiteral("[WARNING ] update sample")));
    }

    void shouldApplyTheReportedAlarmState_data()
    {
        QTest::addColumn<int>("todoId");
        QTest::addColumn<int>("alarmId");
        QTest::addColumn<int>("done");
        QTest::addColumn<bool>("taskChanged");
        QTest::addColumn<bool>("alarmChanged");
        QTest::newRow("both") << 7 << 12 << 1 << true << true;
        QTest::newRow("done 2 is not done") << 7 << 12 << 2 << true << true;
        QTest::newRow("unknown task") << 8 << 12 << 1 << false << true;
        QTest::newRow("unknown alarm") << 7 << 13 << 1 << true << false;
        // Records never written carry the unset id too, so a plain search by id would hit them;
        // nothing may change here.
        QTest::newRow("unset ids") << int(UnsetId) << int(UnsetId) << 1 << false << false;
    }

    // The report names a task and an alarm by id, and each is applied on its own: an unknown task
    // does not keep the alarm from being updated, nor the other way round.
    void shouldApplyTheReportedAlarmState()
    {
        QFETCH(int, todoId);
        QFETCH(int, alarmId);
        QFETCH(int, done);
        QFETCH(bool, taskChanged);
        QFETCH(bool, alarmChanged);
        InstancingPool store;
        Pool& pool = *store.pool;
        Todo* fresh = pool.newTodo(); // never written: its id is unset
        Alarm* freshAlarm = pool.newAlarm();
        Todo* task = pool.newTodo();
        task->todo_id = 7;
        // Starts as the opposite of what is reported, so a change can be seen: with done 1 it goes
        // from false to true, with done 2 from true to false.
        task->is_done = done != 1;
        Alarm* alarm = pool.newAlarm();
        alarm->alarm_id = 12;
        alarm->is_active = true;
        const QDateTime before = alarm->alarm_time;
        const QDateTime t(QDate(2011, 3, 16), QTime(7, 45), Qt::UTC);
        // The time is passed as unsigned seconds since the epoch and must come back as the same
        // UTC instant in alarm_time.
        pool.updateTodoAlarm(todoId, alarmId, done, 0, uint(t.toSecsSinceEpoch()));
        QCOMPARE(task->is_done, taskChanged ? done == 1 : done != 1);
        QCOMPARE(alarm->alarm_time, alarmChanged ? t : before);
        // A matched alarm takes the reported time and is switched off; an unmatched one stays
        // active.
        QCOMPARE(alarm->is_active, !alarmChanged);
        QVERIFY(!fresh->is_done);
        QVERIFY(!freshAlarm->is_active);
    }
};

QTEST_GUILESS_MAIN(InstancingTest)
#include "instancingtest.moc"
