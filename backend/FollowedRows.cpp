/*
 * Compares loaded records with the rows under their ids to tell whether both are the same record.
 * isOwnRow() picks the test by the record's class; a task's children go through ownChild(), which
 * checks the task id in the row and then the task itself by isOwnTask(). Answers are kept in known
 * by the record's address, so later calls repeat the first answer whatever happens to the row, and
 * the records must outlive the use of this object.
 */
#include "FollowedRows.h"

#include "Alarm.h"
#include "Binary.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QVariant>

namespace Tavix {

FollowedRows::FollowedRows(const QSqlDatabase& database)
    : database(database)
{
}

QVariant FollowedRows::read(const char* column, const char* table, const char* idColumn, int id)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Table and column names cannot be bound as values, so they are put into the text; the calls
    // below pass literals.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(QLatin1String(column), QLatin1String(table), QLatin1String(idColumn)));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QVariant();
    // A NULL reads as a valid, null value: the row is there.
    const QVariant value = query.value(0);
    return value.isNull() ? QVariant(QString()) : value;
}

bool FollowedRows::isOwnTask(const Todo* task)
{
    if (!task || task->is_new || task->todo_id == UnsetId)
        return false;
    const auto found = known.constFind(task);
    if (found != known.cend())
        return *found;
    const QVariant created = read("creation_date", "TODO_PROJECT", "todo_id", task->todo_id);
    // A failed query counts like a missing row, and that answer is kept too.
    bool own = false;
    if (created.isValid()) {
        const QDateTime stored = DateText::parse(created.toString());
        // Two unreadable dates count as equal, a single one does not. Valid dates are compared as
        // moments, so 10:00 UTC matches 12:00 at UTC+2.
        own = stored.isValid() == task->creation_date.isValid()
            && (!stored.isValid() || stored.toMSecsSinceEpoch() == task->creation_date.toMSecsSinceEpoch());
    }
    known.insert(task, own);
    return own;
}

bool FollowedRows::ownChild(const char* table, const char* idColumn, int id, int todoId, const Todo* task)
{
    const QVariant parent = read("todo_id", table, idColumn, id);
    return parent.isValid() && !parent.toString().isEmpty() && parent.toInt() == todoId && isOwnTask(task);
}

bool FollowedRows::isOwnRow(const Entity* entity)
{
    if (!entity || entity->is_new)
        return false;
    if (const auto* task = qobject_cast<const Todo*>(entity))
        return isOwnTask(task);
    const auto found = known.constFind(entity);
    if (found != known.cend())
        return *found;
    bool own = false;
    if (const auto* alarm = qobject_cast<const Alarm*>(entity)) {
        own = ownChild("ALARM", "alarm_id", alarm->alarm_id, alarm->todo_id,
                       alarm->todo ? alarm->todo : alarm->removed_todo.get());
    } else if (const auto* field = qobject_cast<const Field*>(entity)) {
        own = ownChild("FIELD", "field_id", field->field_id, field->todo_id,
                       field->todo ? field->todo : field->removed_todo.get());
    } else if (const auto* binary = qobject_cast<const Binary*>(entity)) {
        own = ownChild("BINARY", "binary_id", binary->binary_id, binary->todo_id,
                       binary->todo ? binary->todo : binary->removed_todo.get());
    } else if (const auto* rule = qobject_cast<const Recurrence*>(entity)) {
        const QVariant sample = read("sample_id", "RECURRENCE", "recurrence_id", rule->recurrence_id);
        const Todo* ruleSample = rule->sample ? rule->sample : rule->removed_sample;
        // With no sample record in memory, a matching sample_id is enough for a rule.
        own = sample.isValid() && !sample.toString().isEmpty() && sample.toInt() == rule->sample_id
            && (!ruleSample || isOwnTask(ruleSample));
    } else if (const auto* type = qobject_cast<const FieldType*>(entity)) {
        const QVariant name = read("name", "FIELD_TYPE", "field_type_id", type->field_type_id);
        // A NULL name reads as an empty text and so matches a type whose name is empty.
        own = name.isValid() && name.toString() == type->name;
    }
    // A record of a class not tested above is kept as not its own.
    known.insert(entity, own);
    return own;
}

} // namespace Tavix
