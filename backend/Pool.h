#ifndef TAVIX_POOL_H
#define TAVIX_POOL_H

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>

#include "LogThrottle.h"

#include <atomic>
#include <memory>
#include <vector>

class QRecursiveMutex;

class QTimer;

namespace Tavix {

class TaskDateIndex;

class Alarm;
class Binary;
class Entity;
class Field;
class FieldType;
class FollowedRows;
class Query;
class Recurrence;
class SqliteConnector;
class Todo;
class WriteBackup;

// The one in-memory copy of the task database of a process. It loads and links every
// stored record, owns them, creates and deletes them, and writes every change back in
// one transaction.
//
// Threads: the store (the pool, its records, its queries and its connector) is used by
// one thread at a time. Whoever touches it from a worker, and every GUI-thread change,
// holds the store lock (storeLock(), or a StoreLocker) for the whole operation. The
// members that change the pool take the lock themselves; a caller that edits records
// directly or reads the lists from a worker takes it around its group of calls.
class Pool : public QObject
{
    Q_OBJECT

public:
    // The process-wide pool, created empty on first use; start() loads it.
    static Pool* instance();
    // Whether a pool exists now; never creates one (for the shutdown and crash paths).
    static bool exists();
    // The store lock. It lives as long as the process, with or without a pool.
    static QRecursiveMutex* storeLock();

    // The per-user database on the connection "tavix_db".
    Pool();
    // The given database file on a connection of the given name.
    Pool(const QString& databasePath, const QString& connectionName);
    // Writes what is left, frees every record and query, then emits poolDied().
    ~Pool() override;

    bool started = false;
    SqliteConnector* connector = nullptr;
    QList<Entity*>* unsynchronized;
    QList<Alarm*>* alarms;
    QList<Binary*>* binaries;
    QList<Field*>* fields;
    QList<FieldType*>* field_types;
    QList<Todo*>* todos;
    QList<Query*>* queries;
    QList<Recurrence*>* recurrences;
    QList<Todo*>* samples;

    // Loads the database, links it, removes rows whose parent is missing and emits
    // poolStarted(). A file that another program holds locked is tried again for a
    // bounded time. Returns false, with an ERROR line naming the file, when the file
    // cannot be used (locked beyond that time, damaged, no database, unreadable); the
    // pool then writes nothing into it, not even the compaction of its close, until a
    // later start() succeeds.
    bool start();
    // Writes what is pending, then drops everything cached and loads the database again.
    // False, keeping everything, when pending changes could not be written; false when a
    // table could not be read (nothing is then linked or deleted). A reload of the
    // process's started pool is told through StoreReload before and after.
    bool synchronizeFromDatabase();
    // Links freshly loaded records, deletes the orphans and writes the result. A task
    // whose rule is gone stays, linked to no rule.
    void makeReferences();
    // How long a synchronisation waits for another program's write lock. Brief, on the
    // GUI thread: about GuiBusyWaitMs, so that a busy store never stalls the screen; the
    // edits stay pending and the pool tries again by itself after a growing pause (from
    // RetryFirstMs up to RetryLongestMs). Elsewhere, and with Full (the way out), the
    // driver's whole busy time-out.
    enum class Wait { Brief, Full };
    static constexpr int GuiBusyWaitMs = 100;
    static constexpr int RetryFirstMs = 1000;
    static constexpr int RetryLongestMs = 30000;

    // Writes every unsynchronized record in one transaction. Returns true when nothing
    // remained unwritten; false, writing nothing, when start() failed or the file is not
    // usable. A record whose row another program deleted is dropped from the write list
    // and deleted here (false). The first busy or locked answer ends the attempt:
    // everything is rolled back and stays queued (false).
    bool synchronizeToDatabase() { return synchronizeToDatabase(Wait::Brief); }
    bool synchronizeToDatabase(Wait wait);
    // Writes, as synchronizeToDatabase() does, only the pending records of the given
    // series: the rules with the tasks made of them and those tasks' alarms, fields and
    // attachments, all in one transaction, so that a rule's instancing date is never stored
    // without the occurrences it stands for, nor they without it. Returns true when none of
    // them remained unwritten. A long instancing writes series by series with it.
    bool synchronizeSeries(const QSet<const Recurrence*>& rules);
    // The changes waiting to be written, leaving out those of tasks held back.
    int pendingChanges() const;
    // Whether a retry after a busy store is waiting.
    bool retryPending() const;
    // Keeps a task that the user has not saved yet out of the store: while it is held, no
    // synchronisation writes it, its alarms, fields or attachments, its rule or the rule's
    // sample; they stay pending until release().
    void holdBack(Todo* task);
    void release(Todo* task);
    // Held back too: a rule that has neither a row nor a sample yet, which nothing could write.
    bool isHeldBack(const Entity* entity) const;
    // Deletes the database file, sets it up again and loads it (empty).
    void reloadDB();
    // The one step of going over to another file put at the store's path (a sync tool or
    // a restored backup renamed it there): stops writing, lets go of the former file once
    // nothing of it can reach the new one (no writer holds it, no journal or log of it
    // stands at the path), checks the new file and opens it; emits storeReplaced() and
    // returns true then. Until the new file is loaded, a pending change reaches a row only
    // where the row is the same record as the one changed; an edit of a record the new file
    // does not have is written as a new record (editsWrittenAsNewTasks()), a delete of it
    // is dropped. While the former file is still written, or the new one is no usable task
    // store, nothing is written, everything pending stays, and the user is told once; the
    // next call (the program calls it whenever something changes at the path) tries again.
    // Writes never follow by themselves: they only refuse while another file stands there.
    bool followReplacedStore();
    // Whether writes wait for a follow: another file stands at the path than the open one,
    // or a follow waits for the former file or found the new one unusable.
    bool awaitsFollow() const;
    // Counts the files followed; a job that writes in steps stops when it changes.
    int storeGeneration() const { return store_generation; }
    SqliteConnector* getDatabaseConnector() const;

