/*
 * Links a value record to its task and its field type, and writes it as a row of FIELD. The
 * setters keep both ends in step: the pointer and id here, and the owner's fields list.
 * removeReferences() parks the two owners before it unlinks them, and recreateReferences() links
 * them again. save() first takes over ids that the owners got after linking, then leaves the write
 * to persistNow().
 */
#include "Field.h"

#include "Clock.h"
#include "FieldType.h"
#include "StoredColumns.h"
#include "StoredRow.h"
#include "Todo.h"

#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

namespace {

const QString insertStatement = QStringLiteral(
    "INSERT INTO FIELD (field_id,todo_id,field_type_id,last_mod_date, value,db_id,contact_id,is_deleted) VALUES "
    "(NULL, :todo_id, :field_type_id, :last_mod_date, :value, :db_id, :contact_id, :is_deleted);");
const QString deleteStatement = QStringLiteral("DELETE FROM FIELD WHERE field_id=:field_id ;");

} // namespace

Field::Field(DatabaseConnector* connector)
    : value(QStringLiteral("Default value"))
{
    initRecord(connector, Clock::currentDateTimeUtc(), false);
}

Field::Field(DatabaseConnector* connector, int field_id, int todo_id, int field_type_id, QDateTime last_mod_date,
             QString value, QString db_id, QString contact_id, bool is_deleted)
    : field_id(field_id)
    , todo_id(todo_id)
    , field_type_id(field_type_id)
    , db_id(db_id)
    , contact_id(contact_id)
    , value(value)
{
    initRecord(connector, last_mod_date, is_deleted);
}

Field::~Field()
{
    // Done here and not left to Entity: once this destructor has ended, virtual calls no longer
    // reach Field's overrides.
    if (!isReleasedWithStore())
        setIsDeleted(true);
}

bool Field::linksOnlyReleased() const
{
    // A null link holds nothing back, and the parked owners of a deleted record count as much as
    // the live ones.
    const auto released = [](const Entity* record) { return !record || record->isReleasedWithStore(); };
    return released(todo) && released(removed_todo) && released(field_type) && released(removed_field_type);
}

void Field::clearUndeleteLinks(std::vector<const void*>& members)
{
    removed_todo.clearInto(members);
    removed_field_type.clearInto(members);
}

void Field::setFieldType(FieldType* type)
{
    // Leaving the old list comes before joining the new one, so setting the same type again moves
    // the record to the end of the list instead of entering it twice. A null type unlinks but
    // keeps field_type_id, which save() needs for a deleted record. setTodo() works the same way.
    if (field_type)
        field_type->fields->removeOne(this);
    field_type = type;
    if (type) {
        field_type_id = type->field_type_id;
        type->fields->append(this);
    }
    modified();
}

void Field::setTodo(Todo* task)
{
    if (todo)
        todo->fields->removeOne(this);
    todo = task;
    if (task) {
        todo_id = task->todo_id;
        task->fields->append(this);
    }
    modified();
}

void Field::modified()
{
    Entity::modified();
    if (todo)
        todo->modified();
}

void Field::removeReferences()
{
    if (todo) {
        removed_todo = todo;
        setTodo(nullptr);
    }
    if (field_type) {
        removed_field_type = field_type;
        setFieldType(nullptr);
    }
    announceDeleted();
}

void Field::recreateReferences()
{
    if (removed_todo) {
        Todo* task = removed_todo;
        // Emptied before relinking, so a second call finds nothing left to link.
        removed_todo = nullptr;
        setTodo(task);
    }
    if (removed_field_type) {
        FieldType* type = removed_field_type;
        removed_field_type = nullptr;
        setFieldType(type);
    }
    announceUndeleted();
}

bool Field::save()
{
    error_text.clear();
    // A field deleted before it ever had a row has nothing to write.
    if (is_new && marked_for_removal)
        return persistNow();
    // An owner linked before it had a row gave UnsetId. If the task has since been saved as 7,
    // this save() takes over 7.
    if (field_type_id == UnsetId && field_type && field_type->field_type_id != UnsetId)
        field_type_id = field_type->field_type_id;
    if (todo_id == UnsetId && todo && todo->todo_id != UnsetId)
        todo_id = todo->todo_id;
    // A live record needs both owners in memory; a deleted one needs only both ids, because
    // removeReferences() has cleared the pointers.
    if (field_type_id != UnsetId && todo_id != UnsetId && ((field_type && todo) || is_deleted))
        return persistNow();
    if (!field_type || field_type_id == UnsetId)
        setInvalidIdError("field_type_id", field_type_id);
    else
        setInvalidIdError("todo_id", todo_id);
    return false;
}

const StoredColumns& Field::storedColumns() const
{
    // These columns pair up by position with the values in withColumnValues(): an entry added,
    // dropped or moved in one needs the same in the other.
    static const StoredColumns columns("FIELD", "field_id",
        {{"todo_id", StoredColumns::Plain}, {"field_type_id", StoredColumns::Plain}, {"value", StoredColumns::Plain},
         {"db_id", StoredColumns::Plain}, {"contact_id", StoredColumns::Plain}, {"is_deleted", StoredColumns::Plain}});
    return columns;
}

// One list of values serves both forms, so they cannot drift apart. It has to stand above its
// callers, as its return type is deduced from the body.
template<typename Make>
auto Field::withColumnValues(Make make) const
{
    return make(todo_id, field_type_id, value, db_id.text(), contact_id.text(), is_deleted);
}

QVector<QVariant> Field::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow Field::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int Field::rowId() const
{
    return field_id;
}

bool Field::databaseInsert()
{
    return runInsert(insertStatement, field_id);
}

bool Field::databaseUpdate()
{
    return runUpdate();
}

bool Field::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":field_id"), field_id);
}

} // namespace Tavix
