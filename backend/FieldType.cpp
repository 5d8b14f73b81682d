#include "FieldType.h"

#include "Clock.h"
#include "Field.h"

#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

namespace {

const QString insertStatement = QStringLiteral(
    "INSERT INTO FIELD_TYPE (field_type_id,last_mod_date,name,is_deleted) VALUES (NULL, :last_mod_date, :name, "
    ":is_deleted);");
const QString updateStatement = QStringLiteral(
    "UPDATE FIELD_TYPE SET last_mod_date=:last_mod_date, name=:name, is_deleted=:is_deleted WHERE "
    "field_type_id=:field_type_id;");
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
    setIsDeleted(false);
    const QList<Field*> live = *fields;
    for (Field* field : live)
        delete field;
    setIsDeleted(true);
    delete fields;
    delete removed_fields;
}

void FieldType::addField(Field* field)
{
    field->setFieldType(this);
}

void FieldType::removeField(Field* field)
{
    field->setIsDeleted(true);
}

bool FieldType::save()
{
    error_text.clear();
    return persistNow();
}

void FieldType::bindColumns(QSqlQuery& query) const
{
    query.bindValue(QStringLiteral(":last_mod_date"), dateValue(last_mod_date));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":is_deleted"), is_deleted);
}

bool FieldType::databaseInsert()
{
    if (!runInsert(insertStatement, [this](QSqlQuery& query) { bindColumns(query); }, field_type_id))
        return false;
    for (Field* field : qAsConst(*fields))
        field->field_type_id = field_type_id;
    return true;
}

bool FieldType::databaseUpdate()
{
    return runUpdate(updateStatement, [this](QSqlQuery& query) {
        query.bindValue(QStringLiteral(":field_type_id"), field_type_id);
        bindColumns(query);
    });
}

bool FieldType::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":field_type_id"), field_type_id);
}

void FieldType::removeReferences()
{
    removed_fields->append(*fields);
    const QList<Field*> live = *fields;
    for (Field* field : live)
        field->setIsDeleted(true);
    emit setDeleted(this);
}

void FieldType::recreateReferences()
{
    const QList<Field*> back = *removed_fields;
    removed_fields->clear();
    for (Field* field : back)
        field->setIsDeleted(false);
    emit setUndeleted(this);
}

} // namespace Tavix
