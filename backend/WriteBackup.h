#ifndef TAVIX_WRITEBACKUP_H
#define TAVIX_WRITEBACKUP_H

#include "StoredRow.h"

#include <QList>
#include <QVector>

namespace Tavix {

class Entity;

// What a write pass changes in the records it saves: their new marks, the ids that
// inserts hand out (to the record and to the children that take their parent's id) and
// the values they remember as stored.
// Taken before a transaction, put back when the transaction is rolled back, so that the
// records are written again as they were before.
class WriteBackup
{
public:
    explicit WriteBackup(const QList<Entity*>& pending);

    void restore() const;

private:
    struct State {
        Entity* entity;
        bool is_new;
        bool synchronized;
        int ids[3];
        StoredRow stored_row;
    };

    void remember(Entity* entity);

    QVector<State> states;
};

} // namespace Tavix

#endif