    Todo* newTodo();
    Todo* newSample();
    Recurrence* newRecurrence();
    FieldType* newFieldType();
    Field* newField();
    Binary* newBinary();
    Alarm* newAlarm();

    // Marks the record deleted: it leaves its list at once (with its cascades) and its row
    // is removed by the next synchronizeToDatabase(). The object stays alive.
    void deleteTodo(Todo* task);
    void deleteSample(Todo* sample);
    void deleteRecurrence(Recurrence* rule);
    void deleteFieldType(FieldType* type);
    void deleteField(Field* field);
    void deleteBinary(Binary* binary);
    void deleteAlarm(Alarm* alarm);
    // Deletes the tasks as deleteTodo() does each, with their cascades, and takes all of
    // them out of the pool's lists in one pass: the cost grows with the tasks deleted, not
    // with the tasks deleted times the records held.
    void deleteTodos(const QList<Todo*>& tasks);

    FieldType* fieldTypeById(int id) const;
    Field* fieldById(int id) const;
    Alarm* alarmById(int id) const;
    Binary* binaryById(int id) const;
    Recurrence* recurrenceById(int id) const;
    Todo* todoById(int id) const;
    Todo* sampleById(int id) const;

    // A query over the pool's tasks and recurrences, owned by the pool.
    Query* newQuery();
    // Forgets the query and frees it (null: nothing to free).
    void deleteQuery(Query* query);

    // Recurrence instancing.
    void instanceTodos(const QDateTime& end, Recurrence* recurrence);
    // The next occurrence of each due series (null: every series) becomes a task; a series
    // whose instancing date lies further back catches up to the first occurrence ahead in
    // the same call, at most MaxInstancesPerCall instances per series.
    void instanceNextTodo(Recurrence* recurrence);
    static constexpr int MaxInstancesPerCall = 1000;
    // Makes up to most of the due occurrences of one series, oldest first, and adds how many
    // to made; true once none is due any more.
    bool catchUp(Recurrence* recurrence, int most, int* made);
    // Logs that a series stopped at MaxInstancesPerCall with occurrences still due.
    static void tellCatchUpCut();
    void instanceChild(Todo* occurrence, Todo* unused);
    Todo* makeSampleFromTodo(Todo* task);
    Todo* makeSampleChild(Todo* task, Todo* unused);
    void updateSampleWithTodo(Todo* sample, Todo* task);
    void updateTodoAlarm(int todoId, int alarmId, int done, int active, unsigned int alarmTime);

    // Month and weekday names and short date texts, translated in the context
    // "Tavix::Pool". They use no pool state and may run anywhere.
    static QString localizedLongMonthName(int month);
    static QString localizedShortMonthName(int month);
    static QString localizedShortWeekDay(int weekday);
    static QString localizedLongWeekDay(int weekday);
    static QString localizedLongDate(const QDate& date);
    static QString localizedShortDate(const QDate& date);
    static QString localizedDateTime(const QDateTime& dateTime);

public slots:
    void setUnsynchronized(Tavix::Entity* entity);
    void setDeleted(Tavix::Entity* entity);
    void setUndeleted(Tavix::Entity* entity);

signals:
    void poolStarted();
    void poolDied();
    // A write reached the file with a task or an alarm among its records: when alarms ring
    // may have changed. Emitted on the writing thread.
    void alarmsWritten();
    // The store was replaced by another file, which the pool writes into from now on; what
    // it holds was loaded from the former one until synchronizeFromDatabase() runs.
    void storeReplaced(const QString& path);
    // Edits of tasks whose rows the new file of a replaced store does not have as theirs
    // were written into it as new tasks (with their alarms, fields and attachments).
    void editsWrittenAsNewTasks(int tasks);
    // Pending changes could not be written, for another reason than a busy store: told once
    // until a write succeeds again. Emitted on the writing thread.
    void writeRefused(int changes, const QString& reason);

private:
    // The tasks in order of their dates, for the queries bounded by dates.
    std::unique_ptr<TaskDateIndex> dateIndex;
    // Makes the next occurrence of one series a task; false when there was none.
    bool instanceOneNext(Recurrence* recurrence);
    friend class Entity;

