// The service's alarm passes on generated stores of 1k, 10k and 50k tasks (one alarm each,
// a few of them due), each against its reference: the bare SQLite C API running the same
// query of the due first alarms on the same file, and writing what the pass must write.
// Cases, each on a fresh store after the checker's first pass:
//   alarm-pass        a later pass with nothing written since the last one
//   alarm-after-edit  a pass after another connection changed a task (as the main program
//                     does), so nothing of the last pass's answer holds
//   alarm-at-due      the pass at the next alarm's time: it queues that alarm and writes its
//                     ledger (reference: the query and a ledger-sized file written to the disk)
//   alarm-answer      the answer to the shown alarm (a snooze) and the next one shown: the
//                     row written, the next alarm looked for, the ledger written (reference:
//                     the query, the same row written and the file written)
// Each case prints one line of `name=value` words: pass_ms and reference_ms (medians of the
// wall-clock time, the two run in turn), ratio = pass over reference, and its goal.
// Usage: alarmbench [runs (21)] [cases, comma-separated (all)] [tasks, comma-separated (1000,10000,50000)]
#include "Alarm.h"
#include "AlarmChecker.h"
#include "Clock.h"
#include "DateText.h"
#include "DueAlarms.h"
#include "Paths.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);
const QDateTime LaterPass = FirstPass.addSecs(40);
const int DueTasks = 5;
const int SnoozeSecs = 300;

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
int bareQuery(sqlite3* db, const QDateTime& from, const QDateTime& until)
{
    static const QByteArray sql = DueAlarms::statement(true).toUtf8();
    const QByteArray fromText = Tavix::DateText::format(from).toUtf8();
    const QByteArray untilText = Tavix::DateText::format(until).toUtf8();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":until"), untilText.constData(), -1,
                      SQLITE_STATIC);
    sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, ":from"), fromText.constData(), -1,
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

// The reference of a ledger write: a small file replaced whole and flushed to the disk with
// its folder, as any file that must outlive a kill is written.
bool bareFileWrite(const QString& path, const QByteArray& data)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return ok;
}

bool bareExec(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql.constData(), error ? error : "?");
    sqlite3_free(error);
    return false;
}

// The earliest active alarm after the instant (each task of the store has one).
QDateTime bareNextAlarm(sqlite3* db, const QDateTime& after)
{
    const QByteArray sql = "SELECT MIN(alarm_time) FROM ALARM WHERE is_active = 1 AND alarm_time > '"
                           + Tavix::DateText::format(after).toUtf8() + "'";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    QDateTime next;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        next = Tavix::DateText::parse(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    return next;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// One case on a fresh store: the checker's first pass, then `runs` times the untimed
// preparation, the timed pass and the timed reference in turn. The check says whether
// the passes did what the case is about; false ends the benchmark.
struct Case {
    const char* name;
    std::function<void(AlarmChecker& checker, sqlite3* db, int run)> prepare;
    std::function<void(AlarmChecker& checker)> pass;
    std::function<void(sqlite3* db, int run)> reference;
    std::function<QString(AlarmChecker& checker, sqlite3* db, int runs)> check;
};

bool runCase(const Case& benchCase, int tasks, int runs, const std::function<void(AlarmChecker&)>& attach)
{
    const QString path = Tavix::Paths::databaseFile();
    QFile::remove(path);
    QFile::remove(Tavix::Paths::daemonStateFile());
    if (!generate(path, tasks)) {
        std::fprintf(stderr, "cannot generate %d tasks\n", tasks);
        return false;
    }
    std::vector<double> passes;
    std::vector<double> references;
    QString problem;
    {
        Tavix::Clock::setFixed(FirstPass);
        AlarmChecker checker;
        attach(checker);
        QMetaObject::invokeMethod(&checker, "connected_cb");
        Tavix::Clock::setFixed(LaterPass);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 5000);
        for (int run = 0; run < runs; ++run) {
            if (benchCase.prepare)
                benchCase.prepare(checker, db, run);
            passes.push_back(msOf([&] { benchCase.pass(checker); }));
            references.push_back(msOf([&] { benchCase.reference(db, run); }));
        }
        problem = benchCase.check(checker, db, runs);
        sqlite3_close(db);
    }
    Tavix::Clock::setFixed(QDateTime());
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s at %d tasks: %s\n", benchCase.name, tasks, qPrintable(problem));
        return false;
    }
    const double pass = median(passes);
    const double reference = median(references);
    std::printf("name=%s tasks=%d due=%d pass_ms=%.3f reference_ms=%.3f ratio=%.2f goal=1.5\n", benchCase.name,
                tasks, DueTasks, pass, reference, pass / reference);
    std::fflush(stdout);
    return true;
}

void pass(AlarmChecker& checker)
{
    QMetaObject::invokeMethod(&checker, "connected_cb");
}

