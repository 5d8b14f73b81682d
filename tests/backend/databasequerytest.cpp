/*
 * Checks that rows read back from the database give the same records that were written, and that
 * failing reads leave the caller's lists and pointers alone. A saved graph of linked records is
 * the usual source; its columns are turned into text and compared with those of the loaded
 * records. Three ways of reading are told apart: whole tables by deletion flag, the children of
 * one parent, and single rows by id. The first two append new, unsynchronized, unlinked records,
 * while a lookup by id gives a synchronized record that is no longer new. Where a test needs a
 * state the records cannot produce, it writes the rows with plain SQL.
 */
#include "Alarm.h"
#include "Binary.h"
#include "Clock.h"
#include "DatabaseQuery.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "LogCapture.h"
#include "RecordFixture.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Tavix;

namespace {

// The columns of a record in their stored encodings, dates to the millisecond.
QStringList columnsOf(const Todo* t)
{
    // Everything becomes text so that two records can be compared in one step and a mismatch shows
    // up as a differing string. A column added to the record has to be added here too, or its loss
    // on loading would go unnoticed.
    return {QString::number(t->todo_id), DateText::format(t->start_date), DateText::format(t->end_date), t->time_zone,
            DateText::format(t->last_mod_date), DateText::format(t->creation_date), QString::number(t->status),
            QString::number(t->is_done), t->note, t->format_string, QString::number(t->is_deleted),
            QString::number(t->recurrence_id), QString::number(t->is_sample)};
}
QStringList columnsOf(const Recurrence* r)
{
    return {QString::number(r->recurrence_id), QString::number(r->sample_id), DateText::format(r->last_mod_date),
            QString::number(r->is_active), QString::number(r->repeats), QString::number(r->repeats_every),
            r->repeats_on, DateText::format(r->range_start), DateText::format(r->range_end),
            DateText::format(r->instancing_date), QString::number(r->is_deleted)};
}
QStringList columnsOf(const FieldType* t)
{
    return {QString::number(t->field_type_id), DateText::format(t->last_mod_date), t->name, QString::number(t->is_deleted)};
}
QStringList columnsOf(const Field* f)
{
    return {QString::number(f->field_id), QString::number(f->todo_id), QString::number(f->field_type_id),
            DateText::format(f->last_mod_date), f->value, f->db_id, f->contact_id, QString::number(f->is_deleted)};
}
QStringList columnsOf(const Binary* b)
{
    // The bytes are left out on purpose: loading does not fetch them, so only the columns around
    // the blob can be equal.
    return {QString::number(b->binary_id), QString::number(b->todo_id), DateText::format(b->last_mod_date), b->note,
            QString::number(b->type), QString::number(b->size), QString::number(b->is_deleted)};
}
QStringList columnsOf(const Alarm* a)
{
    return {QString::number(a->alarm_id), QString::number(a->todo_id), DateText::format(a->last_mod_date),
            DateText::format(a->alarm_time), QString::number(a->is_active), QString::number(a->snooze),
            QString::number(a->snooze_interval), QString::number(a->is_deleted)};
}

template<typename Record>
QList<QStringList> columnsOf(const QList<Record*>& records)
{
    QList<QStringList> rows;
    for (const Record* record : records)
        rows.append(columnsOf(record));
    return rows;
}

// Loaded records, freed with the list.
template<typename Record>
struct Owned : QList<Record*>
{
    // The list deletes its records when it goes out of scope, so it must not be copied: the copy
    // would delete the same records again.
    ~Owned() { qDeleteAll(*this); }
};

// The seven table loads of one flag, and every record they gave.
struct LoadedTables
{
    // Tasks and samples share one table and differ in the is_sample column, hence two loads for
    // it.
    Owned<Todo> todos, samples;
    Owned<Recurrence> rules;
    Owned<FieldType> types;
    Owned<Field> fields;
    Owned<Binary> binaries;
    Owned<Alarm> alarms;

    bool load(DatabaseQuery& loader, bool deleted)
    {
        // Stops at the first load that fails, leaving the lists after it empty.
        return loader.loadTodos(&todos, nullptr, deleted) && loader.loadSamples(&samples, deleted)
               && loader.loadRecurrences(&rules, deleted) && loader.loadFieldTypes(&types, deleted)
               && loader.loadFields(&fields, deleted) && loader.loadBinaries(&binaries, deleted)
               && loader.loadAlarms(&alarms, deleted);
    }

