#ifndef TAVIX_TASKINSTANCER_H
#define TAVIX_TASKINSTANCER_H

#include <QDateTime>
#include <QObject>

class QTimer;

// Makes recurring tasks into real ones at the service's start and then at every local
// midnight: a single-shot timer sleeps until the next one (at most MaxSleepMs at a time),
// and dayCheck() runs when the local date is no longer that of the last run, or the clock
// moved a day or more from it. The service calls dayCheck() when the clock or the zone
// changed as well.
// When the main program answers on "TavixLocalService" it is asked to instance its own
// pool ("START_TASK_INSTANCING"); otherwise the service reads the store into a pool of its
// own and instances there without holding the store, so that a main program starting
// meanwhile loads beside it. Only the write takes the store's owner lock
// (Tavix::PoolOwnerLock), and only when nobody else wrote since the read: a main program
// that took the store meanwhile instances it itself, and never the same recurrence twice.
// A run that could not take place (the main program holds the store, or the store changed
// under the read) is tried again every RetryDelayMs until it took place.
class TaskInstancer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxSleepMs = 3 * 3600 * 1000;
    static constexpr qint64 RunIntervalSecs = 86400;
    static constexpr int RetryDelayMs = 10000;
    static const QByteArray Command;

    explicit TaskInstancer(QObject* parent = nullptr);
    ~TaskInstancer() override;

    // When the last run began; invalid before the first run.
    QDateTime lastRunTime() const { return lastRun; }
    // When the next check comes, in milliseconds from now.
    int sleepMs() const;

signals:
    // A run took place: new tasks, and with them new alarms, may be in the store.
    void instanced();

public slots:
    // Runs when a new day began since the last run, and sets the timer to the next midnight.
    void dayCheck();

private slots:
    void instanceTasks();

private:
    bool instanceInOwnPool();
    void armForMidnight();

    QDateTime lastRun;
    QTimer* timer;
    QTimer* retry;
};

#endif
