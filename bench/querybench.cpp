// Query and instancing times over 1k, 10k, 50k and 100k tasks (3 fields and 1 alarm each) with
// 100 recurring tasks of mixed kinds whose samples are 1 to 5 years old: execute() in
// each sort order, a paged read, a month and a week calendar page, and one
// instanceNextTodo(null) round. Times are the processor time of the thread that runs the
// query: on a busy machine the wall-clock time is mostly the wait for a free core.
// Usage: querybench [runs]   (QUERYBENCH_ONLY=title times only the figures whose name holds
// that text)
#include "Alarm.h"
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "Paths.h"
#include "Pool.h"
#include "Query.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include <time.h>
#include <vector>

using namespace Tavix;

namespace {

const QDateTime now(QDate(2024, 6, 12), QTime(12, 0), Qt::UTC);
const int sizes[] = {1000, 10000, 50000, 100000};

QString flags(int size, std::initializer_list<int> set)
{
    QString text(size, QLatin1Char('0'));
    for (int at : set)
        text[at] = QLatin1Char('1');
    return text;
}

// A pool on an empty database holding generated records. The tasks are put straight into
// its list: they are never written, and the pool frees them with the rest.
class Store
{
public:
    explicit Store(int tasks)
        : pool(dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("bench"))
    {
        QRandomGenerator random(tasks);
        const QStringList names = {QStringLiteral("Action"), QStringLiteral("Contact"), QStringLiteral("Place")};
        for (const QString& name : names) {
            FieldType* type = pool.newFieldType();
            type->name = name;
            type->field_type_id = types.size();
            types.append(type);
        }
        const QStringList actions = {QStringLiteral("Call"), QStringLiteral("Email"), QStringLiteral("Meet"),
                                     QStringLiteral("Buy"), QStringLiteral("Visit")};
        // Allocated kind by kind, as the pool's load makes them.
        for (int i = 0; i < tasks; ++i) {
            auto* task = new Todo(nullptr);
            task->todo_id = i + 1;
            task->time_zone = QStringLiteral("+02:00");
            task->start_date = now.addSecs(qint64(random.bounded(2 * 365 * 24)) * 3600 - 365LL * 24 * 3600);
            task->end_date = task->start_date.addSecs(3600);
            task->creation_date = now.addSecs(-qint64(random.bounded(2 * 365 * 24 * 60)) * 60);
            task->last_mod_date = task->creation_date;
            task->is_done = random.bounded(10) == 0;
            task->format_string = QStringLiteral("%0% %1%");
            pool.todos->append(task);
        }
        for (Todo* task : qAsConst(*pool.todos)) {
            const QString values[] = {actions.at(random.bounded(actions.size())),
                                      QStringLiteral("Contact %1").arg(random.bounded(5000)),
                                      QStringLiteral("Place %1").arg(random.bounded(300))};
            for (int t = 0; t < 3; ++t) {
                auto* field = new Field(nullptr);
                field->value = values[t];
                field->setTodo(task);
                field->setFieldType(types.at(t));
            }
        }
        for (Todo* task : qAsConst(*pool.todos)) {
            auto* alarm = new Alarm(nullptr);
            alarm->setTodo(task, KeepInstant);
            alarm->alarm_time = task->start_date.addSecs(-900);
            alarm->is_active = random.bounded(3) == 0;
        }
        addSeries(random);
    }

    ~Store()
    {
        // Unlink the generated fields from their types in one go, so that tearing the
        // tasks down does not search the types' long field lists once per field.
        for (FieldType* type : qAsConst(types)) {
            for (Field* field : qAsConst(*type->fields)) {
                if (!field->connector())
                    field->field_type = nullptr;
            }
            type->fields->erase(std::remove_if(type->fields->begin(), type->fields->end(),
                                               [](Field* field) { return !field->connector(); }),
                                type->fields->end());
        }
    }

