/*
 * Holds a named type, the live fields that use it and the fields deleted along with it, and writes
 * the type as a row of FIELD_TYPE. Fields enter and leave the live list through
 * Field::setFieldType(), so the loops that delete them run over a copy. Deleting the type deletes
 * its fields and notes them for recreateReferences().
 */
#include "FieldType.h"

#include "Clock.h"
#include "Field.h"
#include "StoredColumns.h"
#include "StoredRow.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Tavix {

namespace {

const QString insertStatement = QStringLiteral(
    "INSERT INTO FIELD_TYPE (field_type_id,last_mod_date,name,is_deleted) VALUES (NULL, :last_mod_date, :name, "
    ":is_deleted);");
const QString deleteStatement = QStringLiteral("DELETE FROM FIELD_TYPE WHERE field_type_id=:field_type_id ;");

} // namespace

FieldType::FieldType(DatabaseConnector* connector)
    : name(QStringLiteral("Default field type name"))
    , fields(new QList<Field*>)
    , removed_fields(new QList<Field*>)
{
    initRecord(connector, Clock::currentDateTimeUtc(), false);
}

FieldType::FieldType(DatabaseConnector* connector, int field_type_id, QDateTime last_mod_date, QString name,
                     bool is_deleted)
    : field_type_id(field_type_id)
    , name(name)
    , fields(new QList<Field*>)
    , removed_fields(new QList<Field*>)
{
    initRecord(connector, last_mod_date, is_deleted);
}

FieldType::~FieldType()
{
    // Released with the store, the type frees just its two lists and leaves the fields alone.
    if (isReleasedWithStore()) {
        delete fields;
        delete removed_fields;
        return;
    }
    setIsDeleted(false);
    const QList<Field*> live = *fields;
    for (Field* field : live)
        delete field;
    setIsDeleted(true);
    // The lists go last, because a field being unlinked still reaches into *fields.
    delete fields;
    delete removed_fields;
}

bool FieldType::linksOnlyReleased() const
{
    // Entries are used without a null test, so neither list may hold a null. Two empty lists give
    // true.
    const auto released = [](const Entity* record) { return record->isReleasedWithStore(); };
    return std::all_of(fields->cbegin(), fields->cend(), released)
        && std::all_of(removed_fields->cbegin(), removed_fields->cend(), released);
}

void FieldType::addField(Field* field)
{
    // The field's setter does the whole move: out of the former type's list, this id taken over,
    // into *fields.
    field->setFieldType(this);
}

void FieldType::removeField(Field* field)
{
    // Deletes the field itself; it is not merely taken off this type.
    field->setIsDeleted(true);
}

bool FieldType::save()
{
    error_text.clear();
    // Unlike a field, a type depends on no owner's id, so nothing is checked before the write.
    return persistNow();
}

const StoredColumns& FieldType::storedColumns() const
{
    // The order here has to match the values in withColumnValues().
    static const StoredColumns columns("FIELD_TYPE", "field_type_id",
        {{"name", StoredColumns::Plain}, {"is_deleted", StoredColumns::Plain}});
    return columns;
}

template<typename Make>
auto FieldType::withColumnValues(Make make) const
{
    return make(name, is_deleted);
}

QVector<QVariant> FieldType::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow FieldType::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int FieldType::rowId() const
{
    return field_type_id;
}

bool FieldType::databaseInsert()
{
    if (!runInsert(insertStatement, field_type_id))
        return false;
    // Fields linked before the type had a row still hold UnsetId. When the type gets 12, they hold
    // 12 at once, without waiting for their own save().
    for (Field* field : qAsConst(*fields))
        field->field_type_id = field_type_id;
    return true;
}

bool FieldType::databaseUpdate()
{
    return runUpdate();
}

bool FieldType::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":field_type_id"), field_type_id);
}

void FieldType::removeReferences()
{
    // Noted before the loop, which takes the fields out of *fields. A field deleted on its own
    // earlier is no longer in that list, so it does not come back with the type.
    removed_fields->append(*fields);
    const QList<Field*> live = *fields;
    for (Field* field : live)
        field->setIsDeleted(true);
    announceDeleted();
}

void FieldType::recreateReferences()
{
    const QList<Field*> back = *removed_fields;
    // Cleared first, so that a later deletion of the type notes its fields in an empty list.
    removed_fields->clear();
    for (Field* field : back)
        field->setIsDeleted(false);
    announceUndeleted();
}

} // namespace Tavix
