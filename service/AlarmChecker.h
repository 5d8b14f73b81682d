#ifndef TAVIX_ALARMCHECKER_H
#define TAVIX_ALARMCHECKER_H

#include "Alarm.h"
#include "AlarmLedger.h"
#include "Todo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QThread>
#include <QVector>

#include <memory>

class DueAlarms;
class QSqlQuery;
class StoreWatch;
class QTimer;
class ServiceSettings;

namespace Tavix {
class DatabaseQuery;
class SqliteConnector;
} // namespace Tavix

// Finds the alarms that are due and hands them one at a time to the alarm window; writes
// the user's answer and tells the main program.
//
// The first pass comes at once when the event loop runs. A pass asks the database
// (connection "AlarmChecker") for the first alarm of each task that may ring (DueAlarms)
// and queues the tasks whose alarm time has come, from DueWindowSecs before the first pass
// on: an alarm that a busy pass or a snooze left in the past still rings. At the first
// pass the older ones were missed while the service was off; they are told in one system
// note, which is withdrawn at the pass that finds every one of them answered (in the home,
// the editor or anywhere else that wrote the store).
//
// Between passes the checker sleeps: one single-shot timer is set to the next alarm time
// in the store after the last pass, at most MaxSleepMs ahead (a pass then only sets it
// again). An answer sets it again (a snooze may be the next alarm); so does wake(), which
// the service calls when the main program tells of a change in the store and when the
// clock or the zone changed: wake() makes a pass once the store has been quiet for
// WakeSettleMs, and at the latest WakeLatestMs after the first wake, so that a write in many
// steps (the main program instancing a long list of series) makes one pass at its end
// instead of one at each step, each holding the file against the next step. A write of the store that no
// notice told of (a notice lost on its way) ends the sleep all the same: the store file is
// watched (StoreWatch), and a change that the connection sees as a new version of the file
// makes a pass. A store replaced by another file (a sync tool, a restored backup) is
// followed: at each wake, each change seen by the watch and each write, a file at the
// store's path that is no longer the one open is opened instead and looked at at once. Without a watch the sleep lasts at most UnwatchedSleepMs. The settings file is watched; the
// checker stops when the service is turned off there.
//
// Across runs the checker keeps its ledger (AlarmLedger): after each pass and each answer
// it records the last pass's instant and the tasks whose alarm is shown or waits. At the
// first pass of the next run only the alarms that fell due after that instant count as
// missed, so none is told twice, and an alarm that was showing or waiting when the service
// died rings again. Without a readable ledger every alarm older than the window counts.
//
// An answer that the store refuses (a full disk, another program holding the file) is kept
// in memory and offered again at each pass until it is stored; meanwhile its snooze rings
// at its time, also while the store cannot be read at all, and only once: left unanswered,
// it is left missed as any alarm.
//
// An alarm that rang without an answer because its window could not be shown stays in the
// store as it is, missed (the main program lists it so), and is not queued again while its
// row holds the time it rang at.
//
// The object, its timer and its connection live on the main thread; the thread itself only
// runs an empty event loop.
class AlarmChecker : public QThread
{
    Q_OBJECT

public:
    static constexpr int PassIntervalMs = 20000;
    // The longest sleep between passes: the service looks at the store at least once an hour.
    static constexpr int MaxSleepMs = 3600 * 1000;
    // The longest sleep while the system gives no watch of the store.
    static constexpr int UnwatchedSleepMs = 60 * 1000;
    static constexpr int DueWindowSecs = 30;
    static constexpr int WakeSettleMs = 150;
    static constexpr int WakeLatestMs = 1000;
    static const QString LocalServiceName;

    AlarmChecker();
    ~AlarmChecker() override;

    // The queued task ids, the head being shown or next to show.
    QVector<int> queuedTodoIds() const { return queue; }
    // When the next pass comes, in milliseconds from now; -1 while none is set.
    int sleepMs() const;

signals:
    void openAlarm(Tavix::Todo* todo, Tavix::Alarm* alarm, bool isLast);
    // How many alarms wait behind the one shown; emitted when that number changes.
    void waitingChanged(int waiting);

public slots:
    void nextActiveAlarm(bool dropHead);
    void shutdown();
    void updateTodoAlarm(Tavix::Todo* todo, Tavix::Alarm* alarm);
    // The alarm shown rang and nobody could answer it: it is left missed.
    void keepUnanswered();
    // Something that decides when alarms ring changed: a pass now.
    void wake();

protected:
    void run() override;

private slots:
    void connected_cb();
    // The store file changed on disk: a pass when its content is new to the last pass.
    void storeTouched();

private:
    struct Shown {
        int todoId = 0;
        int alarmId = 0;
        QString storedTime;
        bool active = true;
        bool done = false;
    };

