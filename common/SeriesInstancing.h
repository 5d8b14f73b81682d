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
// thread that runs it (the screen's) answers between the steps. All under the store lock:
// - first every series is made, a series' catch-up in pieces of OccurrencesPerPiece, for
//   about StepMs a step; then made() (the pool holds every occurrence: what shows them can
//   show them now, and the writing waits ShowFirstMs for them);
// - then they are written, whole series at a time (Tavix::Pool::synchronizeSeries), about
//   WritesPerStep records a step; then finished().
// Each series makes at most Tavix::Pool::MaxInstancesPerCall occurrences a run, as one call
// of Tavix::Pool::instanceNextTodo does. A request while a run goes on changes nothing: the
// run takes every series once.
class SeriesInstancing : public QObject
{
    Q_OBJECT

public:
    // How long one step makes occurrences.
    static constexpr int StepMs = 10;
    // The most records (tasks with their alarms and fields) one step writes, give or take a
    // series: a write takes about 7 us a record.
    static constexpr int WritesPerStep = 2000;
    static constexpr int OccurrencesPerPiece = 25;
    // How soon a step that found the store held by a background job tries again.
    static constexpr int BusyRetryMs = 5;
    // How long the writing waits after made().
    static constexpr int ShowFirstMs = 100;

    explicit SeriesInstancing(QObject* parent = nullptr);

    // Starts a run over the series the pool holds now; false when no started pool is there.
    bool start();
    bool isRunning() const { return collecting || !pending.isEmpty() || !unwritten.isEmpty(); }

signals:
    // Every series was made; some may wait to be written.
    void made();
    // Every series was instanced and written (what the store did not take stays pending
    // in the pool, which tries again).
    void finished();

private:
    struct Series
    {
        QPointer<Tavix::Recurrence> rule;
        int made = 0;
        // The records its occurrences added to the pool's write list.
        int records = 0;
    };

    void step();
    // One piece of the first pending series; once caught up it waits to be written.
    void makePiece(Tavix::Pool* pool);
    // The first series that wait, about WritesPerStep records of them.
    void writeSeries(Tavix::Pool* pool);

    // The series are still to be taken from the pool.
    bool collecting = false;
    QList<Series> pending;
    QList<Series> unwritten;
    QTimer* next;
};

#endif
