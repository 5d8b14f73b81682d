#include "DeletedRows.h"

#include "SqliteConnector.h"
#include "StoredColumns.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Tavix {

bool DeletedRows::takes(const Entity* entity)
{
    return entity && entity->marked_for_removal && !entity->is_new;
}

QVector<Entity*> DeletedRows::remove(QSqlDatabase& database, const QList<Entity*>& records, Entity*& busy)
{
    // The children's rows before the tasks', as a task's delete cascades; each record with
    // its row's id.
    QHash<const StoredColumns*, QVector<std::pair<int, Entity*>>> byTable;
    QVector<const StoredColumns*> tables;
    for (Entity* entity : records) {
        if (!takes(entity))
            continue;
        const StoredColumns* columns = &entity->storedColumns();
        auto found = byTable.find(columns);
        if (found == byTable.end()) {
            found = byTable.insert(columns, {});
            if (qobject_cast<const Todo*>(entity))
                tables.append(columns);
            else
                tables.prepend(columns);
        }
        found->append({entity->rowId(), entity});
    }

    QVector<Entity*> removed;
    removed.reserve(records.size());
    QSqlQuery query(database);
    for (const StoredColumns* columns : qAsConst(tables)) {
        QVector<std::pair<int, Entity*>>& going = byTable[columns];
        // In the order of the rows: each group then lies in a few neighbouring pages of the
        // file, where ids in the order of a list's sort would reach all over it.
        std::sort(going.begin(), going.end(),
                  [](const auto& one, const auto& other) { return one.first < other.first; });
        const QString head = QStringLiteral("DELETE FROM %1 WHERE %2 IN (").arg(columns->table(), columns->idColumn());
        for (int first = 0; first < going.size(); first += GroupSize) {
            const int last = qMin(first + GroupSize, going.size());
            QString statement = head;
            statement.reserve(head.size() + (last - first) * 8);
            for (int at = first; at < last; ++at) {
                if (at > first)
                    statement += QLatin1Char(',');
                statement += QString::number(going.at(at).first);
            }
            statement += QLatin1Char(')');
            if (!query.exec(statement)) {
                const QSqlError error = query.lastError();
                Entity* failed = going.at(first).second;
                failed->error_text = error.text();
                if (SqliteConnector::isLockedError(error)) {
                    failed->write_failure = Entity::DatabaseBusy;
                    busy = failed;
                } else {
                    // The records left are written one by one, each reporting its own error.
                    tError() << "Removing deleted rows of" << columns->table() << "failed:" << error.text();
                }
                return removed;
            }
            for (int at = first; at < last; ++at) {
                Entity* entity = going.at(at).second;
                entity->write_failure = Entity::NoWriteFailure;
                entity->error_text.clear();
                emit entity->persist(*entity);
                entity->synchronized = true;
                removed.append(entity);
            }
        }
    }
    return removed;
}

} // namespace Tavix
