#include "Binary.h"

#include "Clock.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

namespace {

const QString insertStatement = QStringLiteral(
    "INSERT INTO BINARY (binary_id,todo_id,last_mod_date,note,type,size,data,is_deleted) VALUES (NULL, :todo_id, "
    ":last_mod_date, :note, :type, :size, :data, :is_deleted);");
const QString updateWithDataStatement = QStringLiteral(
    "UPDATE BINARY SET todo_id=:todo_id, last_mod_date=:last_mod_date, note=:note, type=:type, size=:size, data=:data, "
    "is_deleted=:is_deleted WHERE binary_id=:binary_id;");
const QString updateStatement = QStringLiteral(
    "UPDATE BINARY SET todo_id=:todo_id, last_mod_date=:last_mod_date, note=:note, type=:type, size=:size, "
    "is_deleted=:is_deleted WHERE binary_id=:binary_id;");
const QString deleteStatement = QStringLiteral("DELETE FROM BINARY WHERE binary_id=:binary_id ;");
const QString selectDataStatement = QStringLiteral("SELECT data FROM BINARY WHERE binary_id=:binary_id ;");

const char* const notSavedForFree = "Can't free binary, data not saved in the database yet.";

} // namespace

Binary::Binary(DatabaseConnector* connector)
    : note(QStringLiteral("Binary data"))
    , data(new QByteArray)
{
    initRecord(connector, Clock::currentDateTimeUtc(), false);
}

Binary::Binary(DatabaseConnector* connector, int binary_id, int todo_id, QDateTime last_mod_date, QString note,
               BinaryType type, int size, QByteArray* data, bool is_deleted)
    : binary_id(binary_id)
    , todo_id(todo_id)
    , note(note)
    , type(type)
    , size(size)
    , data(data ? data : new QByteArray)
{
    initRecord(connector, last_mod_date, is_deleted);
}

Binary::~Binary()
{
    setIsDeleted(true);
    delete data;
}

void Binary::setTodo(Todo* task)
{
    if (todo)
        todo->binaries->removeOne(this);
    todo = task;
    if (task) {
        todo_id = task->todo_id;
        task->binaries->append(this);
    }
    modified();
}

void Binary::modified()
{
    Entity::modified();
    if (todo)
        todo->modified();
}

void Binary::removeReferences()
{
    if (todo) {
        removed_todo = todo;
        setTodo(nullptr);
    }
    emit setDeleted(this);
}

void Binary::recreateReferences()
{
    if (removed_todo) {
        Todo* task = removed_todo;
        removed_todo = nullptr;
        setTodo(task);
    }
    emit setUndeleted(this);
}

bool Binary::save()
{
    error_text.clear();
    if (!checkParentId(todo_id, todo, todo ? todo->todo_id : UnsetId, "todo_id"))
        return false;
    return persistNow();
}

bool Binary::databaseInsert()
{
    return runInsert(insertStatement, [this](QSqlQuery& query) {
        query.bindValue(QStringLiteral(":todo_id"), todo_id);
        query.bindValue(QStringLiteral(":last_mod_date"), dateValue(last_mod_date));
        query.bindValue(QStringLiteral(":note"), note);
        query.bindValue(QStringLiteral(":type"), int(type));
        query.bindValue(QStringLiteral(":size"), size);
        query.bindValue(QStringLiteral(":data"), data ? *data : QByteArray());
        query.bindValue(QStringLiteral(":is_deleted"), is_deleted);
    }, binary_id);
}

bool Binary::databaseUpdate()
{
    // The blob is rewritten only when the bytes are held: a caption change or a move to
    // another task must not wipe bytes that were never loaded.
    const bool withData = data && !data->isEmpty();
    return runUpdate(withData ? updateWithDataStatement : updateStatement, [this, withData](QSqlQuery& query) {
        query.bindValue(QStringLiteral(":binary_id"), binary_id);
        query.bindValue(QStringLiteral(":todo_id"), todo_id);
        query.bindValue(QStringLiteral(":last_mod_date"), dateValue(last_mod_date));
        query.bindValue(QStringLiteral(":note"), note);
        query.bindValue(QStringLiteral(":type"), int(type));
        query.bindValue(QStringLiteral(":size"), size);
        if (withData)
            query.bindValue(QStringLiteral(":data"), *data);
        query.bindValue(QStringLiteral(":is_deleted"), is_deleted);
    });
}

bool Binary::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":binary_id"), binary_id);
}

void Binary::loadBinaryData()
{
    QSqlQuery* query = sqlQuery();
    if (binary_id == UnsetId) {
        tError() << "Can't load binary, data not saved in the database yet.";
    } else if (!query) {
        tError() << "QSqlQuery not initialized!";
    } else {
        query->prepare(selectDataStatement);
        query->bindValue(QStringLiteral(":binary_id"), binary_id);
        query->exec();
        const QSqlError error = query->lastError();
        if (error.type() != QSqlError::NoError) {
            tError() << "Error occured while loading binary data from the database:";
            tError() << error.text();
            tError() << query->executedQuery();
        } else {
            QByteArray* loaded = new QByteArray(query->next() ? query->value(0).toByteArray() : QByteArray());
            delete data;
            data = loaded;
        }
        query->finish();
    }
    emit loadBinaryDataFinished();
}

void Binary::freeBinaryData()
{
    if (binary_id == UnsetId) {
        tError() << notSavedForFree;
        return;
    }
    // Bytes given since the last successful write exist nowhere else.
    const bool unwritten = data && !data->isEmpty() && (!synchronized || !error_text.isEmpty());
    if (unwritten) {
        tError() << notSavedForFree;
        return;
    }
    delete data;
    data = nullptr;
}

} // namespace Tavix
