/*
 * Exercises tasks together with their fields, field types, alarms and binaries, both as linked
 * objects in memory and as rows in a database. A test that passes connector() works against a
 * database built just for that run, while one that passes nullptr checks links, deletion or time
 * conversion without one. Fields hang between a task and a type and appear in the lists of both,
 * so much of the checking is that both lists agree after a delete, an undelete or a destructor.
 * Ownership matters throughout: a linked field dies with its type or its task, and a detached one
 * has to be deleted by the test.
 */
#include "Alarm.h"
#include "Binary.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "LogCapture.h"
#include "RecordFixture.h"
#include "Todo.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavix;

// Runs with the device at +05:30 (Asia/Kolkata), a zone none of the tasks use.
class TodoTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordDatabase> m_db;
    // Points into m_db, so it is valid only between init() and cleanup().
    DatabaseConnector* connector() { return &m_db->connector; }

    // A saved type with the given id, as the set-up script provides.
    static FieldType* fixedType(int id, const QString& name)
    {
        // The id is set by hand and the type is not saved, so a field that uses it already has a
        // valid field_type_id.
        auto* type = new FieldType(nullptr);
        type->field_type_id = id;
        type->name = name;
        return type;
    }

    // The two setters enter the field in the lists of the type and of the task. Callers therefore
    // delete the type and not the field, unless the field was detached first.
    static Field* fieldOf(Todo* todo, FieldType* type, const QString& value)
    {
        auto* field = new Field(nullptr);
        field->setFieldType(type);
        field->setTodo(todo);
        field->value = value;
        return field;
    }

