/*
 * Runs a Pool against a real SQLite file and checks both sides of it: the records held in memory
 * and the rows that reach the disk. A typical test fills or opens a database, starts a pool,
 * changes records, synchronizes, and then reads the rows back through the fixture's own
 * connection, which sees only what was committed. The write list, pool->unsynchronized, is the
 * state that ties the steps together: new and modified records wait there until a write succeeds,
 * and a failed write must leave them there. Refusing triggers, a second reader, exclusive locks
 * and damaged files provoke the failures. Pools must be started before they load or write
 * anything, and the lock wait limit and the shared pool instance outlive a single test.
 */
#include "Alarm.h"
#include "Binary.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "LogCapture.h"
#include "Pool.h"
#include "RareValues.h"
#include "RecordFixture.h"
#include "Recurrence.h"
#include "StoreFileFixture.h"
#include "Todo.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include <sqlite3.h>
#include <sys/mman.h>

using namespace Tavix;

namespace {

// The count is part of the text, so this line fits only where exactly one record stays behind. The
// test with a busy database leaves four and spells out its own line.
const char* const FailureLine = "Synchronization failed! 1 entities remained unsynchronized.";

// A database file with the real schema, plain SQL into it, and pools opened on it.
class PoolDatabase : public RecordDatabase
{
public:
    PoolDatabase()
        : RecordDatabase(QStringLiteral("pooldb"))
    {
    }

    // Runs on the fixture's connection, not on a pool's, so rows and triggers can be set up behind
    // a pool's back. A failure is logged with its statement and returned as false, so that QVERIFY
    // stops the test at the calling line.
    bool exec(const QString& sql)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        if (!query.exec(sql)) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        return true;
    }

    // The caller owns the pool and deletes it. Nothing is loaded until start() is called. Two
    // pools open at the same time need different connection names, because Qt replaces a
    // connection when its name is added again.
    Pool* open(const QString& connection = QStringLiteral("pool"))
    {
        return new Pool(connector.databasePath(), connection);
    }
};

// A new task, a new sample and a new rule, the task queued ahead of its rule.
struct RecurringSet {
    // Members are initialized in the order they are declared, and each new record joins the write
    // list as it is made. Task before rule is therefore what puts the task ahead in the queue;
    // swapping these declarations would take away the case that the tests check. The pool owns all
    // three records, so copying or dropping this struct frees nothing.
    Todo* task;
    Todo* sample;
    Recurrence* rule;

    explicit RecurringSet(Pool* pool)
        : task(pool->newTodo())
        , sample(pool->newSample())
        , rule(pool->newRecurrence())
    {
        rule->setSample(sample);
        task->setRecurrence(rule);
    }
};

// Gives a date in the text form of the database columns, milliseconds included, so that a loaded
// value can be compared with the very literal that was inserted.
QString stored(const QDateTime& dateTime)
{
    return DateText::format(dateTime);
}

QDateTime utc(const QString& text)
{
    // The text carries no offset, so it is parsed as local time. Setting the time spec afterwards
    // relabels the value without moving the clock: 23:59 stays 23:59, now in UTC. A conversion
    // with toUTC() would shift it by the device's offset instead.
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    value.setTimeSpec(Qt::UTC);
    return value;
}

// Another connection in the middle of a read: it holds its shared lock, so that a commit
// of ours cannot take the file while it lives.
class ReaderInTheMiddle
{
public:
    // BEGIN alone takes no lock in SQLite; the shared lock comes with the first read. That is why
    // a SELECT is run and stepped to its row before the reader counts as holding the file.
    explicit ReaderInTheMiddle(const QString& path)
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(Name));
        reader.setDatabaseName(path);
        m_holds = reader.open();
        // Made even when the connection did not open, so that the destructor can use the pointer
        // without a check. The outcome is kept in m_holds instead.
        m_query = std::make_unique<QSqlQuery>(reader);
        m_holds = m_holds && m_query->exec(QStringLiteral("BEGIN"))
            && m_query->exec(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT")) && m_query->next();
        // Resets the statement but leaves the transaction open, and it is the open transaction
        // that keeps the shared lock until the COMMIT in the destructor.
        m_query->finish();
    }
    // The order matters: COMMIT gives up the lock, the query goes before its connection is closed,
    // and no QSqlDatabase copy may be alive at removeDatabase(), or Qt warns that the connection
    // is still in use. The temporary handle used for close() ends with its own statement, and
    // false keeps the lookup from opening the connection again.
    ~ReaderInTheMiddle()
    {
        m_query->exec(QStringLiteral("COMMIT"));
        m_query.reset();
        QSqlDatabase::database(QLatin1String(Name), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(Name));
    }
    // Tests check this first. Without the lock a commit would simply succeed, and the failure they
    // wait for would never come.
    bool holds() const { return m_holds; }

private:
    // One fixed connection name means that only one reader may exist at a time.
    static constexpr const char* Name = "reader";
    std::unique_ptr<QSqlQuery> m_query;
    bool m_holds = false;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// slot of the same name, which then runs once per row and fetches the columns by name.
class PoolTest : public QObject
{
    Q_OBJECT

private slots:
    // Puts rows with broken references into the file before any pool opens it, and then checks
    // which of them survive start(). The rule is that children without a parent go, while tasks
    // and samples stay even when their rule is lost.
    void shouldDeleteOrphanRowsAtStartAndKeepTheRest()
    {
        PoolDatabase db;
        // The SQL quotes are part of the string, so that it can be spliced straight into the
        // statements below.
        const QString date = QStringLiteral("'2011-03-16 10:00:00.000'");
        QVERIFY(db.exec("INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, note, recurrence_id, is_sample) VALUES "
                        "(1, " + date + ", " + date + ", '+00:00', " + date + ", 'plain', -1, 0),"
                        "(2, " + date + ", " + date + ", '+00:00', " + date + ", 'instance of nothing', 0, 0),"
                        "(3, " + date + ", " + date + ", '+00:00', " + date + ", 'lonely sample', -1, 1),"
                        "(4, " + date + ", " + date + ", '+00:00', " + date + ", 'sample of a lost rule', -1, 1)"));
        QVERIFY(db.exec("INSERT INTO FIELD_TYPE (field_type_id, name, last_mod_date) VALUES (101, 'Action', " + date + ")"));
        // Alarm 1 names task 0, which has no row, and must go. Alarm 4 names row 3, a sample
        // rather than a task, and must stay: both kinds can own alarms.
        QVERIFY(db.exec("INSERT INTO ALARM (alarm_id, todo_id, alarm_time, last_mod_date) VALUES "
                        "(1, 0, " + date + ", " + date + "), (2, 1, " + date + ", " + date + "), (3, 2, " + date + ", " + date + "), (4, 3, " + date + ", " + date + ")"));
        // Both fields belong to task 1. Only the type differs: 101 was inserted above, 9 was not,
        // so only field 2 is expected to go.
        QVERIFY(db.exec("INSERT INTO FIELD (field_id, todo_id, field_type_id, value, last_mod_date) VALUES "
                        "(1, 1, 101, 'kept', " + date + "), (2, 1, 9, 'type missing', " + date + ")"));
        QVERIFY(db.exec("INSERT INTO RECURRENCE (recurrence_id, sample_id, range_start, range_end, instancing_date, last_mod_date) VALUES "
                        "(1, 99, " + date + ", " + date + ", " + date + ", " + date + ")"));

        std::unique_ptr<Pool> pool(db.open());
        // The spy has to be attached before start(), because the signal is sent during that call.
        QSignalSpy started(pool.get(), &Pool::poolStarted);
        QVERIFY(pool->start());
        QCOMPARE(started.count(), 1);
        QVERIFY(pool->started);
        // Nothing is synchronized between start() and the row checks below, so the orphans must be
        // removed from the file by start() itself and not merely queued for a later write.
        QVERIFY(pool->unsynchronized->isEmpty());

        // Gone: the alarm with todo_id 0, the field of a missing type and the rule of a
        // missing sample. A task whose rule is missing stays a task of its own.
        QCOMPARE(db.cell("SELECT group_concat(todo_id) FROM TODO_PROJECT ORDER BY todo_id").toString(), QStringLiteral("1,2,3,4"));
        QCOMPARE(db.cell("SELECT group_concat(alarm_id) FROM ALARM ORDER BY alarm_id").toString(), QStringLiteral("2,3,4"));
        QCOMPARE(db.cell("SELECT group_concat(field_id) FROM FIELD").toString(), QStringLiteral("1"));
        QCOMPARE(db.count("RECURRENCE"), 0);

        QVERIFY(pool->todoById(1));
        QVERIFY(pool->todoById(2));
        // Task 2 names rule 0, which does not exist. It is loaded without a rule object, but the
        // number read from its row is kept as it was.
        QVERIFY(!pool->todoById(2)->recurrence);
        QCOMPARE(pool->todoById(2)->recurrence_id, 0);
        QCOMPARE(pool->samples->size(), 2);
        // An alarm naming a sample is linked to it.
        QCOMPARE(pool->alarmById(4)->todo, pool->sampleById(3));
        QCOMPARE(pool->todoById(1)->fields->size(), 1);
        QCOMPARE(pool->fieldById(1)->field_type, pool->fieldTypeById(101));
    }

