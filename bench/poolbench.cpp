// Loading time of the object pool on generated databases of 1k, 10k and 50k tasks
// (3 fields and 1 alarm each, 10 % done, 100 recurring series), against two floors read
// in the same run: a plain Qt read of the same rows into flat structs with the same dates
// parsed, and the bare SQLite C API touching every column. Then the time to free the
// loaded pool against its load, and at 50k the peak memory of a child process that loads
// the pool against a child that does the Qt read. Last, the time the pool needs to write
// 10k changed tasks, against a bare C batch update of the same rows and columns.
// Usage: poolbench [runs]     (poolbench --peak pool|qt <file> is the child;
//        poolbench --make <file> <tasks> writes the benchmark's store for a profiler)
#include "BenchSupport.h"
#include "FlatStore.h"
#include "DateText.h"
#include "Paths.h"
#include "Pool.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Tavix;

namespace {

const QDateTime seriesNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// The processor time of this process so far, in ns: on a busy machine it shows the work
// that the wall-clock time mixes with waiting for a processor.
qint64 processorNs()
{
    return qint64(std::clock()) * (1000000000 / CLOCKS_PER_SEC);
}

struct Timed {
    qint64 wall = 0;
    qint64 cpu = 0;
};

Timed qtFloor(const QString& path)
{
    Timed elapsed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(path);
        db.open();
        QElapsedTimer timer;
        const qint64 cpuStart = processorNs();
        timer.start();
        const FlatStore store = readFlatStore(db);
        elapsed.wall = timer.nsecsElapsed();
        elapsed.cpu = processorNs() - cpuStart;
        if (store.tasks.empty())
            std::fprintf(stderr, "the Qt read found nothing\n");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return elapsed;
}

// The child of the memory figure: loads the file one way and prints its peak in KiB.
int peakChild(const QString& how, const QString& path)
{
    if (how == QLatin1String("pool")) {
        Pool pool(path, QStringLiteral("peak"));
        if (!pool.start() || pool.todos->isEmpty())
            return 1;
        std::printf("%ld\n", peakResidentKiB());
        // Nothing changed: the close neither writes nor compacts.
        pool.connector->setVacuumOnClose(false);
        return 0;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    const FlatStore store = readFlatStore(db);
    if (store.tasks.empty())
        return 1;
    std::printf("%ld\n", peakResidentKiB());
    return 0;
}

long childPeak(const QString& how, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), how, path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s child failed\n", qPrintable(how));
        return 0;
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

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
    Timed start;
    qint64 destroy = 0;
};

// The loading time, and the time to free every record again, which the program pays at
// each close and reload. The close's compaction of the file is a cost of the file, not
// of the records, and is left out.
PoolTimes poolTimes(const QString& path)
{
    PoolTimes times;
    auto* pool = new Pool(path, QStringLiteral("bench"));
    QElapsedTimer timer;
    const qint64 cpuStart = processorNs();
    timer.start();
    const bool ok = pool->start();
    times.start.wall = timer.nsecsElapsed();
    times.start.cpu = processorNs() - cpuStart;
    if (!ok || pool->todos->isEmpty())
        std::fprintf(stderr, "the pool did not load\n");
    pool->connector->setVacuumOnClose(false);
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

// How long the GUI thread stalls in a synchronisation while another connection holds
// the file's write lock, against the 100 ms the screen may be held up.
bool busySync(const QString& path, int runs)
{
    const qint64 referenceMs = Pool::GuiBusyWaitMs;
    std::vector<qint64> stalls;
    {
        Pool pool(path, QStringLiteral("bench-busy"));
        pool.start();
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-locker"));
        locker.setDatabaseName(path);
        if (!locker.open() || !QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            std::fprintf(stderr, "could not hold the write lock\n");
            return false;
        }
        for (int run = 0; run < runs; ++run) {
            Todo* task = pool.todos->at(run % pool.todos->size());
            task->note = QStringLiteral("busy %1").arg(run);
            task->modified();
            QElapsedTimer timer;
            timer.start();
            if (pool.synchronizeToDatabase())
                std::fprintf(stderr, "the pool wrote through another's lock\n");
            stalls.push_back(timer.nsecsElapsed());
        }
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
        // The edits are still pending: the way out writes them.
        if (!pool.synchronizeToDatabase(Pool::Wait::Full))
            std::fprintf(stderr, "the pool did not write after the lock\n");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-locker"));
    const qint64 stall = median(stalls);
    std::printf("case=busy_sync stall_ms=%.1f reference_ms=%lld ratio=%.2f goal_ratio=1.5\n", stall / 1e6,
                static_cast<long long>(referenceMs), double(stall) / 1e6 / double(referenceMs));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--peak") == 0) {
        prepareBench(1, argv, TAVIX_STAGE_SHARE_DIR);
        return peakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && qstrcmp(argv[1], "--make") == 0)
        return generateTaskDatabase(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), seriesNow) ? 0 : 1;
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);
    QTemporaryDir dir;

