#include "BenchSupport.h"

#include "Paths.h"
#include "SqliteConnector.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace Tavix;

bool generateTaskDatabase(const QString& path, int tasks)
{
    {
        SqliteConnector schema(path, QStringLiteral("schema"));
        if (!schema.getQSqlDatabase())
            return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = executeSql(db, "BEGIN");
    sqlite3_stmt* task = nullptr;
    sqlite3_stmt* field = nullptr;
    sqlite3_stmt* alarm = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, status, "
        "is_done, note, format_string, is_deleted, recurrence_id, is_sample) VALUES (?, '2011-03-16 08:00:00.000', "
        "'2011-03-16 09:30:00.000', '+02:00', '2011-03-01 10:00:00.123', '2011-03-01 10:00:00.000', 0, 0, "
        "'Something to do', '%0% %1% %-1%', 0, -1, 0)", -1, &task, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, db_id, contact_id, is_deleted) "
        "VALUES (?, ?, '2011-03-01 10:00:00.456', 'Field value', '', '', 0)", -1, &field, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, is_deleted) "
        "VALUES (?, '2011-03-01 10:00:00.789', '2011-03-16 07:45:00.000', 1, 0, 5, 0)", -1, &alarm, nullptr);
    for (int id = 1; ok && id <= tasks; ++id) {
        sqlite3_bind_int(task, 1, id);
        ok = sqlite3_step(task) == SQLITE_DONE;
        sqlite3_reset(task);
        for (int type = 0; ok && type < 3; ++type) {
            sqlite3_bind_int(field, 1, id);
            sqlite3_bind_int(field, 2, type);
            ok = sqlite3_step(field) == SQLITE_DONE;
            sqlite3_reset(field);
        }
        sqlite3_bind_int(alarm, 1, id);
        ok = ok && sqlite3_step(alarm) == SQLITE_DONE;
        sqlite3_reset(alarm);
    }
    sqlite3_finalize(task);
    sqlite3_finalize(field);
    sqlite3_finalize(alarm);
    ok = ok && executeSql(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool executeSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
        return false;
    }
    return true;
}

int prepareBench(int argc, char** argv, const char* stagedShareDir)
{
    if (qEnvironmentVariableIsEmpty("TAVIX_SHARE_DIR"))
        Paths::setShareDirOverride(QString::fromLocal8Bit(stagedShareDir));
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
}
