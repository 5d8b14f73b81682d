/*
 * Runs transactions on one connection, keeps record statements prepared for reuse, and decides
 * which statements a record needs. prepareRecordStatement() selects the current query, which stays
 * current until another is selected or it is forgotten. persist() leaves the SQL to the entity and
 * judges the outcome by its result and write_failure.
 */
#include "DatabaseConnector.h"
#include "StoreFullNotice.h"

#include "Entity.h"
#include "TavixLog.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace Tavix {

DatabaseConnector::DatabaseConnector() = default;

DatabaseConnector::~DatabaseConnector()
{
    forgetRecordStatements();
}

bool DatabaseConnector::startTransaction()
{
    return database && database->transaction();
}

bool DatabaseConnector::startWriteTransaction()
{
    // Cleared first, so a false return without a database carries no error from an earlier
    // attempt.
    write_transaction_error = QSqlError();
    if (!database)
        return false;
    QSqlQuery begin(*database);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    write_transaction_error = begin.lastError();
    return false;
}

bool DatabaseConnector::endTransaction()
{
    return database && database->commit();
}

bool DatabaseConnector::rollbackTransaction()
{
    if (!database)
        return false;
    // Open reads are ended before the rollback, as they could get in its way; finish() keeps the
    // statements prepared.
    if (sql_query)
        sql_query->finish();
    for (QSqlQuery* query : qAsConst(record_statements))
        query->finish();
    return database->rollback();
}

QSqlError DatabaseConnector::queryError() const
{
    return sql_query ? sql_query->lastError() : QSqlError();
}

QSqlError DatabaseConnector::databaseError() const
{
    return database ? database->lastError() : QSqlError();
}

bool DatabaseConnector::prepareRecordStatement(const QString& statement)
{
    record_query = nullptr;
    if (!database || !sql_query)
        return false;
    if (QSqlQuery* kept = record_statements.value(statement)) {
        record_query = kept;
        return true;
    }
    // With 64 statements kept, a new one drops them all, so a pointer taken from recordQuery()
    // must not be held across this call.
    if (record_statements.size() >= MostRecordStatements)
        forgetRecordStatements();
    record_query = new QSqlQuery(*database);
    record_statements.insert(statement, record_query);
    // On failure the query stays current, so its error can be read. It also stays in the hash, so
    // forgetRecordStatement() must run before the same text is prepared again.
    return record_query->prepare(statement);
}

void DatabaseConnector::forgetRecordStatement()
{
    if (!record_query)
        return;
    // Looked up by value, and before the delete, while the pointer is still valid.
    record_statements.remove(record_statements.key(record_query));
    delete record_query;
    record_query = nullptr;
}

void DatabaseConnector::forgetRecordStatements()
{
    qDeleteAll(record_statements);
    record_statements.clear();
    record_query = nullptr;
}

bool DatabaseConnector::persist(Entity& entity)
{
    // A record deleted before it ever had a row needs no statement at all.
    if (entity.is_new && entity.marked_for_removal)
        return true;
    bool result = entity.is_new ? entity.databaseInsert() : entity.databaseUpdate();
    // A busy database would only make the DELETE wait once more; the writer that ends its
    // attempt on it reports it.
    if (entity.write_failure == Entity::DatabaseBusy)
        return false;
    // A stored record marked for removal is updated first and then deleted, and the DELETE's
    // result replaces that of the UPDATE.
    if (entity.marked_for_removal)
        result = entity.databaseDelete();
    if (entity.write_failure == Entity::DatabaseBusy)
        return false;
    if (!result) {
        // A full store is not logged here for each record that fails.
        if (!StoreFullNotice::isFull())
            tError() << "Database modification failed.";
        return false;
    }
    return true;
}

} // namespace Tavix
