#ifndef TAVIX_TASKCLEANUP_H
#define TAVIX_TASKCLEANUP_H

#include <QList>
#include <QPointer>

class QWidget;

#include "Pool.h"

namespace Tavix {
class Todo;
}

// Deletes the tasks of a clean-up from the pool and writes them out in batches, each in a
// transaction of its own: another program waits for the store file no longer than one
// batch takes. The window, darkened, shows the busy sign meanwhile and keeps
// painting it between batches.
class TaskCleanup
{
public:
    // Tasks deleted and written in the first transaction. Each later batch is sized from
    // how long the one before held the store, so that a write takes about TargetWriteMs on
    // a fast machine and a slow one alike, within MinBatchSize and MaxBatchSize.
    static constexpr int FirstBatchSize = 2000;
    static constexpr int MinBatchSize = 100;
    static constexpr int MaxBatchSize = 20000;
    static constexpr int TargetWriteMs = 400;

    // Deletes the tasks that are not deleted yet, with their alarms, attachments and
    // fields, and writes what the pool holds pending. Returns how many tasks it deleted.
    static int run(const QList<Tavix::Todo*>& tasks, QWidget* window);

private:
    // Writes what is pending; while the store is busy it tries again, painting, for up to
    // the store's busy time-out. False when the changes stay pending.
    static bool write(const QPointer<Tavix::Pool>& pool);
    // The next batch's size after a batch of the size whose write took writeMs.
    static int nextBatchSize(int size, qint64 writeMs);
};

#endif