    void shouldLoadEveryValueAsStored()
    {
        // The device is at +02:00 (see CMakeLists), the tasks at +05:00.
        PoolDatabase db;
        // The modification dates differ between the rows down to the millisecond, so a date taken
        // from the wrong row, or a lost fraction such as .678, shows in the comparisons.
        QVERIFY(db.exec("INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, note, recurrence_id, is_sample) VALUES "
                        "(1, '2011-03-16 05:00:00.000', '2011-03-16 06:00:00.000', '+05:00', '2011-01-02 03:04:05.678', '2011-01-01 00:00:00.000', 'task', 1, 0),"
                        "(2, '2011-03-16 05:00:00.000', '2011-03-16 06:00:00.000', '+05:00', '2011-01-02 03:04:06.789', '2011-01-01 00:00:00.000', 'sample', -1, 1)"));
        QVERIFY(db.exec("INSERT INTO ALARM (alarm_id, todo_id, alarm_time, last_mod_date) VALUES "
                        "(1, 1, '2011-03-16 04:30:00.000', '2011-01-03 00:00:00.001'), (2, 2, '2011-03-16 04:45:00.000', '2011-01-03 00:00:00.002')"));
        QVERIFY(db.exec("INSERT INTO FIELD_TYPE (field_type_id, name, last_mod_date) VALUES (101, 'Action', '2011-01-04 00:00:00.000')"));
        QVERIFY(db.exec("INSERT INTO FIELD (field_id, todo_id, field_type_id, value, last_mod_date) VALUES (1, 1, 101, 'Call', '2011-01-05 00:00:00.005')"));
        // The range is stored in UTC but covers whole days at the tasks' +05:00: 19:00 on 1 March
        // is midnight at the start of 2 March there, and 18:59 on 1 April is 23:59 of the same
        // day. A shift by either offset while loading would change these texts.
        QVERIFY(db.exec("INSERT INTO RECURRENCE (recurrence_id, sample_id, repeats, repeats_every, range_start, range_end, instancing_date, last_mod_date) VALUES "
                        "(1, 2, 1, 1, '2011-03-01 19:00:00.000', '2011-04-01 18:59:00.000', '2011-03-10 00:00:00.000', '2011-01-06 00:00:00.006')"));

        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        // Loading alone must not mark anything as changed, or each start would write rows back
        // that nobody edited.
        QVERIFY(pool->unsynchronized->isEmpty());

        Todo* task = pool->todoById(1);
        Todo* sample = pool->sampleById(2);
        Recurrence* rule = pool->recurrenceById(1);
        QVERIFY(task && sample && rule);
        // The row holds only the number 1 and the rule's row only the number 2. Loading has to
        // turn both into pointers to the very objects that the lookups by id return.
        QCOMPARE(task->recurrence, rule);
        QCOMPARE(rule->sample, sample);
        QCOMPARE(stored(task->lastModificationDate(Utc)), QStringLiteral("2011-01-02 03:04:05.678"));
        QCOMPARE(stored(sample->lastModificationDate(Utc)), QStringLiteral("2011-01-02 03:04:06.789"));
        QCOMPARE(stored(pool->alarmById(1)->lastModificationDate(Utc)), QStringLiteral("2011-01-03 00:00:00.001"));
        QCOMPARE(stored(pool->alarmById(1)->alarmTime(Utc)), QStringLiteral("2011-03-16 04:30:00.000"));
        QCOMPARE(stored(pool->alarmById(2)->alarmTime(Utc)), QStringLiteral("2011-03-16 04:45:00.000"));
        QCOMPARE(stored(pool->fieldById(1)->lastModificationDate(Utc)), QStringLiteral("2011-01-05 00:00:00.005"));
        QCOMPARE(stored(rule->lastModificationDate(Utc)), QStringLiteral("2011-01-06 00:00:00.006"));
        QCOMPARE(stored(rule->rangeStart(Utc)), QStringLiteral("2011-03-01 19:00:00.000"));
        QCOMPARE(stored(rule->rangeEnd(Utc)), QStringLiteral("2011-04-01 18:59:00.000"));
        QCOMPARE(stored(task->startDate(Utc)), QStringLiteral("2011-03-16 05:00:00.000"));
    }

    void shouldWriteNewTaskAndTheFieldQueuedAheadOfItInOneCall()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        // Records join the write list in the order they are made: type, field, task. The field
        // therefore refers to a task that has no id yet when the list is walked from the front.
        FieldType* type = pool->newFieldType();
        Field* field = pool->newField();
        Todo* task = pool->newTodo();
        field->setFieldType(type);
        field->setTodo(task);
        // The field stands ahead of its task on the write list.
        QVERIFY(pool->unsynchronized->indexOf(field) < pool->unsynchronized->indexOf(task));

