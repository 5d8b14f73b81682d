#ifndef TAVIX_TASKINSTANCER_H
#define TAVIX_TASKINSTANCER_H

#include <QDateTime>
#include <QObject>
#include <QProcess>

class QTimer;

// Makes recurring tasks into real ones at the service's start and then at every local
// midnight: a single-shot timer sleeps until the next one (at most MaxSleepMs at a time),
// and dayCheck() runs when the local date is no longer that of the last run, or the clock
// moved a day or more from it. The service calls dayCheck() when the clock or the zone
// changed as well.
// When the main program answers on "TavixLocalService" it is asked to instance its own
// pool ("START_TASK_INSTANCING"). Otherwise a process of the service's own (InstancingRun,
// started from program) reads the store and instances there; should a main program take
// the store while that process still reads, the process is ended and the main program is
// asked, as soon as it answers. The service itself never holds the store's records.
// A run that could not take place is tried again: within seconds while a main program
// holds the store (it answers once it has loaded it), every RetryDelayMs otherwise.
class TaskInstancer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxSleepMs = 3 * 3600 * 1000;
    static constexpr qint64 RunIntervalSecs = 86400;
    static constexpr int RetryDelayMs = 10000;
    // A main program that holds the store is asked at once; while it does not answer yet
    // (it answers once it has started) again every FirstAskDelayMs for up to
    // AskWhileStartingMs, then every RetryDelayMs.
    static constexpr int FirstAskDelayMs = 100;
    static constexpr int AskWhileStartingMs = 30000;
    static const QByteArray Command;

    // program: the service's program, which makes the runs of its own.
    explicit TaskInstancer(const QString& program, QObject* parent = nullptr);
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
    void startRun(const QDateTime& startedAt);
    void watchOwner();
    void runEnded(int exitCode, QProcess::ExitStatus status);
    void waitForMainProgram();
    void ranAt(const QDateTime& startedAt);
    void armForMidnight();

    const QString program;
    QDateTime lastRun;
    QTimer* timer;
    QTimer* retry;
    // The run's process while it goes on, and the look at the store's owner during its read.
    QProcess* run = nullptr;
    QTimer* ownerWatch;
    QDateTime runStartedAt;
    bool runWrites = false;
    bool runEndedForMainProgram = false;
    int askedForMs = 0;
    bool askedOnce = false;
    bool heldTold = false;
};

#endif
