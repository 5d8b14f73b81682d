#ifndef TAVIX_FOLLOWEDROWS_H
#define TAVIX_FOLLOWEDROWS_H

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace Tavix {

class Entity;
class Todo;

// The records a pool loaded from a store file that another file has since replaced, met
// with the rows of the new file under the same ids. Ids are only numbers counted up in
// each file: another store (the same user's, from another device) has its own tasks under
// them. A row is a record's own only when it is the same record: a task's row has the
// task's creation date, a child's row belongs to the same task, a rule's row to the same
// sample, a field type's row has the same name.
class FollowedRows
{
public:
    explicit FollowedRows(const QSqlDatabase& database);

    // Whether the record's row in the file is its own. A record that never had a row
    // has none.
    bool isOwnRow(const Entity* entity);
    // The same for a task, by its creation date.
    bool isOwnTask(const Todo* task);

private:
    // The first column of the row of id in table (by its id column); invalid when there
    // is none or it cannot be read.
    QVariant read(const char* column, const char* table, const char* idColumn, int id);
    bool ownChild(const char* table, const char* idColumn, int id, int todoId, const Todo* task);

    QSqlDatabase database;
    QHash<const Entity*, bool> known;
};

} // namespace Tavix

#endif