private slots:
    // QtTest calls this before each test function and each data row, and cleanup() after it. Tasks
    // on a test's stack are gone before the database is reset.
    void init() { m_db = std::make_unique<RecordDatabase>(); }
    void cleanup() { m_db.reset(); }

    void shouldStartWithDefaults()
    {
        Todo todo(connector());
        // INT_MIN marks a task without a row; after a first save the id is above 0.
        QCOMPARE(todo.todo_id, INT_MIN);
        QCOMPARE(todo.note, QStringLiteral("Something to do"));
        QCOMPARE(todo.status, 0);
        QCOMPARE(todo.recurrence_id, -1);
        QVERIFY(todo.format_string.isEmpty());
        QVERIFY(!todo.is_done && !todo.is_sample && !todo.is_deleted);
        QCOMPARE(todo.time_zone, QStringLiteral("+05:30"));
        // The stand-by date for a task without dates is midnight on 1 January 1990 in the task's
        // zone. At +05:30 that is 18:30 UTC on 31 December 1989, as the Utc check below expects.
        const QDateTime noDate(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
        QCOMPARE(todo.startDate(Stored), noDate);
        QCOMPARE(todo.endDate(Stored), noDate);
        QCOMPARE(todo.startDate(Utc), QDateTime(QDate(1989, 12, 31), QTime(18, 30), Qt::UTC));
        QVERIFY(todo.alarms->isEmpty() && todo.binaries->isEmpty() && todo.fields->isEmpty());
        // The capture starts before the call so that the message can be counted. Asking for Stored
        // logs once and falls back to local time; asking for Local adds no message.
        LogCapture log;
        QCOMPARE(todo.creationDate(Stored), todo.creationDate(Local));
        QCOMPARE(log.count(QStringLiteral("Stored should not be in use with creation_date, local time returned")), 1);
    }

    void shouldInsertOnceThenUpdateSameRow()
    {
        Todo todo(connector());
        todo.time_zone = QStringLiteral("+02:00");
        // The value is taken as wall time in the task's zone, not the device's: 19:05:09.120 less
        // 2 hours is stored as 17:05:09.120. With the device's +05:30 it would be 13:35:09.120.
        todo.setStartDate(QDateTime(QDate(2011, 3, 4), QTime(19, 5, 9, 120), Qt::LocalTime));
        todo.is_done = true;
        FieldType* action = fixedType(0, QStringLiteral("<action>"));
        Field* field = fieldOf(&todo, action, QStringLiteral("Call"));
        auto* alarm = new Alarm(nullptr);
        todo.addAlarm(alarm);
        auto* binary = new Binary(nullptr);
        todo.addBinary(binary);

        QVERIFY(todo.save());
        QVERIFY(todo.todo_id > 0);
        QCOMPARE(m_db->count(QStringLiteral("TODO_PROJECT")), 1);
        const QString row = QStringLiteral("todo_id=%1").arg(todo.todo_id);
        QCOMPARE(m_db->cell(QStringLiteral("SELECT start_date FROM TODO_PROJECT WHERE ") + row).toString(),
                 QStringLiteral("2011-03-04 17:05:09.120"));
        QCOMPARE(m_db->cell(QStringLiteral("SELECT last_mod_date FROM TODO_PROJECT WHERE ") + row).toString(),
                 DateText::format(todo.last_mod_date));
        // SQLite's typeof shows the storage class, so this fails if the flags are written as text
        // such as "true" instead of the integers 1 and 0.
        QCOMPARE(m_db->cell(QStringLiteral("SELECT typeof(is_done) || is_done || typeof(is_sample) || is_sample FROM TODO_PROJECT")).toString(),
                 QStringLiteral("integer1integer0"));
        // The children were linked before the task had an id, so save() has to hand the new id on
        // to them.
        QCOMPARE(field->todo_id, todo.todo_id);
        QCOMPARE(alarm->todo_id, todo.todo_id);
        QCOMPARE(binary->todo_id, todo.todo_id);

        const int id = todo.todo_id;
        todo.note = QStringLiteral("Call back");
        // The note is assigned directly, so modified() is called to mark the task as changed
        // before the second save. The same id and a count of 1 then prove an update and not a
        // second insert.
        todo.modified();
        QVERIFY(todo.save());
        QCOMPARE(todo.todo_id, id);
        QCOMPARE(m_db->count(QStringLiteral("TODO_PROJECT")), 1);
        QCOMPARE(m_db->cell(QStringLiteral("SELECT note FROM TODO_PROJECT")).toString(), QStringLiteral("Call back"));
        // Destroys the linked field too, which takes itself out of the task's list before the task
        // goes out of scope.
        delete action;
    }

    void shouldRefuseSaveWithoutParentRows()
    {
        LogCapture log;
        Todo todo(connector());
        FieldType type(connector());
        // Declared last, so it is destroyed first and leaves both lists before the type and the
        // task go. In another order their destructors would delete an object that lives on the
        // stack.
        Field field(connector());
        field.setFieldType(&type);
        field.setTodo(&todo);
        QVERIFY(!field.save());
        QCOMPARE(field.error_text, QStringLiteral("Invalid field_type_id (-2147483648), save can't be performed yet!"));

        QVERIFY(type.save());
        QVERIFY(!field.save());
        QCOMPARE(field.error_text, QStringLiteral("Invalid todo_id (-2147483648), save can't be performed yet!"));
        QCOMPARE(m_db->count(QStringLiteral("FIELD")), 0);
        // A refused save leaves the flags as they were, so the later attempt still inserts the
        // row.
        QVERIFY(field.is_new && !field.synchronized);

        todo.save(); // writes its id into the field
        QVERIFY(field.save());
        QVERIFY(field.error_text.isEmpty());
        QCOMPARE(m_db->count(QStringLiteral("FIELD"), QStringLiteral("todo_id=%1 AND field_type_id=%2").arg(todo.todo_id).arg(type.field_type_id)), 1);

        Todo instance(connector());
        // The default of -1 is accepted by save(), as the task above shows; -2 is refused.
        instance.recurrence_id = -2;
        QVERIFY(!instance.save());
        QCOMPARE(instance.error_text, QStringLiteral("Invalid recurrence_id (-2), save can't be performed yet!"));
        QVERIFY(instance.is_new && !instance.synchronized);
        QCOMPARE(m_db->count(QStringLiteral("TODO_PROJECT")), 1);
        // The refusals come from the checks on the ids, not from a statement that the database
        // turned down.
        QVERIFY(!log.contains(QStringLiteral("Database modification failed.")));
    }

    // Each row gives the UTC time for 12:00 on the task's clock, which is 12:00 minus the offset:
    // +02:00 gives 10:00, and -05:30 gives 17:30.
    void shouldConvertWallTimesByTaskZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("stored");
        const QDate day(2011, 3, 1);
        QTest::newRow("+02:00") << QStringLiteral("+02:00") << QDateTime(day, QTime(10, 0), Qt::UTC);
        QTest::newRow("-05:30") << QStringLiteral("-05:30") << QDateTime(day, QTime(17, 30), Qt::UTC);
        QTest::newRow("+00:00") << QStringLiteral("+00:00") << QDateTime(day, QTime(12, 0), Qt::UTC);
        QTest::newRow("empty") << QString() << QDateTime(day, QTime(12, 0), Qt::UTC);
        // The sign has to apply to the minutes even though the hours are zero: 12:00 plus 30
        // minutes is 12:30. Taking the sign from the parsed hour would lose it, as -00 is just 0.
        QTest::newRow("-00:30") << QStringLiteral("-00:30") << QDateTime(day, QTime(12, 30), Qt::UTC);
        // Hours that don't parse count as zero while the minutes still apply, so 12:00 less 15
        // minutes is 11:45.
        QTest::newRow("garbage") << QStringLiteral("+ab:15") << QDateTime(day, QTime(11, 45), Qt::UTC);
    }

    void shouldConvertWallTimesByTaskZone()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, stored);
        Todo todo(nullptr);
        todo.time_zone = zone;
        const QDateTime wall(QDate(2011, 3, 1), QTime(12, 0), Qt::LocalTime);
        QCOMPARE(todo.toStoredTime(wall), stored);
        // Two QDateTime values are equal when they mean the same instant, whatever their time
        // spec, so the spec needs a check of its own.
        QCOMPARE(todo.toStoredTime(wall).timeSpec(), Qt::UTC);
        // Round trips both ways.
        const QDateTime shown = todo.toDisplayTime(stored);
        QCOMPARE(shown.timeSpec(), Qt::LocalTime);
        // The result carries the local spec but holds the task's wall time, so date and time are
        // compared as plain parts.
        QCOMPARE(shown.date(), wall.date());
        QCOMPARE(shown.time(), wall.time());
        QCOMPARE(todo.toStoredTime(shown), stored);
        // A UTC value passes unchanged.
        QCOMPARE(todo.toStoredTime(stored), stored);
        // Setters and getters agree.
        todo.setStartDate(wall);
        QCOMPARE(todo.startDate(Utc), stored);
        // Stored gives back the wall time of the task's zone, Local the device's. For +02:00,
        // 10:00 UTC reads as 12:00 with Stored and 15:30 with Local.
        QCOMPARE(todo.startDate(Stored), wall);
        QCOMPARE(todo.startDate(Local), stored.toLocalTime());
        // Writing back what the getter returned must not shift the date by the offset again.
        todo.setStartDate(todo.startDate(Stored));
        QCOMPARE(todo.start_date, stored);
    }

    void shouldRestoreFieldsInOrderOnUndelete()
    {
        Todo todo(connector());
        FieldType* contact = fixedType(1, QStringLiteral("<contact>"));
        Field* a = fieldOf(&todo, contact, QStringLiteral("A"));
        Field* b = fieldOf(&todo, contact, QStringLiteral("B"));
        Field* c = fieldOf(&todo, contact, QStringLiteral("C"));
        todo.removeField(b); // deleted on its own before the task
        QSignalSpy deleted(&todo, &Entity::setDeleted);
        QSignalSpy undeleted(&todo, &Entity::setUndeleted);

        todo.setIsDeleted(true);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(todo.fields->isEmpty());
        // Only the fields removed along with the task are remembered, in their old order. b was
        // detached earlier, so it is not listed and stays deleted after the undelete.
        QCOMPARE(*todo.removed_fields, (QList<Field*>{a, c}));
        QVERIFY(a->is_deleted && c->is_deleted && a->marked_for_removal);
        QVERIFY(contact->fields->isEmpty());

        todo.setIsDeleted(false);
        QCOMPARE(undeleted.count(), 1);
        QCOMPARE(*todo.fields, (QList<Field*>{a, c}));
        QVERIFY(todo.removed_fields->isEmpty());
        QCOMPARE(*contact->fields, (QList<Field*>{a, c}));
        QVERIFY(!a->is_deleted && !c->is_deleted);
        QVERIFY(b->is_deleted && !b->todo);
        // b belongs to no task or type any more, so nothing else would free it.
        delete b;
        delete contact; // destroys a and c
        QVERIFY(todo.fields->isEmpty());
    }

    void shouldRestoreFieldsOfUndeletedType()
    {
        Todo first(nullptr);
        Todo second(nullptr);
        // Declared after the tasks, so it is destroyed first and takes a and b out of their lists
        // while both tasks still exist.
        FieldType type(nullptr);
        Field* a = fieldOf(&first, &type, QStringLiteral("A"));
        Field* b = fieldOf(&second, &type, QStringLiteral("B"));
        Field* gone = fieldOf(&first, &type, QStringLiteral("gone"));
        // Deleted on its own before the type, so undeleting the type must not bring it back.
        gone->setIsDeleted(true);

        type.setIsDeleted(true);
        QVERIFY(type.fields->isEmpty());
        QCOMPARE(*type.removed_fields, (QList<Field*>{a, b}));
        QVERIFY(first.fields->isEmpty() && second.fields->isEmpty());

        type.setIsDeleted(false);
        QCOMPARE(*type.fields, (QList<Field*>{a, b}));
        QVERIFY(type.removed_fields->isEmpty());
        // Each field returns to the task it came from, though the type kept them all in one list.
        QCOMPARE(*first.fields, QList<Field*>{a});
        QCOMPARE(*second.fields, QList<Field*>{b});
        QVERIFY(gone->is_deleted);
        delete gone;
    }

    void shouldDestroyLiveFieldsWithTheirType()
    {
        Todo todo(nullptr);
        auto* type = new FieldType(nullptr);
        FieldType* other = fixedType(3, QStringLiteral("<place>"));
        // The fields of the dying type stand on both sides of the kept one, which shows that
        // removing them neither skips a neighbour nor takes a wrong one.
        fieldOf(&todo, type, QStringLiteral("A"));
        Field* kept = fieldOf(&todo, other, QStringLiteral("kept"));
        fieldOf(&todo, type, QStringLiteral("B"));
        QSignalSpy typeDeleted(type, &Entity::setDeleted);
        delete type;
        QCOMPARE(typeDeleted.count(), 1);
        QCOMPARE(*todo.fields, QList<Field*>{kept});
        delete other;
        QVERIFY(todo.fields->isEmpty());
    }

    void shouldDestroyChildrenWithTask()
    {
        auto* todo = new Todo(nullptr);
        auto* alarm = new Alarm(nullptr);
        todo->addAlarm(alarm);
        todo->addBinary(new Binary(nullptr));
        FieldType type(nullptr);
        fieldOf(todo, &type, QStringLiteral("A"));
        todo->setIsDeleted(true); // children come back and are destroyed all the same
        // The alarm pointer dangles after the delete, so the spy is what tells that it was
        // destroyed.
        QSignalSpy alarmGone(alarm, &QObject::destroyed);
        delete todo;
        QCOMPARE(alarmGone.count(), 1);
        // The type outlives the task, so a field left in its list would be a dangling pointer.
        QVERIFY(type.fields->isEmpty());
    }

    void shouldLookUpFieldsByType()
    {
        Todo todo(nullptr);
        FieldType* action = fixedType(0, QStringLiteral("<action>"));
        FieldType* contact = fixedType(1, QStringLiteral("<contact>"));
        Field* a = fieldOf(&todo, contact, QStringLiteral("A"));
        Field* act = fieldOf(&todo, action, QStringLiteral("Call"));
        Field* b = fieldOf(&todo, contact, QStringLiteral("B"));
        auto* untyped = new Field(nullptr);
        // Has the id of a type but no type object: the lookup by id finds it, the lookups by
        // pointer do not, not even with nullptr.
        untyped->field_type_id = 1;
        todo.addField(untyped);

        QCOMPARE(todo.fieldByTypeId(1), (QList<Field*>{a, b, untyped}));
        QCOMPARE(todo.fieldByType(contact), (QList<Field*>{a, b}));
        QCOMPARE(todo.fieldByTypeName(QStringLiteral("<action>")), QList<Field*>{act});
        QVERIFY(todo.fieldByTypeName(QStringLiteral("<Action>")).isEmpty());
        QVERIFY(todo.fieldByType(nullptr).isEmpty());
        QVERIFY(todo.fieldByTypeId(7).isEmpty());
        todo.removeField(b);
        QCOMPARE(todo.fieldByTypeId(1), (QList<Field*>{a, untyped}));
        delete b;
        delete action;
        delete contact;
    }
};

QTEST_GUILESS_MAIN(TodoTest)
#include "todotest.moc"
