#include "DatabaseConnector.h"

#include "Entity.h"
#include "TavixLog.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace Tavix {

DatabaseConnector::DatabaseConnector() = default;

DatabaseConnector::~DatabaseConnector() = default;

bool DatabaseConnector::startTransaction()
{
    return database && database->transaction();
}

bool DatabaseConnector::endTransaction()
{
    return database && database->commit();
}

bool DatabaseConnector::rollbackTransaction()
{
    if (!database)
        return false;
    if (sql_query)
        sql_query->finish();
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

bool DatabaseConnector::persist(Entity& entity)
{
    // A record deleted before it ever had a row needs no statement at all.
    if (entity.is_new && entity.marked_for_removal)
        return true;
    bool result = entity.is_new ? entity.databaseInsert() : entity.databaseUpdate();
    if (entity.marked_for_removal)
        result = entity.databaseDelete();
    if (!result) {
        tError() << "Database modification failed.";
        return false;
    }
    return true;
}

} // namespace Tavix
