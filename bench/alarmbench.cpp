// One later pass of the service's alarm checker on generated stores of 1k, 10k and 50k
// tasks (one alarm each, a few of them due), against the bare SQLite C API running the
// same query of the due first alarms on the same file. Usage: alarmbench [runs]
#include "AlarmChecker.h"
#include "Clock.h"
#include "DateText.h"
#include "DueAlarms.h"
#include "Paths.h"
#include "SqliteConnector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);
const int DueTasks = 5;

bool generate(const QString& path, int tasks)
{
    {
        Tavix::SqliteConnector schema(path, QStringLiteral("schema"));
        if (!schema.isReady())
            return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* task = nullptr;
    sqlite3_stmt* alarm = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, status, "
        "is_done, note, format_string, is_deleted, recurrence_id, is_sample) VALUES (?, '2026-12-14 08:00:00.000', "
        "'2026-12-14 09:30:00.000', '+05:00', '2026-12-01 10:00:00.123', '2026-12-01 10:00:00.000', 0, 0, "
        "'Something to do', '%0% %1%', 0, -1, 0)", -1, &task, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, is_deleted) "
        "VALUES (?, '2026-12-01 10:00:00.789', ?, 1, 0, 300, 0)", -1, &alarm, nullptr);
    for (int id = 1; ok && id <= tasks; ++id) {
        sqlite3_bind_int(task, 1, id);
        ok = sqlite3_step(task) == SQLITE_DONE;
        sqlite3_reset(task);
        // Most alarms lie in the past or the future; a few fall due at the later pass.
        const int spread = id % (tasks / DueTasks) == 0 ? 30 : (id % 2 ? -86400 * 3 : 86400 * 3) + id;
        const QByteArray when = Tavix::DateText::format(FirstPass.addSecs(spread)).toUtf8();
        sqlite3_bind_int(alarm, 1, id);
        sqlite3_bind_text(alarm, 2, when.constData(), -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(alarm) == SQLITE_DONE;
        sqlite3_reset(alarm);
    }
    sqlite3_finalize(task);
    sqlite3_finalize(alarm);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The reference: the due first alarms with the bare C API, rows read into plain values.
int bareQuery(sqlite3* db, const QByteArray& from, const QByteArray& until)
{
    static const QByteArray sql = DueAlarms::statement(true).toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":until"), until.constData(), -1,
                      SQLITE_STATIC);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":from"), from.constData(), -1,
                      SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        volatile int todo = sqlite3_column_int(statement, 0);
        volatile int alarm = sqlite3_column_int(statement, 1);
        volatile const unsigned char* time = sqlite3_column_text(statement, 2);
        (void)todo;
        (void)alarm;
        (void)time;
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    if (qEnvironmentVariableIsEmpty("TAVIX_SHARE_DIR"))
        qputenv("TAVIX_SHARE_DIR", TAVIX_STAGE_SHARE_DIR);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    for (int tasks : {1000, 10000, 50000}) {
        QDir().mkpath(Tavix::Paths::userDataDir());
        const QString path = Tavix::Paths::databaseFile();
        QFile::remove(path);
        if (!generate(path, tasks)) {
            std::fprintf(stderr, "cannot generate %d tasks\n", tasks);
            return 1;
        }
        std::vector<double> passes;
        std::vector<double> references;
        {
            AlarmChecker checker;
            Tavix::Clock::setFixed(FirstPass);
            QMetaObject::invokeMethod(&checker, "connected_cb");
            const QDateTime later = FirstPass.addSecs(40);
            Tavix::Clock::setFixed(later);
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            const QByteArray from = Tavix::DateText::format(FirstPass.addSecs(-30)).toUtf8();
            const QByteArray until = Tavix::DateText::format(later).toUtf8();
            int rows = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                QMetaObject::invokeMethod(&checker, "connected_cb");
                passes.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                rows = bareQuery(db, from, until);
                references.push_back(timer.nsecsElapsed() / 1e6);
            }
            sqlite3_close(db);
            if (checker.queuedTodoIds().size() != DueTasks || rows != DueTasks) {
                std::fprintf(stderr, "expected %d due alarms, the pass queued %d, the query found %d\n", DueTasks,
                             int(checker.queuedTodoIds().size()), rows);
                return 1;
            }
        }
        const double pass = median(passes);
        const double reference = median(references);
        std::printf("name=alarm-pass tasks=%d due=%d pass_ms=%.3f reference_ms=%.3f ratio=%.2f goal=1.5\n", tasks,
                    DueTasks, pass, reference, pass / reference);
        std::fflush(stdout);
    }
    return 0;
}
