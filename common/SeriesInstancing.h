#ifndef TAVIX_SERIESINSTANCING_H
#define TAVIX_SERIESINSTANCING_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

namespace Tavix {
class Pool;
class Recurrence;
}

// Makes the due occurrences of every series of the process's started pool tasks and writes
// them, a few at a time from the event loop: a store of many series takes seconds, and the
// thread that runs it (the screen's) answers between the steps. A step makes occurrences,
// a series' catch-up in pieces of OccurrencesPerPiece, for about StepMs or until about
// WritesPerStep records wait, then writes them, all under the store lock. Each series
// makes at most Tavix::Pool::MaxInstancesPerCall occurrences a run, as one call of
// Tavix::Pool::instanceNextTodo does. A request while a run goes on changes nothing: the
// run takes every series once.
class SeriesInstancing : public QObject
{
    Q_OBJECT

public:
    // How long one step makes occurrences before it writes them.
    static constexpr int StepMs = 10;
    // The most records (tasks with their alarms and fields) one step writes, give or take a
    // piece: a write takes about 25 us a record.
    static constexpr int WritesPerStep = 750;
    static constexpr int OccurrencesPerPiece = 25;

    explicit SeriesInstancing(QObject* parent = nullptr);

    // Starts a run over the series the pool holds now; false when no started pool is there.
    bool start();
    bool isRunning() const { return !pending.isEmpty(); }

signals:
    // Every series was instanced and written (what the store did not take stays pending
    // in the pool, which tries again).
    void finished();

private:
    struct Series
    {
        QPointer<Tavix::Recurrence> rule;
        int made = 0;
    };

    void step();
    // One piece of the first pending series; it leaves the list once caught up.
    void makePiece(Tavix::Pool* pool);

    QList<Series> pending;
    QTimer* next;
};

#endif
