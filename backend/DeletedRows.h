#ifndef TAVIX_DELETEDROWS_H
#define TAVIX_DELETEDROWS_H

#include <QList>
#include <QVector>

class QSqlDatabase;

namespace Tavix {

class Entity;

// The rows of records deleted in the pool, removed by set: one DELETE for each table and
// group of ids, where each record alone would run an UPDATE and a DELETE of its own.
class DeletedRows
{
public:
    // Whether the record's row is removed here: it is marked for removal and has a row.
    static bool takes(const Entity* entity);

    // Removes the rows of the records within the open transaction. Returns the records
    // whose rows went, each marked written; the others stay for the writer's record-by-
    // record path. A statement that finds the database busy ends the call and sets busy
    // to a record of it, its failure and error text set as a record's own statement would.
    static QVector<Entity*> remove(QSqlDatabase& database, const QList<Entity*>& records, Entity*& busy);

    // Ids in one statement: well below SQLite's limit on the length of a statement.
    static constexpr int GroupSize = 500;
};

} // namespace Tavix

#endif