    static std::atomic<Pool*> sm_instance;

    // Records deleted while they belonged here: they leave the kind lists, but whoever
    // still points at one may undelete it, so they live on until the pool goes. The
    // alarms, attachments and fields deleted with a task live on with the task.
    QSet<Entity*> retired;
    // An alarm, attachment or field deleted with its task: the task holds it among its
    // removed records and frees it with itself.
    bool deletedWithTask(Entity* entity) const;
    // While deleteTodos() runs: the records deleted so far, still in their lists until it
    // takes them out together. One undeleted meanwhile may stay here: it is not deleted.
    std::vector<Entity*> leaving;
    bool defer_list_removal = false;
    void removeLeaving();
    // A record freed by whoever held it: it must be neither written nor freed again here.
    void entityDestroyed(Entity* entity);
    // Once deletes are written, nothing undeletes those records any more: the links they
    // and the records deleted with them kept for an undelete go, and the memory with them
    // (four for a task with two alarms and a field: their task, and the field's type).
    void settleWrittenDeletes();
    // The records deleted since, which settleWrittenDeletes() looks at: each retired one
    // once its delete is written.
    std::vector<Entity*> settling;

    bool start_failed = false;
    // The writes refused while the file is not open are logged now and then.
    LogThrottle closed_log{3600};
    // A follow that waits for the former file, or that found the new file unusable.
    enum class FollowState { None, Waiting, Refused };
    FollowState follow_state = FollowState::None;
    // While a follow waits for another program to let go of the former file.
    QTimer* follow_retry = nullptr;
    static constexpr int FollowRetryMs = 2000;
    // The records were loaded from a file that another one replaced since.
    bool rows_from_former_file = false;
    int store_generation = 0;
    // Before a write into a followed file: the pending changes that would reach rows of
    // other records are dropped (deletes) or made new records (edits).
    void settleFollowedRows();
    void renewRecord(Entity* entity);
    void renewTask(Todo* task, FollowedRows& rows, QSet<Todo*>& renewed);
    // Queues the record for the next write, once.
    void queue(Entity* entity);
    void tellFollowFailure(const QString& path);
    // Whether the store's journal, log and index let the connection be used; what stands at
    // one of them and keeps it from use is told once while it lasts, pending changes wait.
    // A connection whose log or index was taken from its path is made anew first.
    bool sideFilesUsable();
    // The task a record belongs to (itself for a task); null for others.
    static Todo* taskOf(Entity* entity);
    // Reads the bytes of the attachments of pending tasks while the former file is open.
    void keepPendingAttachments();
    // The retry after a busy store on the GUI thread, and how many came before it.
    QSet<const Todo*> held_back;
    QTimer* busy_retry = nullptr;
    int busy_retries = 0;
    // A refused write was told; the next one is told after a write succeeds.
    bool refusal_told = false;
    void tellRefusal();
    void scheduleBusyRetry();
    // One attempt to write what is pending (synchronizeToDatabase without the waiting rules).
    bool writePending();
    // Left for a later write: held back, or not among the series that synchronizeSeries
    // writes now.
    bool waitsForLaterWrite(const Entity* entity) const;
    // The series a write takes while synchronizeSeries runs; null otherwise.
    const QSet<const Recurrence*>* written_series = nullptr;

    void createLists();
    // Whether writes may reach the file: it is usable and start() did not fail.
    bool acceptsWrites() const;
    // A new record on the pool's connector, put on the write list and its kind list.
    template<typename T>
    T* create(QList<T*>* list, void (*prepare)(T*) = nullptr);
    void adopt(Entity* entity);
    // Cuts the record off from this pool, so that its way out does not reach the lists.
    void forget(Entity* entity);
    // Frees every record at once, without the unlinking of their destructors, when the
    // records reach nothing outside themselves; false (nothing freed) otherwise.
    bool releaseEntities();
    // Removes the rows of the deleted records that DeletedRows takes (going), by set,
    // within the open transaction, and takes them off the write list; busy as the writer's.
    void removeDeletedRows(const QList<Entity*>& going, Entity*& busy);
    // After a failed attempt: every record as before it, all of them queued again.
    void restorePending(const WriteBackup& backup, const QList<Entity*>& pending);
    // Drops a record whose row another program deleted, and deletes it in this pool.
    void forgetLostRow(Entity* entity);
    void freeEntities();
    // Frees every record of a list the long way. Each is cut off from the pool first, so
    // that its way out does not walk the list it is being taken from.
    template<typename T>
    void freeAll(QList<T*>* list);
    void freeQueries();
};

} // namespace Tavix

#endif
