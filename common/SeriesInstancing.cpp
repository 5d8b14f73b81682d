#include "SeriesInstancing.h"

#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"

#include <QTimer>

SeriesInstancing::SeriesInstancing(QObject* parent)
    : QObject(parent)
    , next(new QTimer(this))
{
    next->setSingleShot(true);
    next->setInterval(0);
    connect(next, &QTimer::timeout, this, &SeriesInstancing::step);
}

bool SeriesInstancing::start()
{
    Tavix::StoreLocker locker;
    if (!Tavix::Pool::exists() || !Tavix::Pool::instance()->started)
        return false;
    if (isRunning())
        return true;
    for (Tavix::Recurrence* rule : qAsConst(*Tavix::Pool::instance()->recurrences))
        pending.append(rule);
    next->start();
    return true;
}

void SeriesInstancing::step()
{
    {
        Tavix::StoreLocker locker;
        // A pool gone or loaded anew meanwhile took its series with it.
        Tavix::Pool* pool = Tavix::Pool::exists() ? Tavix::Pool::instance() : nullptr;
        if (!pool || !pool->started)
            pending.clear();
        QElapsedTimer worked;
        worked.start();
        // Writing costs more than making: a step makes what it writes within about StepMs.
        while (!pending.isEmpty() && worked.elapsed() < StepMs / 2 && pool->pendingChanges() < WritesPerStep) {
            const QPointer<Tavix::Recurrence> rule = pending.takeFirst();
            if (rule && !rule->is_deleted)
                pool->instanceNextTodo(rule.data());
        }
        if (pool)
            pool->synchronizeToDatabase();
    }
    if (!pending.isEmpty()) {
        next->start();
        return;
    }
    emit finished();
}