        LogCapture log;
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(!log.contains(QStringLiteral("Synchronization failed!")));
        QVERIFY(pool->unsynchronized->isEmpty());
        // A written record gets a positive id. The two checks that follow compare the field's row
        // with these ids, so a row stored with the unset placeholder would fail them.
        QVERIFY(task->todo_id > 0);
        QCOMPARE(db.cell(QStringLiteral("SELECT todo_id FROM FIELD WHERE field_id=%1").arg(field->field_id)).toInt(), task->todo_id);
        QCOMPARE(db.cell(QStringLiteral("SELECT field_type_id FROM FIELD WHERE field_id=%1").arg(field->field_id)).toInt(), type->field_type_id);
    }

    // A task held back (a new one the user has not saved) stays out of the store with its
    // alarm, field, rule and sample while the others are written; once released, it goes in.
    void shouldWriteAHeldBackTaskOnlyOnceReleased()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* other = pool->newTodo();
        // The held task gets a rule, a sample, an alarm and a field, so that links of each kind
        // lead away from it, while the other task has none of these and must not be affected.
        RecurringSet held(pool.get());
        Alarm* alarm = pool->newAlarm();
        held.task->addAlarm(alarm);
        FieldType* type = pool->newFieldType();
        Field* field = pool->newField();
        field->setFieldType(type);
        held.task->addField(field);
        // Only the task is named here. Its alarm, field, rule and sample have to be found through
        // their links, since writing one of them alone would leave a row that refers to a task
        // without one.
        pool->holdBack(held.task);

        LogCapture log;
        // Holding back is not a failure: the call returns true and logs no failure line, although
        // records remain on the write list.
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(!log.contains(QStringLiteral("Synchronization failed!")));
        QVERIFY(other->todo_id > 0);
        // The one row is the other task. The held task and its sample share this table and would
        // make it 3, which is the number expected after the release below.
        QCOMPARE(db.count("TODO_PROJECT"), 1);
        QCOMPARE(db.count("ALARM"), 0);
        QCOMPARE(db.count("FIELD"), 0);
        QCOMPARE(db.count("RECURRENCE"), 0);
        // Held records must stay queued, because nothing else would bring them back into a later
        // write.
        for (Entity* entity : std::initializer_list<Entity*>{held.task, held.sample, held.rule, alarm, field})
            QVERIFY(pool->unsynchronized->contains(entity));

        pool->release(held.task);
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(pool->unsynchronized->isEmpty());
        QCOMPARE(db.count("TODO_PROJECT"), 3);
        QCOMPARE(db.count("ALARM"), 1);
        QCOMPARE(db.count("FIELD"), 1);
        QCOMPARE(db.count("RECURRENCE"), 1);
    }

    void shouldWriteTheRecurrenceIdOfATaskSavedBeforeItsRecurrence()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        const RecurringSet set(pool.get());
        Todo* task = set.task;
        Recurrence* rule = set.rule;
        // Guards the precondition of this test: with the rule first, its id would be known by the
        // time the task is written, and the later correction of the link would not be exercised.
        QVERIFY(pool->unsynchronized->indexOf(task) < pool->unsynchronized->indexOf(rule));

        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(rule->recurrence_id > 0);
        // The rule had no id when the task's turn came, so the value in the row shows that the
        // link was filled in within the same call, once the rule had its number.
        QCOMPARE(db.cell(QStringLiteral("SELECT recurrence_id FROM TODO_PROJECT WHERE todo_id=%1").arg(task->todo_id)).toInt(), rule->recurrence_id);
        QCOMPARE(db.cell(QStringLiteral("SELECT sample_id FROM RECURRENCE")).toInt(), set.sample->todo_id);
    }

    void shouldRequeueATaskWhoseRecurrenceIdCouldNotBeWritten()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        const RecurringSet set(pool.get());
        Todo* task = set.task;
        Recurrence* rule = set.rule;
        // Fires on UPDATE only, so the task's first INSERT passes and just the later step that
        // fills in the rule's id is refused. Samples are exempt through is_sample = 0. ABORT
        // undoes the one statement and leaves the surrounding transaction usable.
        QVERIFY(db.exec("CREATE TRIGGER refuse_link BEFORE UPDATE ON TODO_PROJECT WHEN NEW.recurrence_id > 0 AND NEW.is_sample = 0 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        LogCapture log;
        QVERIFY(!pool->synchronizeToDatabase());
        QVERIFY(log.contains(QString::fromLatin1(FailureLine)));
        // The task's row exists by now but lacks its link. Unless the task is queued again, the
        // link would be lost for good, since nothing else marks the task as changed.
        QVERIFY(pool->unsynchronized->contains(task));

        QVERIFY(db.exec("DROP TRIGGER refuse_link"));
        // The task is not touched in between: being on the write list is enough for the retry to
        // set the link.
        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(db.cell(QStringLiteral("SELECT recurrence_id FROM TODO_PROJECT WHERE todo_id=%1").arg(task->todo_id)).toInt(), rule->recurrence_id);
    }

    void shouldCommitTheOthersAndRetryAStatementThatFails()
    {
        PoolDatabase db;
        // The snooze value 7 serves only as a mark for the trigger, so that a single chosen alarm
        // is refused while everything else can be written.
        QVERIFY(db.exec("CREATE TRIGGER refuse_alarm BEFORE INSERT ON ALARM WHEN NEW.snooze = 7 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        Alarm* refused = pool->newAlarm();
        refused->setTodo(task);
        refused->snooze = 7;

        // The second round shows that a failure repeats cleanly: still one task row and no second
        // copy, the alarm still the only queued record, and one failure line per call, since each
        // round has its own log capture.
        for (int call = 0; call < 2; ++call) {
            LogCapture log;
            QVERIFY(!pool->synchronizeToDatabase());
            QCOMPARE(log.count(QString::fromLatin1(FailureLine)), 1);
            QCOMPARE(*pool->unsynchronized, QList<Entity*>{refused});
            QCOMPARE(db.count("TODO_PROJECT"), 1);
            QCOMPARE(db.count("ALARM"), 0);
        }

        // No call to modified() is needed here, because the alarm never left the write list.
        refused->snooze = 1;
        LogCapture log;
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(!log.contains(QStringLiteral("Synchronization failed!")));
        QCOMPARE(db.count("ALARM", QStringLiteral("todo_id=%1").arg(task->todo_id)), 1);
    }

    void shouldLoseNothingWhenTheCommitFindsTheDatabaseBusy()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        // This task is written first, so that the busy commit later has to cope with an update of
        // an existing row as well as with inserts of new ones.
        Todo* loaded = pool->newTodo();
        loaded->note = QStringLiteral("before");
        QVERIFY(pool->synchronizeToDatabase());

        FieldType* type = pool->newFieldType();
        Field* field = pool->newField();
        Todo* task = pool->newTodo();
        field->setFieldType(type);
        field->setTodo(task);
        loaded->note = QStringLiteral("after");
        // A record that is already stored comes back onto the write list only through modified().
        // The new type, field and task were queued when they were made, which gives the 4 records
        // counted below.
        loaded->modified();

        {
            // The reader lives only in this block. Its destructor gives up the lock, so the write
            // after the block finds the file free.
            const ReaderInTheMiddle reader(db.connector.databasePath());
            QVERIFY(reader.holds());
            LogCapture log;
            QVERIFY(!pool->synchronizeToDatabase());
            QVERIFY(log.contains(QStringLiteral("Synchronization failed! 4 entities remained unsynchronized.")));
            QCOMPARE(pool->unsynchronized->size(), 4);
            // The statements had run before the commit failed, so ids and flags set along the way
            // must be taken back. A task still marked as stored would be sent as an UPDATE to a
            // row that was rolled back, and its content would be lost.
            QVERIFY(task->is_new && field->is_new && type->is_new);
            QCOMPARE(task->todo_id, UnsetId);
        }

        QVERIFY(pool->synchronizeToDatabase());
        // Two tasks and one field: the retry inserted each new record once, and the edited task
        // kept its single row.
        QCOMPARE(db.count("TODO_PROJECT"), 2);
        QCOMPARE(db.count("FIELD"), 1);
        QCOMPARE(db.cell(QStringLiteral("SELECT todo_id FROM FIELD")).toInt(), task->todo_id);
        QCOMPARE(db.cell(QStringLiteral("SELECT field_type_id FROM FIELD")).toInt(), type->field_type_id);
        QCOMPARE(db.cell(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(loaded->todo_id)).toString(), QStringLiteral("after"));
    }

    // A record that the store can never take (an attachment above its blob limit, a value
    // beyond its length limit) leaves the write list: kept, it would fail every later write.
    void shouldDropARecordTheStoreCanNeverTake_data()
    {
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<QString>("logged");
        // The two rows are refused at different places: the attachment by its size, the text by
        // SQLite itself, whose own error message is expected for it.
        QTest::newRow("attachment above the blob limit") << true << "more than the store takes";
        QTest::newRow("text beyond the length limit") << false << "string or blob too big";
    }

    void shouldDropARecordTheStoreCanNeverTake()
    {
        QFETCH(bool, attachment);
        QFETCH(QString, logged);
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        task->note = QStringLiteral("Kept");
        task->modified();
        QVERIFY(pool->synchronizeToDatabase());

        // Address space only: the pages are never touched, since the size alone refuses it.
        const size_t hugeBytes = size_t(Binary::MaximumDataBytes) + 1;
        // Reserves one byte more than the limit without using memory for it: the pages are private
        // and anonymous, and no swap is reserved. Failure is reported as MAP_FAILED, not as null.
        void* huge = mmap(nullptr, hugeBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(huge != MAP_FAILED);
        // Unmaps on each way out, also when a QVERIFY returns early.
        const auto unmap = qScopeGuard([&] { munmap(huge, hugeBytes); });
        Entity* refused = nullptr;
        if (attachment) {
            Binary* binary = pool->newBinary();
            // The pool's new attachment comes with its own byte array, which has to be deleted
            // before the pointer is replaced.
            delete binary->data;
            // fromRawData() neither copies nor owns the bytes, so the array is huge in size only,
            // and the mapping must stay in place for as long as the data may be read.
            binary->data = new QByteArray(QByteArray::fromRawData(static_cast<const char*>(huge), int(hugeBytes)));
            binary->modified();
            task->addBinary(binary);
            refused = binary;
        } else {
            // The driver hands out its handle inside a QVariant. data() points at the stored
            // sqlite3 pointer, so one more dereference gives the handle itself.
            auto* handle = *static_cast<sqlite3* const*>(pool->connector->getQSqlDatabase()->driver()->handle().data());
            // The limit applies to the pool's connection alone; the fixture's connection can still
            // read everything. At one byte per character the 3000 characters below would fit into
            // 4000, but at two bytes each they do not.
            sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 4000);
            Todo* other = pool->newTodo();
            other->note = QString(3000, QLatin1Char('x')); // 6000 bytes bound as UTF-16
            other->modified();
            refused = other;
        }
        // Queued behind the refused record on purpose: it gets an id only if the write goes on
        // after the refusal.
        Todo* later = pool->newTodo();
        later->note = QStringLiteral("Written anyway");
        later->modified();

        LogCapture log;
        // The attempt that drops a record still reports failure, so that the loss is noticed. The
        // next call below returns true, because nothing impossible is left on the list.
        QVERIFY(!pool->synchronizeToDatabase());
        // The message may turn up among the captured log lines or among the plain ones, so both
        // are searched, and the plain lines are printed if neither has it.
        QVERIFY2(log.contains(logged) || !log.plainLines().filter(logged).isEmpty(), qPrintable(log.plainLines().join('\n')));
        QVERIFY(!log.plainLines().filter("A record that the store cannot take is dropped").isEmpty());
        QVERIFY(!pool->unsynchronized->contains(refused));
        QVERIFY(later->todo_id > 0);
        QCOMPARE(db.count(QStringLiteral("BINARY")), 0);
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(pool->unsynchronized->isEmpty());
    }

    void shouldForgetADeletedTaskAtOnceAndRemoveItsRowsAtTheNextSync()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        Alarm* alarm = pool->newAlarm();
        Field* field = pool->newField();
        FieldType* type = pool->newFieldType();
        alarm->setTodo(task);
        field->setFieldType(type);
        field->setTodo(task);
        QVERIFY(pool->synchronizeToDatabase());
        // The id is taken while the task is still in the pool; the lookup after the delete needs
        // it.
        const int id = task->todo_id;
        const int types = db.count("FIELD_TYPE");

        pool->deleteTodo(task);
        QVERIFY(!pool->todoById(id));
        QVERIFY(pool->alarms->isEmpty());
        QVERIFY(pool->fields->isEmpty());
        // The pool's lists are already empty while the row is still there: deleting changes memory
        // at once, and the file only with the next write.
        QCOMPARE(db.count("TODO_PROJECT"), 1);

        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(db.count("TODO_PROJECT"), 0);
        QCOMPARE(db.count("ALARM"), 0);
        QCOMPARE(db.count("FIELD"), 0);
        // A field type is shared between tasks and is no child of any of them, so it outlives the
        // field that used it. The number is compared with the earlier count instead of a fixed
        // one.
        QCOMPARE(db.count("FIELD_TYPE"), types);
    }

    // Many tasks deleted together leave the pool's lists (and their type's list of fields)
    // as one by one would, the others in their order. A busy store keeps every removal
    // pending; the next write removes the rows, and only theirs.
    void shouldDeleteManyTasksTogetherAndRemoveTheirRowsOnceTheStoreIsFree()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        FieldType* type = pool->newFieldType();
        QList<Todo*> tasks;
        // Each of the six tasks gets one field, one alarm and one attachment, and its number as
        // its note, so that the survivors can be read off the rows by name at the end.
        for (int i = 0; i < 6; ++i) {
            Todo* task = pool->newTodo();
            task->note = QString::number(i);
            Field* field = pool->newField();
            field->setFieldType(type);
            field->setTodo(task);
            pool->newAlarm()->setTodo(task);
            Binary* binary = pool->newBinary();
            // Linked from both sides. If the task ended up with the attachment twice, the
            // comparison with the pool's own list further down would fail.
            binary->setTodo(task);
            task->addBinary(binary);
            tasks << task;
        }
        QVERIFY(pool->synchronizeToDatabase());
        Todo* unwritten = pool->newTodo();
        pool->newAlarm()->setTodo(unwritten);
        const QList<Todo*> kept = {tasks[0], tasks[2], tasks[5]};

        // The list is deliberately awkward: out of order, with tasks[3] named twice and a task in
        // the middle that has no row yet. Each must be deleted once and the remaining tasks 0, 2
        // and 5 must keep their order.
        pool->deleteTodos({tasks[1], tasks[3], unwritten, tasks[4], tasks[3]});

        QCOMPARE(*pool->todos, kept);
        QList<Field*> keptFields;
        QList<Alarm*> keptAlarms;
        QList<Binary*> keptBinaries;
        for (Todo* task : kept) {
            keptFields << *task->fields;
            keptAlarms << *task->alarms;
            keptBinaries << *task->binaries;
        }
        QCOMPARE(*pool->fields, keptFields);
        QCOMPARE(*type->fields, keptFields);
        QCOMPARE(*pool->alarms, keptAlarms);
        QCOMPARE(*pool->binaries, keptBinaries);
        // A deleted task gives up its children from the active list but keeps them in its removed
        // lists, which is where an undelete finds them.
        QVERIFY(tasks[1]->is_deleted && tasks[1]->fields->isEmpty() && tasks[1]->removed_fields->size() == 1);

        {
            const ReaderInTheMiddle reader(db.connector.databasePath());
            QVERIFY(reader.holds());
            LogCapture log;
            QVERIFY(!pool->synchronizeToDatabase());
        }
        // All six written rows are still there after the failed commit; the seventh task never had
        // one.
        QCOMPARE(db.count("TODO_PROJECT"), 6);
        QVERIFY(pool->unsynchronized->contains(tasks[3]) && pool->unsynchronized->contains(tasks[3]->removed_fields->first()));

        // One brought back while its delete is pending rejoins every list once.
        tasks[3]->setIsDeleted(false);
        // Task 3 was named twice in the delete and has been through a failed write. A count of 1
        // shows that neither left it on the list twice after its return.
        QCOMPARE(pool->todos->count(tasks[3]), 1);
        QCOMPARE(type->fields->count(tasks[3]->fields->first()), 1);

        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(pool->unsynchronized->isEmpty());
        // Tasks 1 and 4 are gone, while 3 was brought back in time. The inner SELECT sorts first,
        // so that the joined text comes out in a fixed order.
        QCOMPARE(db.cell(QStringLiteral("SELECT group_concat(note) FROM (SELECT note FROM TODO_PROJECT ORDER BY note)")).toString(),
                 QStringLiteral("0,2,3,5"));
        for (const char* table : {"FIELD", "ALARM", "BINARY"}) {
            // Four tasks remain with one child of each kind. The second check finds children whose
            // task has no row, so a removal that hit the wrong task's children would show even
            // with the right total.
            QCOMPARE(db.count(table), 4);
            QCOMPARE(db.cell(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE todo_id NOT IN (SELECT todo_id FROM TODO_PROJECT)")
                                 .arg(QLatin1String(table))).toInt(), 0);
        }
    }

    void shouldLetGoOfWhatDeletedRecordsKeptForAnUndeleteOnceTheirDeletesAreWritten_data()
    {
        QTest::addColumn<bool>("together");
        // Both ways of deleting, one call for the whole list or one call per task, must meet the
        // same expectations.
        QTest::newRow("a clean-up") << true;
        QTest::newRow("one by one") << false;
    }

    // A task with two alarms and a field keeps four links for its undelete while its
    // delete is pending, and it can be brought back then. Once the delete is written the
    // links go, and the record stays deleted: its row is gone.
    void shouldLetGoOfWhatDeletedRecordsKeptForAnUndeleteOnceTheirDeletesAreWritten()
    {
        QFETCH(bool, together);
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        FieldType* type = pool->newFieldType();
        QList<Todo*> tasks;
        for (int i = 0; i < 20; ++i) {
            Todo* task = pool->newTodo();
            pool->newAlarm()->setTodo(task);
            pool->newAlarm()->setTodo(task);
            Field* field = pool->newField();
            field->setFieldType(type);
            field->setTodo(task);
            tasks << task;
        }
        QVERIFY(pool->synchronizeToDatabase());
        // Taken as a baseline after the first write, so that only the links added by the deletes
        // are counted. For 20 tasks with four links each the count has to rise by 80.
        const int linksBefore = RareValues::count();
        const auto deleteAll = [&] {
            if (together) {
                pool->deleteTodos(tasks);
            } else {
                for (Todo* task : qAsConst(tasks))
                    pool->deleteTodo(task);
            }
        };
        deleteAll();
        QCOMPARE(RareValues::count(), linksBefore + 4 * tasks.size());
        {
            const ReaderInTheMiddle reader(db.connector.databasePath());
            QVERIFY(reader.holds());
            LogCapture log;
            QVERIFY(!pool->synchronizeToDatabase());
        }
        // The failed write leaves the deletes pending, so an undelete is still possible and no
        // link may have been dropped.
        QCOMPARE(RareValues::count(), linksBefore + 4 * tasks.size());
        tasks[0]->setIsDeleted(false);
        QCOMPARE(tasks[0]->alarms->size(), 2);
        QCOMPARE(tasks[0]->fields->size(), 1);
        QCOMPARE(type->fields->count(tasks[0]->fields->first()), 1);
        // Deleted again after its return, so that all 20 deletes are pending once more and the row
        // count can reach 0.
        pool->deleteTodo(tasks[0]);

        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(db.count("TODO_PROJECT"), 0);
        // Back at the baseline: the links are released when the deletes are committed, not when
        // the pool goes. Otherwise they would pile up over a long session.
        QCOMPARE(RareValues::count(), linksBefore);
        {
            LogCapture log;
            // Undeleting now would put a task into the lists whose row no longer exists. The call
            // must refuse, say so in the log and change nothing, which the checks below confirm.
            tasks[1]->setIsDeleted(false);
            QVERIFY(log.contains(QStringLiteral("A record whose delete is written stays deleted:")));
        }
        QVERIFY(tasks[1]->is_deleted);
        QVERIFY(tasks[1]->alarms->isEmpty() && pool->todos->isEmpty() && pool->alarms->isEmpty());
        QVERIFY(pool->unsynchronized->isEmpty());
        // Only the undelete links are released. The task still lists its two deleted alarms, so
        // whoever holds the task can go on reading them.
        QCOMPARE(tasks[1]->removed_alarms->size(), 2);

        // Freed by whoever holds it, it takes the alarms and field deleted with it along.
        const QPointer<Alarm> alarm(tasks[2]->removed_alarms->first());
        const QPointer<Field> field(tasks[2]->removed_fields->first());
        delete tasks[2];
        QVERIFY(!alarm && !field);
        // The type outlives the fields, so no pointer to a freed field may be left in its list.
        QVERIFY(type->fields->isEmpty());
    }

    void shouldKeepDeletedRecordsUntilThePoolGoes_data()
    {
        QTest::addColumn<bool>("writtenFirst");
        QTest::addColumn<bool>("syncedAfter");
        QTest::addColumn<bool>("freedByCaller");
        // The columns choose the moment of deletion: with or without a row in the file, with the
        // delete written or still pending when the pool goes, and with or without the caller
        // freeing the task first.
        QTest::newRow("deleted, written") << true << true << false;
        QTest::newRow("deleted before it was written") << false << true << false;
        QTest::newRow("deleted, not written yet") << true << false << false;
        QTest::newRow("deleted, then freed by its holder") << true << true << true;
    }

    // Whoever still points at a deleted task may read or undelete it until the pool goes;
    // then it goes too, with the children it took along, and only once.
    void shouldKeepDeletedRecordsUntilThePoolGoes()
    {
        QFETCH(bool, writtenFirst);
        QFETCH(bool, syncedAfter);
        QFETCH(bool, freedByCaller);
        PoolDatabase db;
        // A plain pointer, because the test itself ends the pool's life before its last checks.
        auto* pool = db.open();
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        Field* field = pool->newField();
        field->setFieldType(pool->newFieldType());
        field->setTodo(task);
        Alarm* alarm = pool->newAlarm();
        alarm->setTodo(task);
        if (writtenFirst)
            QVERIFY(pool->synchronizeToDatabase());
        // These watch the records without owning them and turn null when they are destroyed, so
        // they can still be asked after the pool is gone.
        const QPointer<Todo> deletedTask(task);
        const QPointer<Field> deletedField(field);
        const QPointer<Alarm> deletedAlarm(alarm);

        pool->deleteTodo(task);
        if (syncedAfter)
            QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(deletedTask && deletedField && deletedAlarm);
        QVERIFY(task->is_deleted);
        QCOMPARE(*task->removed_fields, QList<Field*>{field});
        if (freedByCaller) {
            // Once the caller has freed the task together with its children, the pool must no
            // longer hold any of them: deleting the pool below would otherwise free them a second
            // time.
            delete task;
            QVERIFY(!deletedField && !deletedAlarm);
        }

        delete pool;
        QVERIFY(!deletedTask);
        QVERIFY(!deletedField);
        QVERIFY(!deletedAlarm);
    }

    void shouldLeaveNoRowOfATaskDeletedBeforeItWasWritten()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        // Neither record has a row or an id when it is deleted, so there is nothing to remove from
        // the file. The write must succeed, clear the list and insert nothing on the way.
        Todo* task = pool->newTodo();
        pool->newAlarm()->setTodo(task);
        pool->deleteTodo(task);
        QVERIFY(pool->todos->isEmpty());
        LogCapture log;
        QVERIFY(pool->synchronizeToDatabase());
        QVERIFY(pool->unsynchronized->isEmpty());
        QCOMPARE(db.count("TODO_PROJECT"), 0);
        QCOMPARE(db.count("ALARM"), 0);
    }

    void shouldLeaveTheDatabaseUntouchedWhenATableCannotBeRead()
    {
        PoolDatabase db;
        QVERIFY(db.exec("INSERT INTO TODO_PROJECT (todo_id, note, recurrence_id) VALUES (1, 'kept', -1)"));
        QVERIFY(db.exec("INSERT INTO FIELD (field_id, todo_id, field_type_id, value) VALUES (1, 1, 101, 'kept')"));
        QVERIFY(db.exec("INSERT INTO FIELD_TYPE (field_type_id, name) VALUES (101, 'Action')"));
        std::unique_ptr<Pool> pool(db.open());
        // Dropped only after the pool was made, so the table is missing when start() reads it.
        QVERIFY(db.exec("DROP TABLE ALARM"));
        QSignalSpy started(pool.get(), &Pool::poolStarted);
        LogCapture log;
        QVERIFY(!pool->start());
        QVERIFY(!pool->started);
        QCOMPARE(started.count(), 0);
        // A partly loaded store must not stay in memory either: the tasks could be read, but they
        // are not kept once another table has failed.
        QVERIFY(pool->todos->isEmpty());
        // The pool is destroyed before the rows are counted, so that any write or clean-up on its
        // way out would show as well.
        pool.reset();
        QCOMPARE(db.count("TODO_PROJECT"), 1);
        QCOMPARE(db.count("FIELD"), 1);
        QCOMPARE(db.count("FIELD_TYPE", "field_type_id=101"), 1);
    }

    void shouldWriteNothingAfterAFailedStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lockedAtStart");
        // One store fails through its content, the other is sound but locked. In both cases the
        // file must come out unchanged.
        QTest::newRow("task table damaged") << StoreFiles::databaseWithDamagedTasks(2000) << false;
        QTest::newRow("locked by another program at start") << StoreFiles::soundDatabase(10) << true;
    }

    void shouldWriteNothingAfterAFailedStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lockedAtStart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite"));
        QVERIFY(StoreFiles::write(path, bytes));
        // With no waiting, a locked file is reported at once. The setting is shared by all
        // connectors, so it is set back to 10000 below for the tests that follow.
        SqliteConnector::setLockWaitLimit(0);
        LogCapture log;
        {
            Pool pool(path, QStringLiteral("failed"));
            // Declared after the pool and taken only once the pool exists, so the lock is met by
            // start() and not by the constructor.
            std::unique_ptr<StoreFiles::ExclusiveLock> lock;
            if (lockedAtStart)
                lock = std::make_unique<StoreFiles::ExclusiveLock>(path);
            QSignalSpy started(&pool, &Pool::poolStarted);
            QVERIFY(!pool.start());
            QVERIFY(!pool.started);
            QCOMPARE(started.count(), 0);
            QVERIFY(log.contains(QStringLiteral("[ERROR ] The task store cannot start. The database file \"") + path));

            // A pool that did not start still hands out new records. This one is queued, and it is
            // the single change that the refusal below counts.
            pool.newTodo()->note = QStringLiteral("refused");
            QVERIFY(!pool.synchronizeToDatabase());
            QVERIFY(log.contains(QStringLiteral("[ERROR ] The task store is not open: 1 changes are not written to \"")
                                 + path + QStringLiteral("\".")));
            // The close below finds the file free: only the pool keeps it from compacting.
            lock.reset();
        }
        SqliteConnector::setLockWaitLimit(10000);
        // Compared byte for byte after the pool is gone. This covers the failed start, the refused
        // write and the closing of the pool, each of which could have altered the file.
        QCOMPARE(StoreFiles::read(path), bytes);
    }

    void shouldStartOnceTheLockOfAnotherProgramEnds_data()
    {
        QTest::addColumn<bool>("lockedWhenMade");
        QTest::newRow("locked while loading") << false;
        QTest::newRow("locked when the pool was made") << true;
    }

    void shouldStartOnceTheLockOfAnotherProgramEnds()
    {
        QFETCH(bool, lockedWhenMade);
        PoolDatabase db;
        std::unique_ptr<Pool> pool;
        SqliteConnector::setLockWaitLimit(0);
        {
            // The lock is taken either after the pool was made or just before it, so both the
            // loading and the opening of the connection meet a locked file.
            if (!lockedWhenMade)
                pool.reset(db.open());
            StoreFiles::ExclusiveLock lock(db.connector.databasePath());
            if (lockedWhenMade)
                pool.reset(db.open());
            QVERIFY(!pool->start());
        }
        SqliteConnector::setLockWaitLimit(10000);
        // The same pool object is started again. A failed start must leave it able to open, load
        // and write as if it were the first try.
        QVERIFY(pool->start());
        pool->newTodo()->note = QStringLiteral("after the lock");
        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(db.count("TODO_PROJECT"), 1);
    }

    void shouldCompactTheFileWhenAStartedPoolCloses()
    {
        PoolDatabase db;
        const QString path = db.connector.databasePath();
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        for (int i = 0; i < 2000; ++i)
            pool->newTodo()->note = QString(200, QLatin1Char('x'));
        QVERIFY(pool->synchronizeToDatabase());
        // Walks a copy of the list, because deleteTodo() takes each task out of the original while
        // the loop runs.
        for (Todo* task : QList<Todo*>(*pool->todos))
            pool->deleteTodo(task);
        QVERIFY(pool->synchronizeToDatabase());
        // Measured after the rows were deleted: SQLite keeps the emptied pages in the file, so the
        // size falls only when the closing pool compacts it. The margin of a quarter leaves room
        // for schema and header pages.
        const qint64 before = QFileInfo(path).size();
        pool.reset();
        QVERIFY(QFileInfo(path).size() < before / 4);
    }

    void shouldDropCachedRecordsAndQueriesOnASecondStart()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        pool->newTodo()->note = QStringLiteral("written");
        pool->newQuery();
        QVERIFY(pool->synchronizeToDatabase());
        // Loading again must replace the cached records, not add to them: one task is expected,
        // not two. The query lives only in memory and has to be gone.
        QVERIFY(pool->start());
        QCOMPARE(pool->todos->size(), 1);
        QCOMPARE(pool->todos->first()->note, QStringLiteral("written"));
        QVERIFY(pool->queries->isEmpty());
        QVERIFY(pool->unsynchronized->isEmpty());
    }

    void shouldWriteOnDestructionAndMakeAFreshPoolAfterwards()
    {
        // Holds only if no earlier test left a shared pool behind, which is also why this test
        // deletes the second one at its end.
        QVERIFY(!Pool::exists());
        Pool* pool = Pool::instance();
        QVERIFY(Pool::exists());
        QCOMPARE(Pool::instance(), pool);
        QVERIFY(pool->start());
        // Never synchronized explicitly. The task can reach the fresh pool below only if the
        // destructor writes what is still queued.
        pool->newTodo()->note = QStringLiteral("written at the end");
        QSignalSpy died(pool, &Pool::poolDied);
        delete pool;
        QCOMPARE(died.count(), 1);
        QVERIFY(!Pool::exists());

        Pool* fresh = Pool::instance();
        QVERIFY(fresh != nullptr);
        // The new shared pool is a separate object that begins empty and unstarted. It sees the
        // task only after its own start(), that is, from the file.
        QVERIFY(!fresh->started);
        QVERIFY(fresh->todos->isEmpty());
        QVERIFY(fresh->start());
        QCOMPARE(fresh->todos->size(), 1);
        QCOMPARE(fresh->todos->first()->note, QStringLiteral("written at the end"));
        delete fresh;
    }

    void shouldKeepTheFormerInstancesOfADeletedRuleWithTheirChildrenAcrossAStart()
    {
        PoolDatabase db;
        // Kept outside the block, since the records themselves go with the first pool and only
        // their numbers can be used to find them again.
        int instanceId = 0;
        int ruleId = 0;
        {
            std::unique_ptr<Pool> pool(db.open());
            QVERIFY(pool->start());
            RecurringSet set(pool.get());
            Alarm* alarm = pool->newAlarm();
            alarm->setTodo(set.task);
            FieldType* type = pool->newFieldType();
            Field* field = pool->newField();
            field->setFieldType(type);
            field->setTodo(set.task);
            pool->newBinary()->setTodo(set.task);
            QVERIFY(pool->synchronizeToDatabase());
            instanceId = set.task->todo_id;
            ruleId = set.rule->recurrence_id;

            // Deletes the rule without deleting the task made from it. On the next start that task
            // names a rule that no longer exists, and this must not make it or its children count
            // as orphans.
            pool->deleteRecurrence(set.rule);
            QVERIFY(pool->synchronizeToDatabase());
        }
        QCOMPARE(db.count("RECURRENCE"), 0);

        std::unique_ptr<Pool> fresh(db.open(QStringLiteral("fresh")));
        QVERIFY(fresh->start());
        Todo* instance = fresh->todoById(instanceId);
        QVERIFY(instance);
        QVERIFY(!instance->recurrence);
        // The task keeps the number of the lost rule although it has no rule object. Loading does
        // not correct the row, so the write list stays empty as well.
        QCOMPARE(instance->recurrence_id, ruleId);
        QCOMPARE(instance->alarms->size(), 1);
        QCOMPARE(instance->fields->size(), 1);
        QCOMPARE(instance->binaries->size(), 1);
        QVERIFY(fresh->unsynchronized->isEmpty());
        // Nothing of it was touched in the file.
        const QString ofInstance = QStringLiteral("todo_id=%1").arg(instanceId);
        QCOMPARE(db.count("TODO_PROJECT", ofInstance + QStringLiteral(" AND recurrence_id=%1").arg(ruleId)), 1);
        QCOMPARE(db.count("ALARM", ofInstance), 1);
        QCOMPARE(db.count("FIELD", ofInstance), 1);
        QCOMPARE(db.count("BINARY", ofInstance), 1);
    }

    void shouldWritePendingEditsBeforeAReload()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        QVERIFY(pool->synchronizeToDatabase());
        const int id = task->todo_id;
        task->note = QStringLiteral("edited");
        task->modified();
        pool->newTodo()->note = QStringLiteral("new");

        // The reload replaces the records in memory, so the edited task and the new one survive
        // only because they are written first. The task is looked up by its id afterwards, since
        // the old pointer may no longer be used.
        QVERIFY(pool->synchronizeFromDatabase());
        QCOMPARE(pool->todos->size(), 2);
        QCOMPARE(pool->todoById(id)->note, QStringLiteral("edited"));
        QCOMPARE(db.count("TODO_PROJECT", QStringLiteral("note IN ('edited', 'new')")), 2);
    }

    void shouldRefuseAReloadThatWouldLoseEditsItCannotWrite()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        QVERIFY(pool->synchronizeToDatabase());
        // Refuses the one edited note, so the write that comes before a reload must fail and leave
        // one change pending.
        QVERIFY(db.exec("CREATE TRIGGER refuse_note BEFORE UPDATE ON TODO_PROJECT WHEN NEW.note = 'refused' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        task->note = QStringLiteral("refused");
        task->modified();

        LogCapture log;
        QVERIFY(!pool->synchronizeFromDatabase());
        QVERIFY(log.contains(QStringLiteral("Reloading the database refused: 1 changes are not written yet.")));
        // Nothing was dropped: the same task, still edited and queued.
        QCOMPARE(pool->todos->size(), 1);
        // Compares the pointer, not just the content: a refused reload must leave the very same
        // objects in place for those who hold them.
        QCOMPARE(pool->todos->first(), task);
        QCOMPARE(task->note, QStringLiteral("refused"));
        QCOMPARE(*pool->unsynchronized, QList<Entity*>{task});
    }

    void shouldKeepTheNoteAnotherPoolWroteWhenWritingOtherColumns_data()
    {
        QTest::addColumn<QString>("change");
        // Each row changes a different kind of record, since saving a child could also touch the
        // row of its task.
        QTest::newRow("status") << QStringLiteral("status");
        QTest::newRow("alarm") << QStringLiteral("alarm");
        QTest::newRow("field") << QStringLiteral("field");
        QTest::newRow("attachment") << QStringLiteral("attachment");
    }

    void shouldKeepTheNoteAnotherPoolWroteWhenWritingOtherColumns()
    {
        QFETCH(QString, change);
        PoolDatabase db;
        int id = 0;
        {
            std::unique_ptr<Pool> pool(db.open(QStringLiteral("fill")));
            QVERIFY(pool->start());
            Todo* task = pool->newTodo();
            pool->newAlarm()->setTodo(task);
            Field* field = pool->newField();
            field->setFieldType(pool->newFieldType());
            field->setTodo(task);
            pool->newBinary()->setTodo(task);
            QVERIFY(pool->synchronizeToDatabase());
            id = task->todo_id;
        }
        std::unique_ptr<Pool> notes(db.open(QStringLiteral("notes")));
        std::unique_ptr<Pool> other(db.open(QStringLiteral("other")));
        QVERIFY(notes->start());
        // Both pools load before either writes, so the second keeps the old note in memory for the
        // rest of the test. Writing its whole row back would overwrite the newer note.
        QVERIFY(other->start());

        Todo* mine = notes->todoById(id);
        mine->note = QStringLiteral("written by the first");
        mine->modified();
        QVERIFY(notes->synchronizeToDatabase());

        Todo* theirs = other->todoById(id);
        if (change == QLatin1String("status")) {
            theirs->status = 3;
            theirs->modified();
        } else if (change == QLatin1String("alarm")) {
            theirs->alarms->first()->snooze = 3;
            theirs->alarms->first()->modified();
        } else if (change == QLatin1String("field")) {
            theirs->fields->first()->value = QStringLiteral("3");
            theirs->fields->first()->modified();
        } else {
            theirs->binaries->first()->note = QStringLiteral("3");
            theirs->binaries->first()->modified();
        }
        QVERIFY(other->synchronizeToDatabase());

        QCOMPARE(db.cell(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(id)).toString(), QStringLiteral("written by the first"));
        // Each table holds one row here, so the four values join into a single text, and finding
        // the 3 in it confirms that the second pool's change arrived, whichever row of the table
        // is running.
        const QString changed = QStringLiteral("(SELECT status FROM TODO_PROJECT) || (SELECT snooze FROM ALARM) || "
                                               "(SELECT value FROM FIELD) || (SELECT note FROM BINARY)");
        QVERIFY(db.cell(QStringLiteral("SELECT ") + changed).toString().contains(QLatin1Char('3')));
    }

    void shouldDropAndDeleteHereARecordWhoseRowAnotherPoolDeleted()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        Todo* task = pool->newTodo();
        Alarm* alarm = pool->newAlarm();
        alarm->setTodo(task);
        Todo* other = pool->newTodo();
        QVERIFY(pool->synchronizeToDatabase());
        const int id = task->todo_id;
        {
            // A second pool deletes the task and goes away again. The first one is not told and
            // still holds the task with its old id.
            std::unique_ptr<Pool> deleter(db.open(QStringLiteral("deleter")));
            QVERIFY(deleter->start());
            deleter->deleteTodo(deleter->todoById(id));
            QVERIFY(deleter->synchronizeToDatabase());
        }

        // The update of this task will meet no row, while the edit of the other one in the same
        // attempt is an ordinary update that must not suffer from it.
        task->note = QStringLiteral("edited after the delete");
        task->modified();
        other->note = QStringLiteral("edited too");
        other->modified();
        {
            LogCapture log;
            // The attempt reports failure because an edit was lost, yet nothing stays queued: a
            // retry could never find the row again, and inserting it would undo the other pool's
            // delete.
            QVERIFY(!pool->synchronizeToDatabase());
            QVERIFY(log.contains(QStringLiteral("No row of TODO_PROJECT has todo_id %1: another program deleted it").arg(id)));
            QVERIFY(task->error_text.text().contains(QStringLiteral("TODO_PROJECT")));
        }
        // The other program's delete wins: gone here too, with its alarm, and not retried.
        QVERIFY(pool->unsynchronized->isEmpty());
        QVERIFY(!pool->todoById(id));
        QVERIFY(task->is_deleted);
        QVERIFY(!pool->alarms->contains(alarm));
        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(db.count("TODO_PROJECT", QStringLiteral("todo_id=%1").arg(id)), 0);
        QCOMPARE(db.count("ALARM"), 0);
        // The rest of the attempt was written.
        QCOMPARE(db.count("TODO_PROJECT", QStringLiteral("note='edited too'")), 1);
    }

    void shouldFindTheFirstUnwrittenTaskByTheUnsetId()
    {
        PoolDatabase db;
        std::unique_ptr<Pool> pool(db.open());
        QVERIFY(pool->start());
        // Unwritten records all share the unset id, so it does not identify one of them. The
        // lookup returns the first in list order, and tasks and samples are searched separately.
        Todo* first = pool->newTodo();
        pool->newTodo();
        QCOMPARE(pool->todoById(UnsetId), first);
        QVERIFY(!pool->sampleById(UnsetId));
        Todo* sample = pool->newSample();
        QCOMPARE(pool->sampleById(UnsetId), sample);
        QVERIFY(pool->samples->contains(sample) && !pool->todos->contains(sample));
    }

    void shouldGiveMonthAndWeekdayNames_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("longMonth");
        QTest::addColumn<QString>("shortMonth");
        QTest::addColumn<QString>("shortDay");
        QTest::addColumn<QString>("longDay");
        // One number is used for all four lookups: months run from 1 to 12 and weekdays from 1 for
        // Monday to 7 for Sunday. Outside its range each lookup gives an empty text, so 8 has a
        // month but no day, and 0, 13 and -1 have neither.
        QTest::newRow("0") << 0 << "" << "" << "" << "";
        QTest::newRow("1") << 1 << "January" << "Jan" << "Mon" << "Monday";
        QTest::newRow("2") << 2 << "February" << "Feb" << "Tue" << "Tuesday";
        QTest::newRow("3") << 3 << "March" << "Mar" << "Wed" << "Wednesday";
        QTest::newRow("4") << 4 << "April" << "Apr" << "Thu" << "Thursday";
        QTest::newRow("5") << 5 << "May" << "May" << "Fri" << "Friday";
        QTest::newRow("6") << 6 << "June" << "Jun" << "Sat" << "Saturday";
        QTest::newRow("7") << 7 << "July" << "Jul" << "Sun" << "Sunday";
        QTest::newRow("8") << 8 << "August" << "Aug" << "" << "";
        QTest::newRow("9") << 9 << "September" << "Sep" << "" << "";
        QTest::newRow("10") << 10 << "October" << "Oct" << "" << "";
        QTest::newRow("11") << 11 << "November" << "Nov" << "" << "";
        QTest::newRow("12") << 12 << "December" << "Dec" << "" << "";
        QTest::newRow("13") << 13 << "" << "" << "" << "";
        QTest::newRow("-1") << -1 << "" << "" << "" << "";
    }

    void shouldGiveMonthAndWeekdayNames()
    {
        QFETCH(int, number);
        QFETCH(QString, longMonth);
        QFETCH(QString, shortMonth);
        QFETCH(QString, shortDay);
        QFETCH(QString, longDay);
        QCOMPARE(Pool::localizedLongMonthName(number), longMonth);
        QCOMPARE(Pool::localizedShortMonthName(number), shortMonth);
        QCOMPARE(Pool::localizedShortWeekDay(number), shortDay);
        QCOMPARE(Pool::localizedLongWeekDay(number), longDay);
    }

    void shouldBuildShortDateTexts()
    {
        // The long form differs from the short one by the year; both use the short month name. The
        // day has no leading zero, while hours and minutes are padded to two digits, as in 09:07.
        QCOMPARE(Pool::localizedLongDate(QDate(2011, 3, 5)), QStringLiteral("2011 Mar 5"));
        QCOMPARE(Pool::localizedShortDate(QDate(2011, 11, 12)), QStringLiteral("Nov 12"));
        QCOMPARE(Pool::localizedDateTime(QDateTime(QDate(2011, 3, 5), QTime(9, 7))), QStringLiteral("Sat, Mar 5 09:07"));
        // Midnight is a time like any other and is written out as 00:00, not left off.
        QCOMPARE(Pool::localizedDateTime(QDateTime(QDate(2011, 3, 5), QTime(0, 0))), QStringLiteral("Sat, Mar 5 00:00"));
        // The value is shown as it comes, here in UTC, without conversion to local time.
        QCOMPARE(Pool::localizedDateTime(utc("2011-12-31T23:59:00.000")), QStringLiteral("Sat, Dec 31 23:59"));
    }
};

// Runs with a core application only, so the tests need no display. The generated moc code is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(PoolTest)
#include "pooltest.moc"