    std::printf("TZ=%s, median of %d runs, times in ms\n", qgetenv("TZ").isNull() ? "(unset)" : qgetenv("TZ").constData(),
                runs);
    qint64 at10k = 0;
    qint64 at50k = 0;
    qint64 bareAt10k = 0;
    qint64 bareAt50k = 0;
    qint64 cpuAt10k = 0;
    qint64 cpuAt50k = 0;
    for (int tasks : {1000, 10000, 50000}) {
        const QString path = dir.filePath(QStringLiteral("bench-%1.sqlite").arg(tasks));
        if (!generateTaskDatabase(path, tasks, seriesNow)) {
            std::fprintf(stderr, "could not generate %d tasks\n", tasks);
            return 1;
        }
        std::vector<qint64> pool;
        std::vector<qint64> poolCpu;
        std::vector<qint64> freed;
        std::vector<qint64> qt;
        std::vector<qint64> qtCpu;
        std::vector<qint64> bare;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(bareRead(path));
            const Timed floor = qtFloor(path);
            qt.push_back(floor.wall);
            qtCpu.push_back(floor.cpu);
            const PoolTimes times = poolTimes(path);
            pool.push_back(times.start.wall);
            poolCpu.push_back(times.start.cpu);
            freed.push_back(times.destroy);
        }
        const qint64 poolTime = median(pool);
        const qint64 qtTime = median(qt);
        const qint64 bareTime = median(bare);
        const qint64 freeTime = median(freed);
        std::printf("tasks=%d pool=%.1f qt=%.1f bare=%.1f teardown=%.1f ratio=%.2f bare_ratio=%.2f teardown_ratio=%.2f "
                    "cpu_ratio=%.2f",
                    tasks, poolTime / 1e6, qtTime / 1e6, bareTime / 1e6, freeTime / 1e6, double(poolTime) / qtTime,
                    double(poolTime) / bareTime, double(freeTime) / poolTime,
                    double(median(poolCpu)) / double(median(qtCpu)));
        if (tasks == 50000) {
            const long poolPeak = childPeak(QStringLiteral("pool"), path);
            const long qtPeak = childPeak(QStringLiteral("qt"), path);
            std::printf(" pool_peak_mib=%.1f qt_peak_mib=%.1f rss_ratio=%.2f", poolPeak / 1024.0, qtPeak / 1024.0,
                        qtPeak > 0 ? double(poolPeak) / qtPeak : 0.0);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (tasks == 10000) {
            cpuAt10k = median(poolCpu);
            at10k = poolTime;
            bareAt10k = bareTime;
        }
        if (tasks == 50000) {
            cpuAt50k = median(poolCpu);
            at50k = poolTime;
            bareAt50k = bareTime;
        }
    }
    // The bare read's own growth shows what the file and the machine add on the way; the
    // growth of the load's processor time leaves out the waits for a core of a busy machine.
    std::printf("case=growth tasks=50000/10000 ratio=%.2f goal_ratio=5.2 bare_growth=%.2f cpu_growth=%.2f\n",
                double(at50k) / at10k, bareAt10k > 0 ? double(bareAt50k) / bareAt10k : 0.0,
                cpuAt10k > 0 ? double(cpuAt50k) / cpuAt10k : 0.0);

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
    return busySync(path, runs) ? 0 : 1;
}