    // Gives plain pointers for checks common to all kinds of record; the lists above still own
    // them.
    QList<Entity*> all() const
    {
        QList<Entity*> records;
        for (Entity* r : todos) records << r;
        for (Entity* r : samples) records << r;
        for (Entity* r : rules) records << r;
        for (Entity* r : types) records << r;
        for (Entity* r : fields) records << r;
        for (Entity* r : binaries) records << r;
        for (Entity* r : alarms) records << r;
        return records;
    }
};

// A time on the given day of March 2011. The milliseconds let a test notice a time that was cut to
// whole seconds.
QDateTime utc(int day, int hour, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(2011, 3, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// A saved graph of every kind of record: a task with three fields, an alarm and an
// attachment; a sample with its weekly rule; an instance of that rule.
struct Graph
{
    // These two only carry the ids of types that the set-up script already stored. They have no
    // connector and are never saved.
    FieldType action{nullptr};
    FieldType contact{nullptr};
    // Members are destroyed from last to first, so the instance goes before its rule, the rule
    // before its sample, and the task with its fields before the types they refer to.
    std::unique_ptr<FieldType> colour;
    std::unique_ptr<Recurrence> rule;
    std::unique_ptr<Todo> sample;
    std::unique_ptr<Todo> task;
    std::unique_ptr<Todo> instance;
    // Held by the task once added. These pointers are shortcuts for the tests and are not deleted
    // here.
    Field* callField = nullptr;
    Field* contactField = nullptr;
    Field* colourField = nullptr;
    Alarm* alarm = nullptr;
    Binary* binary = nullptr;

    explicit Graph(DatabaseConnector* connector)
    {
        action.field_type_id = FieldType::ActionId;
        contact.field_type_id = FieldType::ContactId;
        colour = std::make_unique<FieldType>(connector);
        colour->setName(QStringLiteral("Colour"));

        task = std::make_unique<Todo>(connector);
        // The zone is in place before the dates are set, so no later shift is involved:
        // 17:05:09.120 UTC is 19:05:09.120 on the task's clock.
        task->time_zone = QStringLiteral("+02:00");
        task->setStartDate(utc(4, 17, 5, 9, 120));
        task->setEndDate(utc(4, 18, 0, 0, 1));
        task->status = 2;
        task->is_done = true;
        task->format_string = QStringLiteral("%0% %1%");
        task->note = QStringLiteral("Call Bob about the \"plan\"");
        callField = addField(connector, &action, QStringLiteral("Call"));
        contactField = addField(connector, &contact, QStringLiteral("Bob"));
        contactField->setContactId(QStringLiteral("QCONTACTLOCALID:7"));
        contactField->setDbId(QStringLiteral("db-7"));
        colourField = addField(connector, colour.get(), QStringLiteral("red"));
        alarm = new Alarm(connector);
        task->addAlarm(alarm);
        alarm->setAlarmTime(utc(4, 16, 50, 0, 500));
        alarm->is_active = true;
        alarm->snooze = 2;
        alarm->snooze_interval = 300;
        binary = new Binary(connector);
        task->addBinary(binary);
        binary->note = QStringLiteral("photo");
        binary->type = Picture;
        *binary->data = QByteArray("\x89PNG bytes", 10);
        // Set by hand, as saving does not derive it. The value is 10: the byte 0x89 and the nine
        // characters after it.
        binary->size = binary->data->size();

        sample = std::make_unique<Todo>(connector);
        sample->is_sample = true;
        sample->time_zone = QStringLiteral("-05:30");
        sample->setStartDate(utc(7, 14));
        sample->setEndDate(utc(7, 15));
        rule = std::make_unique<Recurrence>(connector);
        rule->setSample(sample.get());
        rule->setActive(true);
        rule->setRepeats(Weekly);
        // A weekly rule carries seven flags with at least one of them set; a text that does not
        // fit would come back empty from the load.
        rule->setRepeatsOn(QStringLiteral("1010100"));
        rule->setRepeatsEvery(2);
        rule->setRangeStart(utc(7, 14, 0, 0, 7));
        rule->setRangeEnd(QDateTime(QDate(2011, 12, 31), QTime(14, 0), Qt::UTC));
        rule->setInstancingDate(utc(6, 0));

        instance = std::make_unique<Todo>(connector);
        instance->time_zone = QStringLiteral("-05:30");

        // Each row stores the id of the row it belongs to, and that id exists only after the
        // parent was saved. So the type and the task go before the fields, and the sample before
        // its rule.
        colour->save();
        task->save();
        sample->save();
        rule->save();
        // Linked only now, when the rule has its id, so that the instance's row can refer to it.
        instance->setRecurrence(rule.get());
        instance->save();
        // The order decides the ids. The fields are compared in this order later, and the colour
        // field has to be the last row of its table.
        for (Entity* child : std::initializer_list<Entity*>{callField, contactField, colourField, alarm, binary})
            child->save();
    }

    Field* addField(DatabaseConnector* connector, FieldType* type, const QString& value)
    {
        auto* field = new Field(connector);
        field->setFieldType(type);
        task->addField(field);
        field->setValue(value);
        return field;
    }
};

} // namespace

// Runs with the device at +05:30 (Asia/Kolkata): loading must not lean on the device's zone.
class DatabaseQueryTest : public QObject
{
    Q_OBJECT

private:
    // The query works on this database's connection, so it is declared after it and reset before
    // it.
    std::unique_ptr<RecordDatabase> m_db;
    std::unique_ptr<DatabaseQuery> m_query;
    DatabaseConnector* connector() { return &m_db->connector; }
    // QVERIFY2 leaves only this helper. A failing statement marks the test as failed, but the test
    // function itself runs on.
    void exec(const QString& sql) { QVERIFY2(m_db->exec(sql), qPrintable(sql)); }

    // The three ERROR lines of a failed statement.
    static void verifyErrorReport(const LogCapture& log, const QString& message, const QString& error,
                                  const QString& statementStart)
    {
        // The lines are, in order, the message, the database's error and the statement. The count
        // is checked first because the indexes below depend on it.
        const QStringList lines = log.plainLines();
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(QLatin1String("[ERROR")), qPrintable(line));
        QVERIFY2(lines[0].endsWith(QLatin1String("] ") + message), qPrintable(lines[0]));
        // The error only has to begin right after the quote, so text that the driver adds behind
        // it does not matter. The statement is matched by its beginning in the same way.
        QVERIFY2(lines[1].contains(QLatin1Char('"') + error) && lines[1].endsWith(QLatin1Char('"')), qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(QLatin1Char('"') + statementStart) && lines[2].endsWith(QLatin1Char('"')),
                 qPrintable(lines[2]));
    }

private slots:
    void init()
    {
        // Fixed before any record is made, so that every write in a test is stamped with 1 March,
        // 09:00 UTC.
        Clock::setFixed(utc(1, 9));
        m_db = std::make_unique<RecordDatabase>();
        m_query = std::make_unique<DatabaseQuery>(connector());
    }
    void cleanup()
    {
        m_query.reset();
        m_db.reset();
        // An invalid time lets the clock run again, so the fixed time does not leak into the next
        // test.
        Clock::setFixed(QDateTime());
    }

    void shouldLoadSavedGraphWithEqualColumns()
    {
        Graph graph(connector());
        Clock::setFixed(utc(20, 12)); // the load happens later than every write
        DatabaseQuery loader(connector());
        LoadedTables loaded;
        LogCapture log;
        QVERIFY(loaded.load(loader, false));
        QVERIFY(log.lines().isEmpty());

        // Rows come in ascending id order. The sample was saved between these two and must not
        // appear among the tasks.
        QCOMPARE(columnsOf(loaded.todos), columnsOf(QList<Todo*>{graph.task.get(), graph.instance.get()}));
        QCOMPARE(columnsOf(loaded.samples), columnsOf(QList<Todo*>{graph.sample.get()}));
        QCOMPARE(columnsOf(loaded.rules), columnsOf(QList<Recurrence*>{graph.rule.get()}));
        QCOMPARE(loaded.types.size(), 5); // the four fixed types of the set-up script, then ours
        QCOMPARE(columnsOf(loaded.types.last()), columnsOf(graph.colour.get()));
        QCOMPARE(columnsOf(loaded.fields),
                 columnsOf(QList<Field*>{graph.callField, graph.contactField, graph.colourField}));
        QCOMPARE(columnsOf(loaded.binaries), columnsOf(QList<Binary*>{graph.binary}));
        QCOMPARE(columnsOf(loaded.alarms), columnsOf(QList<Alarm*>{graph.alarm}));
        QCOMPARE(loaded.todos[0]->start_date.time().msec(), 120);
        // The task's own zone is applied, not the device's: 17:05 UTC plus 2:00 is 19:05, whereas
        // the device's +05:30 would give 22:35.
        QCOMPARE(loaded.todos[0]->startDate(Stored), QDateTime(QDate(2011, 3, 4), QTime(19, 5, 9, 120), Qt::LocalTime));
        QCOMPARE(loaded.rules[0]->range_start.time().msec(), 7);

        // Attachments come without their bytes but with the stored size.
        QVERIFY(loaded.binaries[0]->data && loaded.binaries[0]->data->isEmpty());
        QCOMPARE(loaded.binaries[0]->size, 10);
        // Unlinked, new, unsynchronized, with the stored modification date.
        QVERIFY(!loaded.alarms[0]->todo && !loaded.binaries[0]->todo);
        QVERIFY(!loaded.fields[0]->todo && !loaded.fields[0]->field_type);
        QVERIFY(!loaded.rules[0]->sample && loaded.rules[0]->todos->isEmpty() && loaded.todos[0]->alarms->isEmpty());
        for (Entity* record : loaded.all()) {
            QVERIFY(record->is_new && !record->synchronized);
            QVERIFY(!record->is_deleted && !record->marked_for_removal);
            // Loading must not count as a change. The clock stood at 20 March during the load, so
            // a record stamped by it would fail here.
            QVERIFY(record->last_mod_date < utc(20, 12));
            QCOMPARE(record->last_mod_date.timeSpec(), Qt::UTC);
        }
    }

    void shouldAppendRowsInAscendingIdOrder()
    {
        // Inserted out of order, so that ascending ids can only come from the load. Id 0 is an
        // ordinary id in this table.
        for (int id : {9, 3, 0, 5})
            exec(QStringLiteral("INSERT INTO ALARM (alarm_id,todo_id,alarm_time) VALUES (%1,%1,'2011-03-04 10:00:00.000')").arg(id));
        Owned<Alarm> alarms;
        auto* existing = new Alarm(nullptr);
        alarms.append(existing);
        QVERIFY(m_query->loadAlarms(&alarms, false));
        QList<int> ids;
        for (Alarm* alarm : alarms)
            ids << alarm->alarm_id;
        // The unsaved alarm put in beforehand keeps its place at the front with its unset id;
        // loaded rows are added behind it and replace nothing.
        QCOMPARE(ids, (QList<int>{UnsetId, 0, 3, 5, 9}));
        QCOMPARE(alarms.first(), existing);
    }

    void shouldLoadOnlyRowsOfTheFlag()
    {
        Graph graph(connector());
        // One row of every table marked deleted behind the records' backs.
        exec(QStringLiteral("UPDATE TODO_PROJECT SET is_deleted=1 WHERE todo_id=%1").arg(graph.task->todo_id));
        exec(QStringLiteral("UPDATE TODO_PROJECT SET is_deleted=1 WHERE todo_id=%1").arg(graph.sample->todo_id));
        // The highest rowid is the row written last, which for FIELD is the colour field and for
        // FIELD_TYPE the Colour type. The others stay undeleted.
        for (const char* table : {"RECURRENCE", "FIELD_TYPE", "FIELD", "BINARY", "ALARM"})
            exec(QStringLiteral("UPDATE %1 SET is_deleted=1 WHERE rowid=(SELECT MAX(rowid) FROM %1)").arg(QLatin1String(table)));

        // Each row has to appear under exactly one of the two flags. Of the five field types, for
        // instance, one comes with true and four with false.
        for (bool deleted : {true, false}) {
            LoadedTables loaded;
            QVERIFY(loaded.load(*m_query, deleted));
            QCOMPARE(loaded.todos.size(), 1);
            QCOMPARE(loaded.todos[0]->todo_id, deleted ? graph.task->todo_id : graph.instance->todo_id);
            QCOMPARE(loaded.samples.size(), deleted ? 1 : 0);
            QCOMPARE(loaded.rules.size(), deleted ? 1 : 0);
            QCOMPARE(loaded.types.size(), deleted ? 1 : 4);
            QCOMPARE(loaded.fields.size(), deleted ? 1 : 2);
            QCOMPARE(loaded.binaries.size(), deleted ? 1 : 0);
            QCOMPARE(loaded.alarms.size(), deleted ? 1 : 0);
            if (deleted) {
                QCOMPARE(loaded.fields[0]->field_id, graph.colourField->field_id);
                QCOMPARE(loaded.alarms[0]->alarm_id, graph.alarm->alarm_id);
            }
            for (Entity* record : loaded.all()) {
                QCOMPARE(record->is_deleted, deleted);
                // The removal mark is taken from the row's flag, so a row loaded as deleted is
                // already due for removal at its next save.
                QCOMPARE(record->marked_for_removal, deleted);
                QVERIFY(record->is_new && !record->synchronized);
            }
        }
    }

    void shouldPassOverTaskRowsWithIdZero()
    {
        // Ids 0 and 1 are samples and id 2 is a task. Below, row 0 is turned into a task, so that
        // both loads meet it.
        const QString row = QStringLiteral("INSERT INTO TODO_PROJECT (todo_id,note,is_sample,is_deleted) VALUES (%1,'%2',%3,0)");
        exec(row.arg(0).arg(QStringLiteral("zero")).arg(1));
        exec(row.arg(1).arg(QStringLiteral("one")).arg(1));
        exec(row.arg(2).arg(QStringLiteral("two")).arg(0));
        exec(QStringLiteral("INSERT INTO FIELD_TYPE (field_type_id,name,is_deleted) VALUES (7,'x',1)"));
        // One of the fixed types gets the deleted flag, so the deleted load finds ids 0 and 7 and
        // shows that id 0 counts there.
        exec(QStringLiteral("UPDATE FIELD_TYPE SET is_deleted=1 WHERE field_type_id=0"));
        Owned<Todo> samples, todos;
        QVERIFY(m_query->loadSamples(&samples, false));
        QCOMPARE(samples.size(), 1);
        QCOMPARE(samples[0]->todo_id, 1);

        // A row whose id reads 0 is no sample of its own.
        LogCapture log;
        // An address that is never followed. It only shows whether a failed lookup wrote to its
        // output.
        Todo* out = reinterpret_cast<Todo*>(0x1);
        QVERIFY(!m_query->getSampleById(&out, 0));
        QCOMPARE(out, reinterpret_cast<Todo*>(0x1));
        QCOMPARE(log.count(QStringLiteral("No such sample in the database.")), 1);

        exec(QStringLiteral("UPDATE TODO_PROJECT SET is_sample=0 WHERE todo_id=0"));
        QVERIFY(m_query->loadTodos(&todos, nullptr, false));
        QCOMPARE(todos.size(), 1);
        QCOMPARE(todos[0]->note, QStringLiteral("two"));
        // The other tables load a row with id 0 like any other.
        Owned<FieldType> types;
        QVERIFY(m_query->loadFieldTypes(&types, true));
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0]->field_type_id, 0);
        QCOMPARE(types[0]->name, QStringLiteral("<action>"));
    }

    // Texts come back exactly as stored, non-characters and marks included; only bytes
    // that never were a character (an unpaired surrogate) read as U+FFFD.
    void shouldReadEveryStoredCharacterBack_data()
    {
        // Given as hex so that the bytes can go into an SQL blob literal without any text
        // conversion on the way.
        QTest::addColumn<QByteArray>("storedHex"); // the stored UTF-8
        QTest::addColumn<QString>("read");
        const QChar replacement(QChar::ReplacementCharacter);
        QTest::newRow("leading mark and non-characters")
            << QByteArray("EFBBBF61EFBFBEEFBFBF62") << QString(QChar(0xFEFF)) + "a" + QChar(0xFFFE) + QChar(0xFFFF) + "b";
        QTest::newRow("non-character alone") << QByteArray("EFBFBF") << QString(QChar(0xFFFF));
        QTest::newRow("typed replacement character") << QByteArray("78EFBFBD79") << "x" + QString(replacement) + "y";
        QTest::newRow("replacement beside a non-character")
            << QByteArray("EFBFBDEFBFBE") << QString(replacement) + QChar(0xFFFE);
        // The three bytes between the two letters encode half of a surrogate pair, which is no
        // character. They must come back as a single U+FFFD with the letters around them intact.
        QTest::newRow("unpaired surrogate") << QByteArray("61EDA08062") << "a" + QString(replacement) + "b";
        QTest::newRow("pairs and other scripts")
            << QByteArray("4772C3BC C39F 6520 F09F9880 20 E69DB1E4BAAC").replace(" ", "")
            << QStringLiteral("Grüße \U0001F600 東京");
    }

    void shouldReadEveryStoredCharacterBack()
    {
        QFETCH(QByteArray, storedHex);
        QFETCH(QString, read);
        // The cast relabels the blob as text without changing a byte, so sequences that the driver
        // would never write can be stored too.
        exec(QStringLiteral("INSERT INTO TODO_PROJECT (todo_id,note,format_string,is_sample,is_deleted) "
                            "VALUES (4,CAST(X'%1' AS TEXT),'Call',0,0)").arg(QString::fromLatin1(storedHex)));
        exec(QStringLiteral("INSERT INTO FIELD (field_id,todo_id,field_type_id,value,is_deleted) "
                            "VALUES (6,4,1,CAST(X'%1' AS TEXT),0)").arg(QString::fromLatin1(storedHex)));
        Owned<Todo> todos;
        QVERIFY(m_query->loadTodos(&todos, nullptr, false));
        QCOMPARE(todos.size(), 1);
        QCOMPARE(todos[0]->note, read);
        QCOMPARE(todos[0]->format_string, QStringLiteral("Call"));
        Owned<Field> fields;
        QVERIFY(m_query->loadFields(&fields, false));
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields[0]->value, read);

        // The lookup by id reads through the driver, a different path from the table load, and
        // both must give the same text.
        Todo* byId = nullptr;
        QVERIFY(m_query->getTodoById(&byId, 4));
        const std::unique_ptr<Todo> owned(byId);
        QCOMPARE(byId->note, read);
    }

    // The table loads read the values the store writes straight from SQLite, and any
    // other stored type as the driver's lookup by id reads it.
    void shouldReadOtherStoredTypesAsTheLookupDoes_data()
    {
        // Each row is a piece of SQL placed into the INSERT as it stands, so that every value
        // keeps the type its literal has.
        QTest::addColumn<QString>("values"); // status,is_done,recurrence_id,time_zone,note,format_string
        QTest::newRow("texts in number columns") << QStringLiteral("'7','yes',' 3','+01:00','n','f'");
        QTest::newRow("texts that are no numbers") << QStringLiteral("'seven','false','x','+01:00','n','f'");
        QTest::newRow("reals") << QStringLiteral("2.6,0.0,-1.5,'+01:00','n','f'");
        QTest::newRow("NULL everywhere") << QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL");
        QTest::newRow("empty texts") << QStringLiteral("'','','','','',''");
        QTest::newRow("numbers in text columns") << QStringLiteral("1,1,-1,12,2.5,-7");
        QTest::newRow("blobs") << QStringLiteral("X'37',X'31',X'2D31',X'41',X'C3BC',X''");
        QTest::newRow("non-ASCII texts") << QStringLiteral("0,0,-1,'+01:00','Grüße','%0% 東京'");
    }

    void shouldReadOtherStoredTypesAsTheLookupDoes()
    {
        QFETCH(QString, values);
        exec(QStringLiteral("INSERT INTO TODO_PROJECT (todo_id,is_sample,is_deleted,status,is_done,recurrence_id,"
                            "time_zone,note,format_string) VALUES (4,0,0,%1)").arg(values));
        // No expected values are written down: the lookup by id is the reference, and the table
        // load has to agree with it column by column.
        Owned<Todo> todos;
        QVERIFY(m_query->loadTodos(&todos, nullptr, false));
        QCOMPARE(todos.size(), 1);
        Todo* byId = nullptr;
        QVERIFY(m_query->getTodoById(&byId, 4));
        const std::unique_ptr<Todo> owned(byId);
        QCOMPARE(columnsOf(todos[0]), columnsOf(byId));
        // A null string equals an empty one in Qt, so the comparison above cannot tell them apart.
        // A column read as null by one path and as empty by the other would show only here.
        QCOMPARE(todos[0]->time_zone.isNull(), byId->time_zone.isNull());
        QCOMPARE(todos[0]->note.isNull(), byId->note.isNull());
        QCOMPARE(todos[0]->format_string.isNull(), byId->format_string.isNull());
    }

    // A large load takes the records' memory, Qt's data of each object included, from
    // shared blocks: every record there still is a whole object of its own.
    void shouldKeepEveryLoadedRecordAWholeObject()
    {
        // Counts from 1 to 2000 inside SQLite, which makes enough rows for a large load with a
        // single statement.
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                            "INSERT INTO ALARM (alarm_id,todo_id,is_deleted) SELECT i,1,0 FROM n"));
        // These live outside the inner block because a QPointer turns null when its object is
        // destroyed, which is checked once the list is gone.
        QPointer<Alarm> first;
        QPointer<Alarm> last;
        {
            Owned<Alarm> alarms;
            QVERIFY(m_query->loadAlarms(&alarms, false));
            QCOMPARE(alarms.size(), 2000);
            first = alarms.first();
            last = alarms.last();
            for (Alarm* alarm : {alarms.first(), alarms.last()}) {
                // Names and dynamic properties make Qt allocate further data for the object, so
                // this tries more than the fields that the load filled in.
                alarm->setObjectName(QStringLiteral("alarm %1").arg(alarm->alarm_id));
                alarm->setProperty("shown", alarm->alarm_id);
                // Signals have to work as on any other object: the spy connects to this one record
                // and must see its own change once.
                QSignalSpy deleted(alarm, &Entity::setDeleted);
                alarm->setIsDeleted(true);
                QCOMPARE(deleted.count(), 1);
            }
            QCOMPARE(last->objectName(), QStringLiteral("alarm 2000"));
            QCOMPARE(last->property("shown").toInt(), 2000);
            // Written before the last record's properties were, so a shared piece of memory would
            // now show 2000 instead of 1.
            QCOMPARE(first->property("shown").toInt(), 1);
            QCOMPARE(last->metaObject(), &Alarm::staticMetaObject);
        }
        // Both objects were destroyed by the list, one by one, although their memory came from a
        // shared block.
        QVERIFY(first.isNull());
        QVERIFY(last.isNull());
    }

    void shouldLoadUnreadableDatesAsInvalid_data()
    {
        // The quotes are part of the value, so that NULL and a bare number can be tried as well as
        // texts.
        QTest::addColumn<QString>("stored"); // SQL literal
        QTest::addColumn<QDateTime>("expected");
        const QDateTime invalid;
        QTest::newRow("NULL") << QStringLiteral("NULL") << invalid;
        QTest::newRow("empty") << QStringLiteral("''") << invalid;
        QTest::newRow("garbage") << QStringLiteral("'next tuesday'") << invalid;
        QTest::newRow("no such day") << QStringLiteral("'2011-02-30 10:00:00.000'") << invalid;
        QTest::newRow("a number") << QStringLiteral("1299258309") << invalid;
        QTest::newRow("stored form") << QStringLiteral("'2011-03-04 17:05:09.120'") << utc(4, 17, 5, 9, 120);
        // Two written forms are accepted: the store's own with a space, and the ISO form with a T.
        // With or without the Z, the time is read as UTC.
        QTest::newRow("driver form") << QStringLiteral("'2011-03-04T17:05:09.120Z'") << utc(4, 17, 5, 9, 120);
        QTest::newRow("driver form, whole seconds") << QStringLiteral("'2011-03-04T17:05:09'") << utc(4, 17, 5, 9);
    }

    void shouldLoadUnreadableDatesAsInvalid()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, expected);
        // One argument replaces every %1, so all date columns of the row hold the same stored
        // text. The zone is set to +09:00 to show that it does not enter into reading them.
        exec(QStringLiteral("INSERT INTO TODO_PROJECT (start_date,end_date,last_mod_date,creation_date,time_zone,note,is_sample) "
                            "VALUES (%1,%1,%1,%1,'+09:00','n',0)").arg(stored));
        exec(QStringLiteral("INSERT INTO RECURRENCE (sample_id,last_mod_date,range_start,range_end,instancing_date) "
                            "VALUES (1,%1,%1,%1,%1)").arg(stored));
        exec(QStringLiteral("INSERT INTO ALARM (todo_id,last_mod_date,alarm_time) VALUES (1,%1,%1)").arg(stored));
        Owned<Todo> todos;
        Owned<Recurrence> rules;
        Owned<Alarm> alarms;
        LogCapture log;
        QVERIFY(m_query->loadTodos(&todos, nullptr, false));
        QVERIFY(m_query->loadRecurrences(&rules, false));
        QVERIFY(m_query->loadAlarms(&alarms, false));
        // An unreadable date is not an error: the load succeeds and logs nothing.
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.plainLines().join(QLatin1Char('\n'))));
        QCOMPARE(todos.size(), 1);
        QCOMPARE(rules.size(), 1);
        QCOMPARE(alarms.size(), 1);
        const QList<QDateTime> loaded{todos[0]->start_date, todos[0]->end_date, todos[0]->last_mod_date,
                                      todos[0]->creation_date, rules[0]->last_mod_date, rules[0]->range_start,
                                      rules[0]->range_end, rules[0]->instancing_date, alarms[0]->last_mod_date,
                                      alarms[0]->alarm_time};
        for (const QDateTime& date : loaded) {
            // Validity is compared first, as the remaining checks make sense only for a date that
            // could be read.
            QCOMPARE(date.isValid(), expected.isValid());
            if (expected.isValid()) {
                QCOMPARE(date, expected);
                // Two QDateTimes are equal when they name the same instant, even in different time
                // specs, so UTC has to be checked apart.
                QCOMPARE(date.timeSpec(), Qt::UTC);
                QCOMPARE(date.time().msec(), expected.time().msec());
            }
        }
        // The rest of the row must survive a date that cannot be read.
        QCOMPARE(todos[0]->time_zone, QStringLiteral("+09:00"));
        QCOMPARE(todos[0]->note, QStringLiteral("n"));
    }

    void shouldEmptyRepeatsOnThatDoesNotFitTheKind_data()
    {
        // Kept as a number because the last row uses 9, which is no known kind of repetition.
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("weekly, seven flags") << int(Weekly) << QStringLiteral("0100010") << QStringLiteral("0100010");
        // Weekly flags are kept only if there are seven of them and at least one is set. Four
        // flags, or seven zeros, read as empty, as do any flags on a rule that is not weekly.
        QTest::newRow("weekly, four flags") << int(Weekly) << QStringLiteral("1010") << QString();
        QTest::newRow("weekly, no day") << int(Weekly) << QStringLiteral("0000000") << QString();
        QTest::newRow("daily with days") << int(Daily) << QStringLiteral("1111111") << QString();
        QTest::newRow("unknown kind") << 9 << QStringLiteral("1111111") << QString();
    }

    void shouldEmptyRepeatsOnThatDoesNotFitTheKind()
    {
        QFETCH(int, repeats);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        exec(QStringLiteral("INSERT INTO RECURRENCE (recurrence_id,sample_id,last_mod_date,is_active,repeats,repeats_every,"
                            "repeats_on,range_start,range_end,instancing_date) VALUES (4,12,'2011-03-04 10:00:00.000',1,"
                            "%1,3,'%2','2011-03-05 10:00:00.000','2011-04-05 10:00:00.000','2011-03-01 00:00:00.000')")
                 .arg(repeats)
                 .arg(stored));
        Owned<Recurrence> rules;
        QVERIFY(m_query->loadRecurrences(&rules, false));
        Recurrence* byId = nullptr;
        QVERIFY(m_query->getRecurrenceById(&byId, 4));
        // The looked-up rule joins the loaded one, so the same checks cover both ways of reading
        // and the list frees both.
        rules.append(byId);
        for (Recurrence* rule : rules) {
            // Only the flags are dropped. The kind, even an unknown one, and the other columns
            // come back as stored.
            QCOMPARE(int(rule->repeats), repeats);
            QCOMPARE(rule->repeats_on, expected);
            QVERIFY(!rule->repeats_on.isNull()); // written back as '' rather than NULL
            QCOMPARE(rule->sample_id, 12);
            QCOMPARE(rule->repeats_every, 3);
            QVERIFY(rule->is_active);
            QCOMPARE(rule->range_start, utc(5, 10));
            QCOMPARE(rule->last_mod_date, utc(4, 10));
        }
    }

    void shouldReportMissingTableWithoutTouchingTheList()
    {
        // Built while the table still exists, since the graph saves an alarm.
        Graph graph(connector());
        exec(QStringLiteral("DROP TABLE ALARM"));
        Owned<Alarm> alarms;
        auto* existing = new Alarm(nullptr);
        alarms.append(existing);
        {
            // Each call gets a capture of its own, because the report check expects exactly three
            // lines.
            LogCapture log;
            QVERIFY(!m_query->loadAlarms(&alarms, false));
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarms from the database:"),
                              QStringLiteral("no such table: ALARM"), QStringLiteral("SELECT alarm_id,todo_id"));
        }
        {
            LogCapture log;
            QVERIFY(!m_query->selectAlarmByTodoId(&alarms, graph.task->todo_id));
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarms by todo id from the database:"),
                              QStringLiteral("no such table: ALARM"), QStringLiteral("SELECT alarm_id,todo_id"));
        }
        {
            LogCapture log;
            // Starts at a known record, so that a failed lookup which cleared or replaced the
            // pointer would be noticed.
            Alarm* out = existing;
            QVERIFY(!m_query->getAlarmById(&out, graph.alarm->alarm_id));
            QCOMPARE(out, existing);
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarm by id from the database:"),
                              QStringLiteral("no such table: ALARM"), QStringLiteral("SELECT alarm_id,todo_id"));
        }
        QCOMPARE(alarms, QList<Alarm*>{existing});

        exec(QStringLiteral("DROP TABLE TODO_PROJECT"));
        LogCapture log;
        // This function returns only a list, so a failure looks like no match. The log is what
        // tells the two apart.
        QVERIFY(m_query->selectSimilarTodoIds(graph.task.get()).isEmpty());
        verifyErrorReport(log, QStringLiteral("Error occured while loading todos from the database:"),
                          QStringLiteral("no such table: TODO_PROJECT"), QStringLiteral("SELECT todo_id FROM TODO_PROJECT"));
    }

    void shouldFailWhenRowsStopPartWay()
    {
        // The second row of the table fails while it is read: SQLite raises an integer
        // overflow for abs() of the smallest integer.
        exec(QStringLiteral("CREATE TABLE ALARM_ROWS AS SELECT * FROM ALARM"));
        // The table has to go first: a view cannot take its name while it exists.
        exec(QStringLiteral("DROP TABLE ALARM"));
        // The smallest 64-bit integer is written as -9223372036854775807-1 because its digits
        // without the sign do not fit an integer literal. The CASE evaluates abs() for row 2 only,
        // so the statement prepares, gives row 1 and then fails.
        exec(QStringLiteral("CREATE VIEW ALARM AS SELECT alarm_id,todo_id,last_mod_date,alarm_time,is_active,"
                            "CASE WHEN alarm_id=2 THEN abs(-9223372036854775807-1) ELSE snooze END AS snooze,"
                            "snooze_interval,is_deleted FROM ALARM_ROWS"));
        // All three rows share one task id, so the load by task meets the same failure as the load
        // of the table.
        for (int id : {1, 2, 3})
            exec(QStringLiteral("INSERT INTO ALARM_ROWS (alarm_id,todo_id,is_deleted) VALUES (%1,5,0)").arg(id));

        Owned<Alarm> alarms;
        {
            LogCapture log;
            QVERIFY(!m_query->loadAlarms(&alarms, false));
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarms from the database:"),
                              QStringLiteral("integer overflow"), QStringLiteral("SELECT alarm_id,todo_id"));
        }
        {
            LogCapture log;
            QVERIFY(!m_query->selectAlarmByTodoId(&alarms, 5));
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarms by todo id from the database:"),
                              QStringLiteral("integer overflow"), QStringLiteral("SELECT alarm_id,todo_id"));
        }
        // Row 1 was read before the failure in both calls, yet it must not be in the list: a load
        // adds all of its rows or none.
        QVERIFY(alarms.isEmpty());
        // The rows before the bad one are fine on their own.
        Alarm* first = nullptr;
        QVERIFY(m_query->getAlarmById(&first, 1));
        delete first;
    }

    // A load that meets another connection's write lock waits for it once, reports it as
    // every failed statement is reported, and leaves the connection's wait as it was.
    void shouldWaitForAnotherConnectionsLockOnce()
    {
        exec(QStringLiteral("INSERT INTO ALARM (alarm_id,todo_id,is_deleted) VALUES (1,1,0)"));
        // Waited twice would take twice the wait; a wait long beside a busy machine's delays.
        const int busyTimeoutMs = 2000;
        m_db->connector.setBusyTimeout(busyTimeoutMs);
        const QString name = QStringLiteral("locker");
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            // Opens the same database file over a second connection, which makes it a rival for
            // the lock and not a partner in the first one's transaction.
            locker.setDatabaseName(m_db->connector.databasePath());
            QVERIFY(locker.open());
            // The lock is taken at once and not at the first write, so that even a plain read on
            // the other connection runs into it.
            QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            Owned<Alarm> alarms;
            LogCapture log;
            QElapsedTimer waited;
            waited.start();
            QVERIFY(!m_query->loadAlarms(&alarms, false));
            const qint64 elapsed = waited.elapsed();
            // With 2000 ms the load has to return between 1900 and 4000 ms. The 100 ms allow for
            // an early timer, and a second wait would end at 4000 or later.
            QVERIFY2(elapsed >= busyTimeoutMs - 100 && elapsed < 2 * busyTimeoutMs, qPrintable(QString::number(elapsed)));
            verifyErrorReport(log, QStringLiteral("Error occured while loading alarms from the database:"),
                              QStringLiteral("database is locked"), QStringLiteral("SELECT alarm_id,todo_id"));
            // The error is still available after the load returned, so a caller can tell a lock
            // from other failures.
            QVERIFY(SqliteConnector::isLockedError(connector()->queryError()));
            QVERIFY(alarms.isEmpty());
            // The timeout is read back from the connection itself; a load that changed it for its
            // own use has to restore it.
            QCOMPARE(m_db->cell(QStringLiteral("PRAGMA busy_timeout")).toInt(), busyTimeoutMs);
            QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
            locker.close();
        }
        // Qt wants no handle of a connection left when it is removed, which is why the block above
        // ends first.
        QSqlDatabase::removeDatabase(name);
        Owned<Alarm> alarms;
        // The failure leaves nothing behind: the same query object loads the row as soon as the
        // lock is gone.
        QVERIFY(m_query->loadAlarms(&alarms, false));
        QCOMPARE(alarms.size(), 1);
    }

    void shouldGiveStoredRecordsById()
    {
        Graph graph(connector());
        Todo* todo = nullptr;
        Todo* sample = nullptr;
        Recurrence* rule = nullptr;
        FieldType* type = nullptr;
        Field* field = nullptr;
        Binary* binary = nullptr;
        Alarm* alarm = nullptr;
        LogCapture log;
        QVERIFY(m_query->getTodoById(&todo, graph.task->todo_id));
        QVERIFY(m_query->getSampleById(&sample, graph.sample->todo_id));
        QVERIFY(m_query->getRecurrenceById(&rule, graph.rule->recurrence_id));
        QVERIFY(m_query->getFieldTypeById(&type, graph.colour->field_type_id));
        QVERIFY(m_query->getFieldById(&field, graph.contactField->field_id));
        QVERIFY(m_query->getBinaryById(&binary, graph.binary->binary_id));
        QVERIFY(m_query->getAlarmById(&alarm, graph.alarm->alarm_id));
        QVERIFY(log.lines().isEmpty());
        // A lookup hands its new record to the caller. These pointers free them through the common
        // base class.
        std::unique_ptr<Entity> owned[] = {std::unique_ptr<Entity>(todo), std::unique_ptr<Entity>(sample),
                                           std::unique_ptr<Entity>(rule), std::unique_ptr<Entity>(type),
                                           std::unique_ptr<Entity>(field), std::unique_ptr<Entity>(binary),
                                           std::unique_ptr<Entity>(alarm)};

        QCOMPARE(columnsOf(todo), columnsOf(graph.task.get()));
        QCOMPARE(columnsOf(sample), columnsOf(graph.sample.get()));
        QCOMPARE(columnsOf(rule), columnsOf(graph.rule.get()));
        QCOMPARE(columnsOf(type), columnsOf(graph.colour.get()));
        QCOMPARE(columnsOf(field), columnsOf(graph.contactField));
        QCOMPARE(columnsOf(binary), columnsOf(graph.binary));
        QCOMPARE(columnsOf(alarm), columnsOf(graph.alarm));
        QVERIFY(binary->data->isEmpty());
        QVERIFY(todo->alarms->isEmpty() && !alarm->todo && !rule->sample && type->fields->isEmpty());
        for (const auto& record : owned) {
            // Unlike a table load, a lookup gives a record that already counts as stored, so a
            // later save updates its row and does not insert another.
            QVERIFY(!record->is_new && record->synchronized && !record->marked_for_removal);
            QSignalSpy unsynchronized(record.get(), &Entity::setUnsynchronized);
            record->modified();
            // Being synchronized at the start, the record reports its first change exactly once.
            QCOMPARE(unsynchronized.count(), 1);
        }
        // A write of the looked-up record updates its own row.
        todo->note = QStringLiteral("changed");
        QVERIFY(todo->save());
        QVERIFY(todo->error_text.isEmpty());
        // The task, the sample and the instance: still three rows, so the save was an update.
        QCOMPARE(m_db->count(QStringLiteral("TODO_PROJECT")), 3);
        QCOMPARE(m_db->cell(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id=%1").arg(todo->todo_id)).toString(),
                 QStringLiteral("changed"));
    }

    void shouldLeaveDatabaseFreeForOtherWritersAfterLookupById()
    {
        Graph graph(connector());
        Todo* todo = nullptr;
        QVERIFY(m_query->getTodoById(&todo, graph.task->todo_id));
        delete todo;
        // The background service looks up over its own connection while the main program
        // writes: a lookup must not keep its read open.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            other.setDatabaseName(connector()->databasePath());
            // With no waiting time the write fails at once if the lookup still holds its read
            // open; a longer one could hide that.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery write(other);
            QVERIFY2(write.exec(QStringLiteral("UPDATE TODO_PROJECT SET status=7")), qPrintable(write.lastError().text()));
        }
        // Only possible without complaint from Qt because the connection and its query ended with
        // the block.
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void shouldFindSoftDeletedRowsById()
    {
        Graph graph(connector());
        exec(QStringLiteral("UPDATE ALARM SET is_deleted=1"));
        exec(QStringLiteral("UPDATE TODO_PROJECT SET is_deleted=1 WHERE todo_id=%1").arg(graph.task->todo_id));
        Alarm* alarm = nullptr;
        Todo* todo = nullptr;
        // A lookup by id does not filter on the deleted flag, unlike the table loads. The flag
        // shows in the record instead.
        QVERIFY(m_query->getAlarmById(&alarm, graph.alarm->alarm_id));
        QVERIFY(m_query->getTodoById(&todo, graph.task->todo_id));
        std::unique_ptr<Alarm> ownedAlarm(alarm);
        std::unique_ptr<Todo> ownedTodo(todo);
        for (Entity* record : std::initializer_list<Entity*>{alarm, todo}) {
            QVERIFY(record->is_deleted && record->marked_for_removal);
            QVERIFY(!record->is_new && record->synchronized);
        }
        // Its write ends with the delete of its stored row.
        QVERIFY(alarm->save());
        QCOMPARE(m_db->count(QStringLiteral("ALARM")), 0);
    }

    void shouldWarnWhenNoRowHasTheId()
    {
        Graph graph(connector());
        const int missing = 999;
        struct Case
        {
            // The lookups have different output types; wrapping each one in a function lets a
            // single loop check them all.
            std::function<bool()> lookup;
            QString warning;
        };
        Entity* untouched = graph.task.get();
        // Each output starts at a record of the graph, so the comparisons at the end show that no
        // failed lookup changed it.
        Todo* todo = graph.task.get();
        Recurrence* rule = graph.rule.get();
        FieldType* type = graph.colour.get();
        Field* field = graph.callField;
        Binary* binary = graph.binary;
        Alarm* alarm = graph.alarm;
        const QList<Case> cases{
            {[&] { return m_query->getTodoById(&todo, graph.sample->todo_id); }, QStringLiteral("No such todo in the database.")},
            {[&] { return m_query->getTodoById(&todo, missing); }, QStringLiteral("No such todo in the database.")},
            {[&] { return m_query->getSampleById(&todo, graph.task->todo_id); }, QStringLiteral("No such sample in the database.")},
            {[&] { return m_query->getRecurrenceById(&rule, missing); }, QStringLiteral("No such recurrence in the database.")},
            {[&] { return m_query->getFieldTypeById(&type, missing); }, QStringLiteral("No such fieldType in the database.")},
            {[&] { return m_query->getFieldById(&field, missing); }, QStringLiteral("No such field in the database.")},
            {[&] { return m_query->getBinaryById(&binary, missing); }, QStringLiteral("No such binary in the database.")},
            {[&] { return m_query->getAlarmById(&alarm, missing); }, QStringLiteral("No such alarm in the database.")},
        };
        for (const Case& c : cases) {
            LogCapture log;
            QVERIFY(!c.lookup());
            const QStringList lines = log.plainLines();
            // A missing row is a warning of one line, in contrast to the three error lines of a
            // failed statement.
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith(QLatin1String("[WARNING")) && lines[0].endsWith(c.warning), qPrintable(lines[0]));
        }
        QCOMPARE(todo, untouched);
        QCOMPARE(rule, graph.rule.get());
        QCOMPARE(type, graph.colour.get());
        QCOMPARE(field, graph.callField);
        QCOMPARE(binary, graph.binary);
        QCOMPARE(alarm, graph.alarm);
    }

    void shouldAppendChildrenOfParent()
    {
        Graph graph(connector());
        auto* second = new Alarm(connector());
        graph.task->addAlarm(second);
        second->save();
        Owned<Alarm> alarms;
        Owned<Field> fields;
        Owned<Binary> binaries;
        Owned<Recurrence> rules;
        auto* existing = new Alarm(nullptr);
        alarms.append(existing);
        LogCapture log;
        QVERIFY(m_query->selectAlarmByTodoId(&alarms, graph.task->todo_id));
        // Asked twice on purpose: a second call adds new objects for the same rows, and does not
        // look for records already in the list.
        QVERIFY(m_query->selectAlarmByTodoId(&alarms, graph.task->todo_id));
        QVERIFY(m_query->selectFieldByTodoId(&fields, graph.task->todo_id));
        QVERIFY(m_query->selectBinaryByTodoId(&binaries, graph.task->todo_id));
        QVERIFY(m_query->selectRecurrenceBySampleId(&rules, graph.sample->todo_id));
        // A parent without children is a success that adds nothing.
        QVERIFY(m_query->selectAlarmByTodoId(&alarms, graph.instance->todo_id)); // no alarms
        QVERIFY(log.lines().isEmpty());

        // One alarm put in beforehand plus two rows from each of the two calls: 1 + 2 + 2 = 5.
        QCOMPARE(alarms.size(), 5);
        QCOMPARE(alarms[0], existing);
        // Compared as sets, so the order of one task's alarms is left open.
        QSet<int> firstSet{alarms[1]->alarm_id, alarms[2]->alarm_id};
        QCOMPARE(firstSet, (QSet<int>{graph.alarm->alarm_id, second->alarm_id}));
        QCOMPARE((QSet<int>{alarms[3]->alarm_id, alarms[4]->alarm_id}), firstSet);
        QVERIFY(alarms[1] != alarms[3] && alarms[1] != alarms[4]);
        QCOMPARE(fields.size(), 3);
        QCOMPARE(binaries.size(), 1);
        QCOMPARE(binaries[0]->size, 10);
        QVERIFY(binaries[0]->data->isEmpty());
        QCOMPARE(columnsOf(rules), columnsOf(QList<Recurrence*>{graph.rule.get()}));
        for (Alarm* alarm : alarms.mid(1)) {
            QVERIFY(alarm->is_new && !alarm->synchronized && !alarm->todo);
            QCOMPARE(alarm->todo_id, graph.task->todo_id);
        }
    }

    void shouldFindOnlyExactlySimilarTasks()
    {
        Graph graph(connector());
        Todo* task = graph.task.get();
        // Copies a row inside SQLite with the start date, modification date and note replaceable.
        // The id is not among the columns, so each copy gets a new one.
        const QString copy = QStringLiteral(
            "INSERT INTO TODO_PROJECT (start_date,end_date,time_zone,last_mod_date,creation_date,status,is_done,note,"
            "format_string,is_deleted,recurrence_id,is_sample) SELECT %1,end_date,time_zone,%2,creation_date,status,"
            "is_done,%3,format_string,is_deleted,recurrence_id,is_sample FROM TODO_PROJECT WHERE todo_id=%4");
        const QString id = QString::number(task->todo_id);
        // The copies below take the next ids in turn: lastId + 1 differs in the modification date,
        // lastId + 2 in the start by one millisecond, lastId + 3 in the note by one full stop.
        const int lastId = m_db->cell(QStringLiteral("SELECT MAX(todo_id) FROM TODO_PROJECT")).toInt();
        // Only the modification date differs: the same task.
        exec(copy.arg(QStringLiteral("start_date"), QStringLiteral("'2001-01-01 00:00:00.000'"), QStringLiteral("note"), id));
        // One millisecond, one character: other tasks.
        exec(copy.arg(QStringLiteral("'2011-03-04 17:05:09.121'"), QStringLiteral("last_mod_date"), QStringLiteral("note"), id));
        exec(copy.arg(QStringLiteral("start_date"), QStringLiteral("last_mod_date"), QStringLiteral("note || '.'"), id));

        LogCapture log;
        // The task finds its own row as well as the copy, since the search goes by content and
        // does not leave out the record asked about.
        QCOMPARE(m_query->selectSimilarTodoIds(task), (QList<int>{task->todo_id, lastId + 1}));
        QCOMPARE(m_query->selectSimilarTodoIds(graph.instance.get()), QList<int>{graph.instance->todo_id});
        task->note += QLatin1Char('.');
        // The changed note was never saved. The search uses the values in memory, so it now finds
        // the third copy and no longer the task's own row.
        QCOMPARE(m_query->selectSimilarTodoIds(task), QList<int>{lastId + 3});
        task->is_done = false;
        // No stored row has this note together with an undone state. The empty result is no
        // failure here, as the silent log confirms.
        QVERIFY(m_query->selectSimilarTodoIds(task).isEmpty());
        QVERIFY(log.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DatabaseQueryTest)
#include "databasequerytest.moc"
