// Opening a task list over 10k and 50k stored tasks: the time from setDataset(Things) to
// the first paint of the page on the list view, beside Query::execute() alone with the
// same members, for sort orders 0 and 5, with the default page size and with all tasks
// on one page. Offscreen, in a scratch home folder. Usage: listbench [runs]
#include "BenchSupport.h"
#include "Config.h"
#include "Paths.h"
#include "Pool.h"
#include "Query.h"
#include "StoreLocker.h"
#include "TodoListView.h"
#include "TodoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Stops its loop at the list view's first paint after arm().
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* viewport) { viewport->installEventFilter(this); }
    void arm(QEventLoop* loop)
    {
        m_loop = loop;
        m_painted = false;
    }
    bool painted() const { return m_painted; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_loop && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop = nullptr;
    bool m_painted = false;
};

double openList(TodoView* view, PaintWatch* watch)
{
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    // The page's paint comes with showing it; the watch waits for the page, then for it.
    bool shown = false;
    const QMetaObject::Connection connection =
        QObject::connect(view, &TodoView::pageShown, [&shown, watch, &loop]() {
            shown = true;
            if (watch->painted())
                loop.quit();
        });
    watch->arm(nullptr);
    view->setDataset(TodoViewDataset::Things);
    watch->arm(&loop);
    while (!shown || !watch->painted())
        loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    return ms;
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
                PaintWatch watch(list->viewport());
                std::vector<double> opens;
                std::vector<double> queries;
                openList(&view, &watch); // warm-up
                for (int run = 0; run < runs; ++run) {
                    opens.push_back(openList(&view, &watch));
                    queries.push_back(queryAlone(sortOrder, pageSize));
                }
                const double open = median(opens);
                const double query = median(queries);
                std::printf("tasks=%d sort=%d page=%d open=%.1f query=%.1f ratio=%.2f\n", tasks, sortOrder, pageSize,
                            open, query, open / query);
                std::fflush(stdout);
            }
        }
    }
    delete Tavix::Pool::instance();
    return 0;
}
