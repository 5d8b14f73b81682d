#ifndef TAVIX_TASKINSTANCER_H
#define TAVIX_TASKINSTANCER_H

#include <QDateTime>
#include <QObject>

class QTimer;

// Makes recurring tasks into real ones at the service's start and then about once a day.
// When the main program answers on "TavixLocalService" it is asked to instance its own
// pool ("START_TASK_INSTANCING"); otherwise the service instances through a pool of its
// own, but only while it holds the store's owner lock (Tavix::PoolOwnerLock), so that a
// main program starting meanwhile waits for the result instead of instancing the same
// recurrence again. A run that could not take place (the main program holds the store
// while it starts) is tried again every RetryDelayMs until it took place.
class TaskInstancer : public QObject
{
    Q_OBJECT

public:
    static const int TickIntervalMs = 60000;
    static const int TicksPerCheck = 5;
    static const qint64 RunIntervalSecs = 86400;
    static const int RetryDelayMs = 10000;
    static const QByteArray Command;

    explicit TaskInstancer(QObject* parent = nullptr);
    ~TaskInstancer() override;

    // When the last run began; invalid before the first run.
    QDateTime lastRunTime() const { return lastRun; }

private slots:
    void instancerTimerTick();
    void instanceTasks();

private:
    bool instanceInOwnPool();

    QDateTime lastRun;
    QTimer* timer;
    QTimer* retry;
    quint16 tickCountdown = TicksPerCheck;
};

#endif
