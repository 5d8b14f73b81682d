#ifndef TAVIX_SERIESINSTANCING_H
#define TAVIX_SERIESINSTANCING_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

namespace Tavix {
class Recurrence;
}

// Makes the due occurrences of every series of the process's started pool tasks and writes
// them, a few series at a time from the event loop: a store of many series takes seconds,
// and the thread that runs it (the screen's) answers between the steps. Each step holds the
// store lock for about StepMs (at most WritesPerStep occurrences) and writes what it made. A request while a run goes on
// changes nothing: the run takes every series once.
class SeriesInstancing : public QObject
{
    Q_OBJECT

public:
    // How long one step works before it lets the event loop run.
    static constexpr int StepMs = 30;
    // The most occurrences one step makes before it writes them.
    static constexpr int WritesPerStep = 1000;

    explicit SeriesInstancing(QObject* parent = nullptr);

    // Starts a run over the series the pool holds now; false when no started pool is there.
    bool start();
    bool isRunning() const { return !pending.isEmpty(); }

signals:
    // Every series was instanced and written (what the store did not take stays pending
    // in the pool, which tries again).
    void finished();

private:
    void step();

    QList<QPointer<Tavix::Recurrence>> pending;
    QTimer* next;
};

#endif
