#include "SeriesInstancing.h"

#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"

#include <QSet>
#include <QTimer>

SeriesInstancing::SeriesInstancing(QObject* parent)
    : QObject(parent)
    , next(new QTimer(this))
{
    next->setSingleShot(true);
    connect(next, &QTimer::timeout, this, &SeriesInstancing::step);
}

bool SeriesInstancing::start()
{
    // The pool is this thread's: whether it started is known without the store lock, which
    // a background job may hold now. The series are taken at the first step.
    if (!Tavix::Pool::exists() || !Tavix::Pool::instance()->started)
        return false;
    if (!isRunning()) {
        collecting = true;
        next->start(0);
    }
    return true;
}

void SeriesInstancing::step()
{
    bool allMade = false;
    {
        // A background job that holds the store (the home's previews, read anew once the
        // series are made) is not waited for: the screen would not answer meanwhile.
        Tavix::StoreLocker locker(Tavix::StoreLocker::Try);
        if (!locker.isLocked()) {
            next->start(BusyRetryMs);
            return;
        }
        // A pool gone or loaded anew meanwhile took its series with it.
        Tavix::Pool* pool = Tavix::Pool::exists() ? Tavix::Pool::instance() : nullptr;
        if (!pool || !pool->started) {
            collecting = false;
            pending.clear();
            unwritten.clear();
        }
        const bool making = collecting || !pending.isEmpty();
        if (collecting) {
            collecting = false;
            for (Tavix::Recurrence* rule : qAsConst(*pool->recurrences))
                pending.append({rule, 0, 0});
        }
        if (making) {
            QElapsedTimer worked;
            worked.start();
            while (!pending.isEmpty() && worked.elapsed() < StepMs)
                makePiece(pool);
            allMade = pending.isEmpty();
        } else if (!unwritten.isEmpty()) {
            writeSeries(pool);
        }
    }
    if (allMade)
        emit made();
    if (isRunning()) {
        // What shows the new tasks (a query of its own on the store) reads them before
        // the first write step takes the store.
        next->start(allMade ? ShowFirstMs : 0);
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
    const int before = pool->unsynchronized->size();
    const bool caughtUp = pool->catchUp(series.rule.data(), most, &series.made);
    series.records += qMax(0, pool->unsynchronized->size() - before);
    if (!caughtUp && series.made >= Tavix::Pool::MaxInstancesPerCall)
        Tavix::Pool::tellCatchUpCut();
    if (caughtUp || series.made >= Tavix::Pool::MaxInstancesPerCall) {
        if (series.made > 0)
            unwritten.append(series);
        pending.removeFirst();
    }
}

void SeriesInstancing::writeSeries(Tavix::Pool* pool)
{
    QSet<const Tavix::Recurrence*> rules;
    int records = 0;
    while (!unwritten.isEmpty() && (rules.isEmpty() || records + unwritten.first().records <= WritesPerStep)) {
        const Series series = unwritten.takeFirst();
        if (series.rule) {
            rules.insert(series.rule.data());
            records += series.records;
        }
    }
    if (!rules.isEmpty())
        pool->synchronizeSeries(rules);
}
