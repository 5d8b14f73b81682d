/*
 * Runs one SQL statement on a short-lived SQLite connection and passes the query to a reader,
 * which copies out what it needs. When opening or executing fails the reader is not called, so the
 * caller returns its empty starting value.
 */
#include "StoreProbe.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

const char* const ConnectionName = "probe";

// Runs a statement on its own connection and hands the query to read to the reader.
void runStatement(const QString& path, const QString& sql, const std::function<void(QSqlQuery&)>& read)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ConnectionName));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql))
                read(query);
        }
    }
    // Qt wants no query or handle left on a connection when it is removed; the block above has
    // ended both.
    QSqlDatabase::removeDatabase(QLatin1String(ConnectionName));
}

} // namespace

QList<QVariantMap> StoreProbe::rows(const QString& path, const QString& sql)
{
    QList<QVariantMap> rows;
    runStatement(path, sql, [&](QSqlQuery& query) {
        while (query.next()) {
            QVariantMap row;
            for (int i = 0; i < query.record().count(); ++i)
                row.insert(query.record().fieldName(i), query.value(i));
            // Columns of the same name share one key, so the last one's value stays.
            rows.append(row);
        }
    });
    return rows;
}

QVariant StoreProbe::cell(const QString& path, const QString& sql)
{
    QVariant value;
    runStatement(path, sql, [&](QSqlQuery& query) {
        if (query.next())
            value = query.value(0);
    });
    return value;
}