QString queued(AlarmChecker& checker, int expected)
{
    const int found = checker.queuedTodoIds().size();
    return found == expected ? QString() : QStringLiteral("%1 alarms queued, %2 expected").arg(found).arg(expected);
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
    const QStringList only = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                      : QStringList();
    QVector<int> sizes{1000, 10000, 50000};
    if (argc > 3) {
        sizes.clear();
        for (const QString& size : QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts))
            sizes.append(std::max(DueTasks, size.toInt()));
    }
    QDir().mkpath(Tavix::Paths::userDataDir());
    const QString ledgerLike = home.path() + QStringLiteral("/reference-ledger");
    const QDateTime windowStart = FirstPass.addSecs(-AlarmChecker::DueWindowSecs);

    // The instant of the pass at a due time, one per run.
    QDateTime dueNow;
    // The copies the checker shows, taken from its signal.
    Tavix::Todo* shownTodo = nullptr;
    Tavix::Alarm* shownAlarm = nullptr;
    int answered = 0;

    const std::vector<Case> cases{
        {"alarm-pass", nullptr, pass,
         [&](sqlite3* db, int) { bareQuery(db, windowStart, LaterPass); },
         [](AlarmChecker& checker, sqlite3*, int) { return queued(checker, DueTasks); }},
        {"alarm-after-edit",
         [](AlarmChecker&, sqlite3* db, int run) {
             bareExec(db, "UPDATE TODO_PROJECT SET note = 'Something else " + QByteArray::number(run)
                              + "' WHERE todo_id = 1");
         },
         pass, [&](sqlite3* db, int) { bareQuery(db, windowStart, LaterPass); },
         [](AlarmChecker& checker, sqlite3*, int) { return queued(checker, DueTasks); }},
        {"alarm-at-due",
         [&](AlarmChecker&, sqlite3* db, int) {
             dueNow = bareNextAlarm(db, Tavix::Clock::currentDateTimeUtc());
             Tavix::Clock::setFixed(dueNow);
         },
         pass,
         [&](sqlite3* db, int run) {
             bareQuery(db, windowStart, dueNow);
             bareFileWrite(ledgerLike, QByteArray(64 + 6 * (DueTasks + run + 1), 'x'));
         },
         [](AlarmChecker& checker, sqlite3*, int runs) { return queued(checker, DueTasks + runs); }},
        {"alarm-answer",
         [&](AlarmChecker& checker, sqlite3* db, int) {
             // Nothing shown: a pass now, else the snoozed alarms ring again at their time.
             if (!shownAlarm)
                 pass(checker);
             if (!shownAlarm) {
                 Tavix::Clock::setFixed(bareNextAlarm(db, Tavix::Clock::currentDateTimeUtc()));
                 pass(checker);
             }
         },
         [&](AlarmChecker& checker) {
             if (!shownAlarm)
                 return;
             // Later, as the window answers it; the window then asks for the next alarm.
             shownAlarm->setAlarmTime(shownAlarm->alarmTime(Tavix::Utc).addSecs(SnoozeSecs));
             checker.updateTodoAlarm(shownTodo, shownAlarm);
             shownTodo = nullptr;
             shownAlarm = nullptr;
             checker.nextActiveAlarm(true);
             ++answered;
         },
         [&](sqlite3* db, int run) {
             // The same kind of row written, in a transaction of its own, on a task that is not due.
             bareExec(db, "BEGIN");
             bareExec(db, "UPDATE ALARM SET alarm_time = '"
                              + Tavix::DateText::format(FirstPass.addDays(30).addSecs(run)).toUtf8()
                              + "', last_mod_date = '"
                              + Tavix::DateText::format(FirstPass).toUtf8() + "' WHERE alarm_id = 2");
             bareExec(db, "COMMIT");
             bareQuery(db, windowStart, Tavix::Clock::currentDateTimeUtc());
             bareFileWrite(ledgerLike, QByteArray(64 + 6 * DueTasks, 'x'));
         },
         [&](AlarmChecker&, sqlite3*, int runs) {
             return answered == runs ? QString()
                                     : QStringLiteral("%1 answers of %2 runs").arg(answered).arg(runs);
         }},
    };

    for (int tasks : qAsConst(sizes)) {
        for (const Case& benchCase : cases) {
            if (!only.isEmpty() && !only.contains(QLatin1String(benchCase.name)))
                continue;
            shownTodo = nullptr;
            shownAlarm = nullptr;
            answered = 0;
            if (!runCase(benchCase, tasks, runs, [&](AlarmChecker& checker) {
                    QObject::connect(&checker, &AlarmChecker::openAlarm,
                                     [&](Tavix::Todo* todo, Tavix::Alarm* alarm, bool) {
                                         shownTodo = todo;
                                         shownAlarm = alarm;
                                     });
                }))
                return 1;
        }
    }
    return 0;
}
