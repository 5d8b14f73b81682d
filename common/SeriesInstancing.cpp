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
        pending.append({rule, 0});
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
        while (!pending.isEmpty() && worked.elapsed() < StepMs && pool->pendingChanges() < WritesPerStep)
            makePiece(pool);
        if (pool)
            pool->synchronizeToDatabase();
    }
    if (!pending.isEmpty()) {
        next->start();
        return;
    }
    emit finished();
}

void SeriesInstancing::makePiece(Tavix::Pool* pool)
{
    Series& series = pending.first();
    if (!series.rule || series.rule->is_deleted) {
        pending.removeFirst();
        return;
    }
    const int most = qMin(OccurrencesPerPiece, Tavix::Pool::MaxInstancesPerCall - series.made);
    if (pool->catchUp(series.rule.data(), most, &series.made)) {
        pending.removeFirst();
    } else if (series.made >= Tavix::Pool::MaxInstancesPerCall) {
        Tavix::Pool::tellCatchUpCut();
        pending.removeFirst();
    }
}
