/*
 * Keeps one attachment of a task in step with its row, with the bytes in a buffer that can be
 * fetched and dropped apart from the other columns. save() turns away oversized data and a parent
 * id that fails its check before it hands over to persistNow(). The column list and the value list
 * are matched by position, so they must change together. Deletion moves the task link into
 * removed_todo, and undeletion moves it back.
 */
#include "Binary.h"

#include "Clock.h"
#include "StoredColumns.h"
#include "StoredRow.h"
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
    if (!isReleasedWithStore())
        setIsDeleted(true);
    delete data;
}

bool Binary::linksOnlyReleased() const
{
    return (!todo || todo->isReleasedWithStore()) && (!removed_todo || removed_todo->isReleasedWithStore());
}

void Binary::clearUndeleteLinks(std::vector<const void*>& members)
{
    removed_todo.clearInto(members);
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
    // Comes after the relinking, so the stamp is passed on to the new task and not to the former
    // one.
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
    announceDeleted();
}

void Binary::recreateReferences()
{
    if (removed_todo) {
        // Copied out first, because removed_todo is emptied before the record is linked again.
        Todo* task = removed_todo;
        removed_todo = nullptr;
        setTodo(task);
    }
    announceUndeleted();
}

bool Binary::save()
{
    // Cleared for this attempt. A refusal below sets it again, and freeBinaryData() then keeps the
    // bytes, since they are not in the store.
    error_text.clear();
    // The limit is 1,000,000,000 - 1,048,576 = 998,951,424 bytes: a buffer of exactly that size
    // passes, one byte more is refused before a statement runs.
    if (data && data->size() > MaximumDataBytes) {
        error_text = QStringLiteral("the attachment holds %1 bytes, more than the store takes").arg(data->size());
        tError() << "Attachment" << binary_id << "cannot be written:" << error_text.text();
        write_failure = Unwritable;
        return false;
    }
    if (!checkParentId(todo_id, todo, todo ? todo->todo_id : UnsetId, "todo_id"))
        return false;
    return persistNow();
}

const StoredColumns& Binary::storedColumns() const
{
    // The bytes are rewritten only when held and changed: a caption change or a move to
    // another task must not wipe bytes that were never loaded.
    static const StoredColumns columns("BINARY", "binary_id",
        {{"todo_id", StoredColumns::Plain}, {"note", StoredColumns::Plain}, {"type", StoredColumns::Plain},
         {"size", StoredColumns::Plain}, {"data", StoredColumns::Blob}, {"is_deleted", StoredColumns::Plain}});
    return columns;
}

template<typename Make>
auto Binary::withColumnValues(Make make) const
{
    return make(todo_id, note, int(type), size, data ? *data : QByteArray(), is_deleted);
}

QVector<QVariant> Binary::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow Binary::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int Binary::rowId() const
{
    return binary_id;
}

bool Binary::databaseInsert()
{
    return runInsert(insertStatement, binary_id);
}

bool Binary::databaseUpdate()
{
    return runUpdate();
}

bool Binary::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":binary_id"), binary_id);
}

// Runs on the connector's shared query, so it ends any read still open there. A failed read leaves
// data as it was; a successful one replaces whatever the buffer held.
void Binary::loadBinaryData()
{
    QSqlQuery* query = sqlQuery();
    if (binary_id == UnsetId) {
        tError() << "Can't load binary, data not saved in the database yet.";
    } else if (!query) {
        tError() << "QSqlQuery not initialized!";
    } else {
        // A statement that does not prepare leaves the driver's reason as the error.
        if (query->prepare(selectDataStatement)) {
            query->bindValue(QStringLiteral(":binary_id"), binary_id);
            query->exec();
        }
        const QSqlError error = query->lastError();
        if (error.type() != QSqlError::NoError) {
            tError() << "Error occured while loading binary data from the database:";
            tError() << error.text();
            tError() << query->executedQuery();
        } else {
            // A row that is gone or holds NULL gives an empty buffer and no error, so data is not
            // null after a successful read.
            QByteArray* loaded = new QByteArray(query->next() ? query->value(0).toByteArray() : QByteArray());
            delete data;
            data = loaded;
            // The bytes are those of the row: loading them is no change to write.
            rememberStoredValue(DataColumn);
        }
        // Ends the read, since an open SELECT would keep its lock on the database file.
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
    // An empty buffer has nothing to lose and may go even when the record is not synchronized.
    if (unwritten) {
        tError() << notSavedForFree;
        return;
    }
    delete data;
    // Must be null before the column is remembered again, so that the value taken is the empty one
    // and not the deleted buffer.
    data = nullptr;
    // The bytes must not be kept alive by the remembered row either.
    rememberStoredValue(DataColumn);
}

} // namespace Tavix
