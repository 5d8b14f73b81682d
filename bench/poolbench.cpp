// Loading time of the object pool on generated databases of 1k, 10k and 50k tasks
// (3 fields and 1 alarm each), against the time the bare SQLite C API needs to read the
// same rows, and the time to free the loaded pool. Then the time the pool needs to write
// 10k changed tasks, against a bare C batch update of the same rows and columns.
// Usage: poolbench [runs]
#include "BenchSupport.h"
#include "DateText.h"
#include "Paths.h"
#include "Pool.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Tavix;

namespace {

// Reads every column of every row the pool loads, touching each value once.
qint64 bareRead(const QString& path)
{
    static const char* const statements[] = {
        "SELECT * FROM ALARM WHERE is_deleted=0 ORDER BY alarm_id",
        "SELECT * FROM BINARY WHERE is_deleted=0 ORDER BY binary_id",
        "SELECT * FROM FIELD WHERE is_deleted=0 ORDER BY field_id",
        "SELECT * FROM FIELD_TYPE WHERE is_deleted=0 ORDER BY field_type_id",
        "SELECT * FROM RECURRENCE WHERE is_deleted=0 ORDER BY recurrence_id",
        "SELECT * FROM TODO_PROJECT WHERE is_deleted=0 AND is_sample=1 ORDER BY todo_id",
        "SELECT * FROM TODO_PROJECT WHERE is_deleted=0 AND is_sample=0 ORDER BY todo_id",
    };
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    executeSql(db, "BEGIN");
    size_t bytes = 0;
    for (const char* sql : statements) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                sqlite3_column_text(statement, c);
                bytes += size_t(sqlite3_column_bytes(statement, c));
            }
        }
        sqlite3_finalize(statement);
    }
    executeSql(db, "COMMIT");
    sqlite3_close(db);
    const qint64 elapsed = timer.nsecsElapsed();
    if (bytes == 0)
        std::fprintf(stderr, "nothing read\n");
    return elapsed;
}

struct PoolTimes {
    qint64 start = 0;
    qint64 destroy = 0;
};

// The loading time, and the time to free every record again (with the closing write and
// compaction of the file), which the program pays at each close and reload.
PoolTimes poolTimes(const QString& path)
{
    PoolTimes times;
    auto* pool = new Pool(path, QStringLiteral("bench"));
    QElapsedTimer timer;
    timer.start();
    const bool ok = pool->start();
    times.start = timer.nsecsElapsed();
    if (!ok || pool->todos->isEmpty())
        std::fprintf(stderr, "the pool did not load\n");
    timer.restart();
    delete pool;
    times.destroy = timer.nsecsElapsed();
    return times;
}

// The notes of every task of the file changed to a text of the run, and the row's
// modification date stamped, in one transaction of one prepared statement: the least
// any writer has to do for the same change.
qint64 bareUpdate(const QString& path, int run)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    executeSql(db, "BEGIN");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE TODO_PROJECT SET note=?, last_mod_date=? WHERE todo_id=?", -1, &update, nullptr);
    int changed = 0;
    for (int id = 1;; ++id) {
        const QByteArray note = QStringLiteral("bare %1 of task %2").arg(run).arg(id).toUtf8();
        const QByteArray stamp = DateText::format(QDateTime::currentDateTimeUtc()).toUtf8();
        sqlite3_bind_text(update, 1, note.constData(), note.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, stamp.constData(), stamp.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(update, 3, id);
        const bool ok = sqlite3_step(update) == SQLITE_DONE;
        sqlite3_reset(update);
        if (!ok || sqlite3_changes(db) == 0)
            break;
        ++changed;
    }
    sqlite3_finalize(update);
    executeSql(db, "COMMIT");
    sqlite3_close(db);
    const qint64 elapsed = timer.nsecsElapsed();
    if (changed == 0)
        std::fprintf(stderr, "nothing updated\n");
    return elapsed;
}

// The time of one synchronizeToDatabase() after the note of every loaded task changed.
qint64 poolSync(Pool* pool, int run)
{
    for (Todo* task : qAsConst(*pool->todos)) {
        task->note = QStringLiteral("pool %1 of task %2").arg(run).arg(task->todo_id);
        task->modified();
    }
    QElapsedTimer timer;
    timer.start();
    if (!pool->synchronizeToDatabase())
        std::fprintf(stderr, "the pool did not write\n");
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);
    QTemporaryDir dir;

    std::printf("TZ=%s, median of %d runs\n", qgetenv("TZ").isNull() ? "(unset)" : qgetenv("TZ").constData(), runs);
    std::printf("%8s  %14s  %14s  %8s  %14s\n", "tasks", "Pool::start ms", "bare C API ms", "ratio", "~Pool ms");
    qint64 at10k = 0;
    qint64 at50k = 0;
    for (int tasks : {1000, 10000, 50000}) {
        const QString path = dir.filePath(QStringLiteral("bench-%1.sqlite").arg(tasks));
        if (!generateTaskDatabase(path, tasks)) {
            std::fprintf(stderr, "could not generate %d tasks\n", tasks);
            return 1;
        }
        std::vector<qint64> pool;
        std::vector<qint64> freed;
        std::vector<qint64> bare;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(bareRead(path));
            const PoolTimes times = poolTimes(path);
            pool.push_back(times.start);
            freed.push_back(times.destroy);
        }
        const qint64 poolTime = median(pool);
        const qint64 bareTime = median(bare);
        std::printf("%8d  %14.1f  %14.1f  %8.2f  %14.1f\n", tasks, poolTime / 1e6, bareTime / 1e6,
                    double(poolTime) / bareTime, median(freed) / 1e6);
        if (tasks == 10000)
            at10k = poolTime;
        if (tasks == 50000)
            at50k = poolTime;
    }
    std::printf("50k/10k ratio of Pool::start: %.2f (linear: 5)\n", double(at50k) / at10k);

    const QString path = dir.filePath(QStringLiteral("bench-sync.sqlite"));
    if (!generateTaskDatabase(path, 10000)) {
        std::fprintf(stderr, "could not generate the tasks to change\n");
        return 1;
    }
    std::vector<qint64> synced;
    std::vector<qint64> updated;
    {
        Pool pool(path, QStringLiteral("bench-sync"));
        pool.start();
        for (int run = 0; run < runs; ++run) {
            synced.push_back(poolSync(&pool, run));
            updated.push_back(bareUpdate(path, run));
        }
    }
    const qint64 syncTime = median(synced);
    const qint64 bareTime = median(updated);
    std::printf("case=sync_changed_notes tasks=10000 pool_ms=%.1f bare_c_ms=%.1f ratio=%.2f goal_ratio=3\n",
                syncTime / 1e6, bareTime / 1e6, double(syncTime) / bareTime);
    return 0;
}
