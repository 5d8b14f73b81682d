// Opening a task list over 10k and 50k stored tasks: the time from setDataset(Things) to
// the first paint of the page on the list view, for sort orders 0 and 5, with the default
// page size and with all tasks on one page. The reference, measured in the same run, does
// the least any list over the store must do: the same query through the same worker hop,
// then a plain QListView over a QStandardItemModel holding the page's titles, up to its
// first paint. `query=` is Query::execute() alone on the GUI thread, for the record.
// Offscreen, in a scratch home folder. Usage: listbench [runs]
#include "BenchSupport.h"
#include "Config.h"
#include "Paths.h"
#include "Pool.h"
#include "Query.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TodoListView.h"
#include "TodoModel.h"
#include "TodoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);

    for (int tasks : {10000, 50000}) {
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
    delete Tavix::Pool::instance();
    return 0;
}
