// Opening a task list over 10k and 50k stored tasks: the time from setDataset(Things) to
// the first paint of the page on the list view, for sort orders 0 and 5, with the default
// page size and with all tasks on one page. The reference, measured in the same run, does
// the least any list over the store must do: the same query through the same worker hop,
// then a plain QListView over a QStandardItemModel holding the page's titles, up to its
// first paint. `query=` is Query::execute() alone on the GUI thread, for the record.
//
// case=cleanup: each clean-up rule of the list's menu (rows 0-4) on a Things list at 10k
// and 50k tasks (10 % done, 100 series, an attachment on every tenth task), from the tap
// on the rule, answered Yes, until the slot returns with the rows gone from the file;
// against a bare SQLite transaction deleting the same tasks with their fields, alarms and
// attachments (and, for row 4, the series) in the same run. `deleted=` counts the tasks
// gone; `held_ms=` is the longest that another connection, asking to write all along,
// waited for the store during the clean-ups; `rss_after_over_before=` the resident memory
// once the clean-up returned, its deletes written, over the same just before the tap
// (median of the runs; goal at most 1.0: what the deleted records kept goes back).
//
// Offscreen, in a scratch home folder. Usage: listbench [runs] [open|cleanup]
#include "BenchSupport.h"
#include "Clock.h"
#include "Config.h"
#include "Dialogs.h"
#include "Paths.h"
#include "Pool.h"
#include "Query.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TodoListView.h"
#include "TodoModel.h"
#include "TodoView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QListWidget>
#include <QTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Stops its loop at the list view's first paint of a new page: it arms when the model
// takes the page's rows, so a paint of the old page does not count.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget* viewport, QAbstractItemModel* model)
    {
        viewport->installEventFilter(this);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this]() { m_armed = true; });
    }
    void start(QEventLoop* loop)
    {
        m_loop = loop;
        m_armed = false;
        m_painted = false;
    }
    bool painted() const { return m_painted; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_armed && !m_painted) {
            m_painted = true;
            m_loop->quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop = nullptr;
    bool m_armed = false;
    bool m_painted = false;
};

double openList(TodoView* view, PaintWatch* watch)
{
    // What the previous open left to do is not this one's work.
    QCoreApplication::processEvents();
    QEventLoop loop;
    watch->start(&loop);
    QElapsedTimer timer;
    timer.start();
    view->setDataset(TodoViewDataset::Things);
    if (!watch->painted())
        loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

double queryAlone(int sortOrder, int pageSize)
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Query* query = pool->newQuery();
    query->sort_order = sortOrder;
    query->batch_size = pageSize;
    QElapsedTimer timer;
    timer.start();
    query->execute();
    const double ms = timer.nsecsElapsed() / 1e6;
    pool->deleteQuery(query);
    return ms;
}

// The floor: the query on a worker of the global pool, and on its answer a plain list
// painting the page's titles.
double plainList(QListView* list, PaintWatch* watch, QStandardItemModel* model, int sortOrder, int pageSize)
{
    QCoreApplication::processEvents();
    model->clear();
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Query* query = pool->newQuery();
    query->sort_order = sortOrder;
    query->batch_size = pageSize;
    QEventLoop loop;
    watch->start(&loop);
    QObject::connect(query, &Tavix::Query::queryFinished, list, [query, model]() {
        const QList<Tavix::Todo*> page = query->batch(0);
        QList<QStandardItem*> items;
        items.reserve(page.size());
        for (Tavix::Todo* task : page)
            items.append(new QStandardItem(task->readableFormatString()));
        model->invisibleRootItem()->appendRows(items);
    });
    QElapsedTimer timer;
    timer.start();
    query->executeInBackground();
    if (!watch->painted())
        loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    pool->deleteQuery(query);
    return ms;
}


// --- Clean-up -------------------------------------------------------------------------

const char* const CleanupTables[][2] = {{"TODO_PROJECT", "todo_id"}, {"ALARM", "alarm_id"}, {"FIELD", "field_id"},
                                        {"BINARY", "binary_id"}, {"RECURRENCE", "recurrence_id"}};

// Another program that asks to write all along: the longest it waited for the store.
class StoreHoldProbe
{
public:
    explicit StoreHoldProbe(const QString& path)
        : m_path(path.toUtf8())
    {
    }
    ~StoreHoldProbe() { stop(); }