    bool openConnection();
    // Tells once what keeps the store closed, logging the reason given.
    void tellStoreClosed(const QString& reason);
    void closeConnection();
    // When another file stands at the store's path than the one open (a store replaced by
    // rename), closes the connection and opens the new file; true then.
    bool followReplacedStore();
    // The store file open now, as the ledger keeps it; empty without a connection.
    QString storeNodeText() const;
    // Sets the timer to the next pass.
    void arm();
    // How long the pass that a wake asked for still waits.
    qint64 wakeWaitMs() const;
    void releaseCache();
    void settingsChanged();
    // Stops the passes and closes the connection.
    void stop();
    void scanTasks();
    // The tasks whose kept snooze is due and has not rung unanswered.
    QVector<int> dueKeptSnoozes() const;
    // Queues them without a look at the store, and rings the first alarm queued.
    void ringKeptSnoozes();
    // Shows the head of the queue with the copies its kept answer was given on; false when
    // it has none.
    bool showKept(int todoId);
    // The queued tasks and those whose answer left their alarm due: what must ring again
    // after a restart.
    QVector<int> pendingTodoIds() const;
    void saveLedger();
    void tellWaiting();
    void reportMissed(int count, int firstMissedTodoId);
    // Withdraws the note of the missed alarms once none of them is due any more.
    void withdrawAnsweredMissed();
    QString titleOf(int todoId);
    void dropHead(const char* reason);
    void releaseShown();
    // An answer to the alarm shown, apart from the copies it was given on.
    struct Answer {
        int todoId = 0;
        int alarmId = 0;
        QDateTime time; // UTC
        bool active = true;
        bool done = false;
    };
    enum class Stored { Written, Changed, Failed };
    Stored storeAnswer(const Shown& row, const Answer& answer);
    void storeHeldAnswers();
    bool storeTodoState(const Shown& row, const Answer& answer);
    bool storeAlarmState(const Shown& row, const Answer& answer, bool* matched);
    bool reportQueryError();
    bool readDoneFlag(int todoId, bool* done);
    void sendUpdate(Tavix::Todo* todo, Tavix::Alarm* alarm, bool done);

    Tavix::SqliteConnector* connector = nullptr;
    Tavix::DatabaseQuery* databaseQuery = nullptr;
    QSqlQuery* query = nullptr;
    std::unique_ptr<DueAlarms> dueAlarms;
    bool alarmShowing = false;
    bool stopped = false;
    QVector<int> queue;
    QTimer* timer;
    ServiceSettings* settings;
    StoreWatch* storeWatch;
    // The store's version when the timer was last set.
    QString armedVersion;
    // Since the first wake that the next pass answers; invalid when none waits.
    QElapsedTimer wokenAt;
    bool watchReported = false;
    // A follow of a replaced store waits for the former file to be let go of.
    bool followWaiting = false;
    bool firstPassDone = false;
    QDateTime firstPassTime;
    int missedCount = 0;
    QString missedNote;
    // The note's id while it is shown, and the alarms it tells of as they were then.
    quint32 missedNoteId = 0;
    QList<QPair<int, QDateTime>> missedAlarms;
    AlarmLedger ledger;
    bool ledgerFound = false;
    QDateTime lastPassTime;
    // Tasks whose answer kept their alarm active at a time already past (a short snooze):
    // the next pass queues them whatever their time.
    QVector<int> dueAgain;
    // The copies an answer was given on, owned: the alarm leaves its task's list first.
    struct Copies {
        Copies(Tavix::Todo* todo, Tavix::Alarm* alarm)
            : todo(todo)
            , alarm(alarm)
        {
        }
        ~Copies();
        Copies(const Copies&) = delete;
        Copies& operator=(const Copies&) = delete;
        Tavix::Todo* todo;
        Tavix::Alarm* alarm;
    };
    // Answers the store refused (a full disk, another program holding it), by task, with the
    // row they answered: offered again at each pass; while one is kept, its snooze rings at
    // its own time, once, with the copies it was given on (the store may not even be read).
    struct Held {
        Shown row;
        Answer answer;
        std::shared_ptr<Copies> copies;
    };
    QMap<int, Held> held;
    int waitingTold = -1;
    // Alarms left missed, by task, with the time they rang at.
    QMap<int, QDateTime> leftMissed;
    // What stands in the store file's place (a pipe, a folder), as the open was refused for
    // it: the passes meanwhile do not open it again.
    QString unusableStore;

    // The copies handed to the window and what their rows held when they were read.
    Tavix::Todo* shownTodo = nullptr;
    Tavix::Alarm* shownAlarm = nullptr;
    Shown shown;
};

#endif
