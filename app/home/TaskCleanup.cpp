#include "TaskCleanup.h"

#include "BusyVeil.h"
#include "Dialogs.h"
#include "Pool.h"
#include "ProgressIndicator.h"
#include "SqliteConnector.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// How long a busy store is left alone before the batch is tried again.
const int BusyPauseMs = 50;

void paintBetweenBatches(int pauseMs = 0)
{
    if (pauseMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop pause;
    QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int TaskCleanup::run(const QList<Tavix::Todo*>& chosen, QWidget* window)
{
    if (!Tavix::Pool::exists())
        return 0;
    // Batches of neighbouring rows: each transaction then writes a few stretches of the
    // file rather than pages all over it, and no page is written again by a later batch.
    QList<Tavix::Todo*> tasks = chosen;
    std::sort(tasks.begin(), tasks.end(),
              [](const Tavix::Todo* one, const Tavix::Todo* other) { return one->todo_id < other->todo_id; });
    QPointer<Tavix::Pool> pool(Tavix::Pool::instance());
    QPointer<QWidget> busyWindow(window);
    QPointer<BusyVeil> veil;
    if (busyWindow) {
        veil = new BusyVeil(busyWindow);
        Tavix::Platform::setProgressIndicator(busyWindow, true);
        busyWindow->repaint();
    }
    int deleted = 0;
    int first = 0;
    int batchSize = FirstBatchSize;
    bool writing = true;
    const int generation = pool->storeGeneration();
    bool replaced = false;
    // Another file put at the store's path has tasks of its own under the same ids: the
    // clean-up stops, and what it deleted so far reaches that file only where it is the same
    // task. Looked at before each batch and after a write that failed, the last one's too.
    const auto storeReplaced = [&pool, generation] {
        return pool && (pool->awaitsFollow() || pool->storeGeneration() != generation);
    };
    do {
        if (!pool)
            break;
        replaced = storeReplaced();
        if (replaced)
            break;
        const int end = writing ? qMin(first + batchSize, tasks.size()) : tasks.size();
        {
            Tavix::StoreLocker locker;
            QList<Tavix::Todo*> batch;
            batch.reserve(end - first);
            for (int at = first; at < end; ++at) {
                if (!tasks.at(at)->is_deleted)
                    batch.append(tasks.at(at));
            }
            pool->deleteTodos(batch);
            deleted += batch.size();
        }
        const int size = end - first;
        first = end;
        // A batch that the store did not take stays pending for the pool's own retry; the
        // tasks left are deleted all the same and go with it.
        if (writing) {
            QElapsedTimer written;
            written.start();
            writing = write(pool);
            batchSize = nextBatchSize(size, written.elapsed());
            replaced = !writing && storeReplaced();
            if (replaced)
                break;
        }
        if (first < tasks.size() && writing) {
            // Between batches the store is free, and whatever runs meanwhile may end the
            // pool (and its records with it).
            paintBetweenBatches();
        }
    } while (first < tasks.size());
    delete veil;
    if (busyWindow)
        Tavix::Platform::setProgressIndicator(busyWindow, false);
#ifdef __GLIBC__
    // What the written deletes let go of, and the batches' own work, goes back to the
    // system rather than staying with the allocator for allocations that a home showing
    // fewer tasks does not make.
    malloc_trim(0);
#endif
    if (replaced) {
        tWarning() << "The task store was replaced during a clean-up; it stopped after" << deleted << "of"
                   << tasks.size() << "tasks.";
        Dialogs::warning(busyWindow, QCoreApplication::translate("TaskCleanup", "Clean-up stopped"),
                         QCoreApplication::translate("TaskCleanup",
                                                     "The task store was replaced by another file while the clean-up "
                                                     "ran. It stopped after deleting %n of the chosen tasks; the "
                                                     "tasks of the new file are left as they are.",
                                                     nullptr, deleted),
                         QMessageBox::Ok);
    }
    return deleted;
}

bool TaskCleanup::write(const QPointer<Tavix::Pool>& pool)
{
    QElapsedTimer waited;
    waited.start();
    while (!pool->synchronizeToDatabase()) {
        if (!pool->getDatabaseConnector()->lastWriteWasBusy()
            || waited.elapsed() >= Tavix::SqliteConnector::BusyTimeoutMs)
            return false;
        paintBetweenBatches(BusyPauseMs);
        if (!pool)
            return false;
    }
    return true;
}

int TaskCleanup::nextBatchSize(int size, qint64 writeMs)
{
    const qint64 scaled = qint64(size) * TargetWriteMs / qMax<qint64>(writeMs, 1);
    // Grows at most fourfold at a time: a write that was quick by chance says little.
    return int(qBound<qint64>(MinBatchSize, qMin(scaled, qint64(size) * 4), MaxBatchSize));
}