    QTemporaryDir dir;
    Pool pool;
    QList<FieldType*> types;

private:
    void addSeries(QRandomGenerator& random)
    {
        const QStringList zones = {QStringLiteral("+02:00"), QStringLiteral("+00:00"), QStringLiteral("-05:00")};
        for (int i = 0; i < 100; ++i) {
            Todo* sample = pool.newSample();
            sample->setTimeZone(zones.at(i % zones.size()));
            const QDateTime start = now.addDays(-365 - qint64(random.bounded(4 * 365)))
                                        .addSecs(qint64(random.bounded(12)) * 3600 - 4 * 3600);
            sample->setStartDate(start);
            sample->setEndDate(start.addSecs(1800));
            sample->format_string = QStringLiteral("%0% %1%");
            for (int t = 0; t < 2; ++t) {
                Field* field = pool.newField();
                field->setTodo(sample);
                field->setFieldType(types.at(t));
                field->setValue(QStringLiteral("Series %1").arg(i));
            }
            Alarm* alarm = pool.newAlarm();
            alarm->setTodo(sample, KeepInstant);
            alarm->setAlarmTime(start.addSecs(-600));
            Recurrence* rule = pool.newRecurrence();
            rule->is_active = true;
            rule->repeats_every = 1 + i % 3;
            switch (i % 7) {
            case 0: rule->repeats = Daily; break;
            case 1: rule->repeats = Weekly; rule->repeats_on = flags(7, {0, 2, 4}); break;
            case 2: rule->repeats = Monthly; rule->repeats_on = flags(29, {0, 1, 15}); break;
            case 3: rule->repeats = Monthly; rule->repeats_on = flags(14, {0, 2, 8, 10}); break;
            case 4: rule->repeats = Monthly; rule->repeats_on = flags(14, {0, 5, 11}); break;
            case 5: rule->repeats = Monthly; rule->repeats_on = flags(14, {0, 6}); break;
            default: rule->repeats = Yearly; break;
            }
            rule->setSample(sample);
            rule->range_start = sample->start_date;
            rule->range_end = now.addYears(10);
        }
    }
};

// Runs as a program does between two user actions: other work has pushed the store out of
// the processor caches. Without this, 10k tasks stay cache-resident from run to run while
// 50k do not, and the ratio measures the cache size rather than the algorithm.
volatile char evictionSink;

void evictCaches()
{
    static std::vector<char> junk(size_t(256) << 20, 1);
    char sum = 0;
    for (size_t i = 0; i < junk.size(); i += 64) {
        junk[i] = char(junk[i] + 1);
        sum = char(sum + junk[i]);
    }
    evictionSink = sum;
}

// The processor time of the calling thread, in ns.
qint64 threadNs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of one run of the query, set up by prepare.
qint64 timeQuery(Pool& pool, int runs, const std::function<void(Query&)>& prepare, bool readPages = false)
{
    Query* query = pool.newQuery();
    prepare(*query);
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        evictCaches();
        const qint64 started = threadNs();
        query->execute();
        int seen = 0;
        if (readPages) {
            for (int page = 0; page < query->batch_count; ++page)
                seen += query->batch(page).size();
        }
        times.push_back(threadNs() - started);
        if (readPages && seen != query->results->size())
            std::fprintf(stderr, "pages lost results\n");
    }
    pool.deleteQuery(query);
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Paths::setShareDirOverride(QStringLiteral(TAVIX_STAGE_SHARE_DIR));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    Clock::setFixed(now);

    const char* const orderNames[] = {"creation newest first", "creation oldest first", "start latest first",
                                      "start earliest first", "title descending", "title ascending"};
    std::vector<std::string> figures;
    std::map<std::string, std::map<int, qint64>> results;
    const std::string only = qgetenv("QUERYBENCH_ONLY").toStdString();
    // Times the figure when it is asked for.
    auto record = [&](const std::string& figure, int size, const std::function<qint64()>& time) {
        if (!only.empty() && figure.find(only) == std::string::npos)
            return;
        if (std::find(figures.begin(), figures.end(), figure) == figures.end())
            figures.push_back(figure);
        results[figure][size] = time();
    };
    auto queryTime = [&](Pool& pool, const std::function<void(Query&)>& prepare, bool readPages = false) {
        return [&pool, prepare, readPages, runs] { return timeQuery(pool, runs, prepare, readPages); };
    };

    for (int size : sizes) {
        Store store(size);
        Pool& pool = store.pool;
        for (int order = 0; order < 6; ++order) {
            record(std::string("execute(), sort ") + std::to_string(order) + " (" + orderNames[order] + ")", size,
                   queryTime(pool, [order](Query& q) { q.sort_order = order; }));
        }
        record("paged read: undone, start earliest first, pages of 50, every page", size,
               queryTime(pool, [](Query& q) {
                   q.is_done = 0;
                   q.sort_order = SortType::StartDateAsc;
                   q.batch_size = 50;
               }, true));
        record("month page with 100 recurring tasks", size, queryTime(pool, [](Query& q) {
                   q.active_from = QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC);
                   q.active_to = QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59), Qt::UTC);
                   q.with_recurring = true;
                   q.sort_order = SortType::StartDateAsc;
               }));
        record("week page with 100 recurring tasks", size, queryTime(pool, [](Query& q) {
                   q.active_from = QDateTime(QDate(2024, 6, 10), QTime(0, 0), Qt::UTC);
                   q.active_to = QDateTime(QDate(2024, 6, 16), QTime(23, 59, 59), Qt::UTC);
                   q.with_recurring = true;
                   q.sort_order = SortType::StartDateAsc;
               }));
        record("instanceNextTodo(null), 100 series catching up", size, [&pool, runs] {
            std::vector<qint64> rounds;
            for (int run = 0; run < runs; ++run) {
                evictCaches();
                const qint64 started = threadNs();
                pool.instanceNextTodo(nullptr);
                rounds.push_back(threadNs() - started);
            }
            return median(rounds);
        });
    }

    std::printf("TZ=%s, median of %d runs, caches evicted before each run, processor times in ms\n",
                qgetenv("TZ").isNull() ? "(unset)" : qgetenv("TZ").constData(), runs);
    std::printf("%-68s %9s %9s %9s %9s %8s %9s\n", "figure", "1k", "10k", "50k", "100k", "50k/10k", "100k/50k");
    for (const std::string& figure : figures) {
        const auto& row = results[figure];
        std::printf("%-68s %9.2f %9.2f %9.2f %9.2f %8.2f %9.2f\n", figure.c_str(), row.at(1000) / 1e6,
                    row.at(10000) / 1e6, row.at(50000) / 1e6, row.at(100000) / 1e6,
                    double(row.at(50000)) / double(row.at(10000)), double(row.at(100000)) / double(row.at(50000)));
    }
    return 0;
}