    void start()
    {
        stop();
        m_running = true;
        m_thread = std::thread([this] { probe(); });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    double longestWaitMs() const { return m_longest / 1000.0; }

private:
    void probe()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(m_path.constData(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        // Asks again every millisecond while the store is held, as a program waiting on it would.
        sqlite3_busy_handler(db, [](void*, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        }, nullptr);
        while (m_running) {
            const auto asked = std::chrono::steady_clock::now();
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - asked).count();
                m_longest = std::max<long long>(m_longest, waited);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_close(db);
    }

    QByteArray m_path;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<long long> m_longest{0};
};

// The ids of every row of the tables the clean-up touches, one set per table.
QVector<QSet<qint64>> storedIds(const QString& path)
{
    QVector<QSet<qint64>> ids;
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    for (const auto& table : CleanupTables) {
        QSet<qint64> one;
        sqlite3_stmt* select = nullptr;
        const QByteArray sql = QByteArray("SELECT ") + table[1] + " FROM " + table[0];
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        while (select && sqlite3_step(select) == SQLITE_ROW)
            one.insert(sqlite3_column_int64(select, 0));
        sqlite3_finalize(select);
        ids.append(one);
    }
    sqlite3_close(db);
    return ids;
}

// The spread store with an attachment on every tenth task.
bool makeCleanupStore(const QString& path, int tasks)
{
    QFile::remove(path);
    if (!generateTaskDatabase(path, tasks, Tavix::Clock::currentDateTime()))
        return false;
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && executeSql(db, "INSERT INTO BINARY (todo_id, last_mod_date, note, type, size, data, is_deleted) "
                          "SELECT todo_id, '2011-03-01 10:00:00.000', 'Photo', 1, 64, zeroblob(64), 0 "
                          "FROM TODO_PROJECT WHERE is_sample = 0 AND todo_id % 10 = 3");
    sqlite3_close(db);
    return ok;
}

// The bare delete: the tasks with their alarms, fields and attachments, and the series,
// by id in one transaction.
bool bareDelete(const QString& path, const QList<qint64>& tasks, const QList<qint64>& rules)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK && executeSql(db, "BEGIN IMMEDIATE")
        && executeSql(db, "CREATE TEMP TABLE gone (id INTEGER PRIMARY KEY)")
        && executeSql(db, "CREATE TEMP TABLE gone_rules (id INTEGER PRIMARY KEY)");
    const auto fill = [db, &ok](const char* sql, const QList<qint64>& ids) {
        sqlite3_stmt* insert = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) == SQLITE_OK;
        for (int at = 0; ok && at < ids.size(); ++at) {
            sqlite3_bind_int64(insert, 1, ids.at(at));
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    };
    fill("INSERT INTO gone VALUES (?)", tasks);
    fill("INSERT INTO gone_rules VALUES (?)", rules);
    ok = ok && executeSql(db, "DELETE FROM ALARM WHERE todo_id IN gone")
        && executeSql(db, "DELETE FROM FIELD WHERE todo_id IN gone")
        && executeSql(db, "DELETE FROM BINARY WHERE todo_id IN gone")
        && executeSql(db, "DELETE FROM TODO_PROJECT WHERE todo_id IN gone")
        && executeSql(db, "DELETE FROM RECURRENCE WHERE recurrence_id IN gone_rules") && executeSql(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The copy reaches the disk before it is measured: the first commit on it would otherwise
// write out the whole file, which a program's own store never asks of it.
void copyStore(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    QFile copy(to);
    if (copy.open(QIODevice::ReadWrite))
        ::fsync(copy.handle());
}

// A Things list over a freshly loaded copy of the store, its clean-up dialog open.
class CleanupScene
{
public:
    bool open(const QString& pristine)
    {
        view.reset();
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
        copyStore(pristine, Tavix::Paths::databaseFile());
        if (!Tavix::Pool::instance()->start())
            return false;
        view = std::make_unique<TodoView>();
        view->resize(800, 424);
        view->show();
        bool shown = false;
        QEventLoop loop;
        QObject::connect(view.get(), &TodoView::pageShown, &loop, [&shown, &loop] {
            shown = true;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        view->setDataset(TodoViewDataset::Things);
        if (!shown)
            loop.exec();
        if (!shown)
            return false;
        view->findChild<QAction*>(QStringLiteral("actionCleanup"))->trigger();
        for (QDialog* dialog : view->findChildren<QDialog*>()) {
            if (dialog->isVisible() && dialog->windowTitle() == QLatin1String("Select cleanup type"))
                rules = dialog->findChild<QListWidget*>();
        }
        QCoreApplication::processEvents();
        return rules != nullptr;
    }

    // The tap on the rule; the confirmation is answered Yes.
    void choose(int rule) { emit rules->clicked(rules->model()->index(rule, 0)); }

private:
    std::unique_ptr<TodoView> view;
    QListWidget* rules = nullptr;
};

bool cleanupCases(int runs)
{
    Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Yes)); });
    Config::instance()->taskListSortBy = 0;
    Config::instance()->listBatchSize = 50;
    QDir().mkpath(Tavix::Paths::userDataDir());
    const QString pristine = Tavix::Paths::userDataDir() + QStringLiteral("/cleanup-pristine.db");
    const QString referenceFile = Tavix::Paths::userDataDir() + QStringLiteral("/cleanup-reference.db");
    for (int tasks : {10000, 50000}) {
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
        if (!makeCleanupStore(pristine, tasks)) {
            std::fprintf(stderr, "cannot set up a store of %d tasks\n", tasks);
            return false;
        }
        const QVector<QSet<qint64>> before = storedIds(pristine);
        for (int rule = 0; rule < 5; ++rule) {
            CleanupScene scene;
            StoreHoldProbe probe(Tavix::Paths::databaseFile());
            // A first clean-up tells which rows the rule deletes; the reference deletes the same.
            if (!scene.open(pristine))
                return false;
            scene.choose(rule);
            const QVector<QSet<qint64>> after = storedIds(Tavix::Paths::databaseFile());
            QList<qint64> goneTasks = (before[0] - after[0]).values();
            QList<qint64> goneRules = (before[4] - after[4]).values();
            copyStore(pristine, referenceFile);
            if (!bareDelete(referenceFile, goneTasks, goneRules) || storedIds(referenceFile) != after) {
                std::fprintf(stderr, "the bare delete of rule %d does not leave the clean-up's rows\n", rule);
                return false;
            }
            const QByteArray fields = QStringLiteral("case=cleanup rule=%1 tasks=%2 deleted=%3")
                                          .arg(rule).arg(tasks).arg(goneTasks.size()).toUtf8();
            // The resident memory just before each clean-up and once it has returned, its
            // deletes written.
            long residentBefore = 0;
            std::vector<double> residentRatios;
            benchAgainstReference(runs, fields,
                {"cleanup",
                 [&scene, rule, &residentBefore, &residentRatios] {
                     scene.choose(rule);
                     residentRatios.push_back(double(residentKiB()) / double(qMax(residentBefore, 1L)));
                 },
                 [&scene, &probe, &pristine, &residentBefore] {
                     if (!scene.open(pristine))
                         std::fprintf(stderr, "cannot open the list\n");
                     probe.start();
                     residentBefore = residentKiB();
                 }},
                {"bare_delete", [&] { bareDelete(referenceFile, goneTasks, goneRules); },
                 [&] {
                     probe.stop();
                     copyStore(pristine, referenceFile);
                 }},
                [&probe, &residentRatios] {
                     return QByteArray("held_ms=") + QByteArray::number(probe.longestWaitMs(), 'f', 1)
                         + " rss_after_over_before=" + QByteArray::number(median(residentRatios), 'f', 3)
                         + " goal_rss_after_over_before=1.0";
                });
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    for (int tasks : {10000, 50000}) {
        if (only == "cleanup")
            break;
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
        QDir().mkpath(Tavix::Paths::userDataDir());
        QFile::remove(Tavix::Paths::databaseFile());
        if (!generateTaskDatabase(Tavix::Paths::databaseFile(), tasks) || !Tavix::Pool::instance()->start()) {
            std::fprintf(stderr, "cannot set up a store of %d tasks\n", tasks);
            return 1;
        }
        for (int pageSize : {50, 0}) {
            for (int sortOrder : {0, 5}) {
                Config::instance()->taskListSortBy = sortOrder;
                Config::instance()->listBatchSize = pageSize;
                TodoView view;
                view.resize(800, 424);
                view.show();
                auto* list = view.findChild<TodoListView*>();
                // The model is the list view's from the first page on.
                PaintWatch watch(list->viewport(), view.findChild<TodoModel*>());
                QStandardItemModel plainModel;
                QListView plain;
                plain.setModel(&plainModel);
                plain.setUniformItemSizes(true);
                plain.resize(800, 424);
                plain.show();
                PaintWatch plainWatch(plain.viewport(), &plainModel);
                std::vector<double> opens;
                std::vector<double> floors;
                std::vector<double> queries;
                openList(&view, &watch); // warm-up
                plainList(&plain, &plainWatch, &plainModel, sortOrder, pageSize);
                for (int run = 0; run < runs; ++run) {
                    opens.push_back(openList(&view, &watch));
                    floors.push_back(plainList(&plain, &plainWatch, &plainModel, sortOrder, pageSize));
                    queries.push_back(queryAlone(sortOrder, pageSize));
                }
                const double open = median(opens);
                const double floor = median(floors);
                const double query = median(queries);
                std::printf("tasks=%d sort=%d page=%d open=%.2f plain_list=%.2f query=%.2f ratio=%.2f\n", tasks,
                            sortOrder, pageSize, open, floor, query, open / floor);
                std::fflush(stdout);
            }
        }
    }
    if (only != "open" && !cleanupCases(runs))
        return 1;
    if (Tavix::Pool::exists())
        delete Tavix::Pool::instance();
    return 0;
}
