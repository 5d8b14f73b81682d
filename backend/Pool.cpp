#include "Pool.h"
#include "StoreFullNotice.h"

#include "Alarm.h"
#include "Binary.h"
#include "DatabaseQuery.h"
#include "DeletedRows.h"
#include "FailureNotice.h"
#include "FollowedRows.h"
#include "LogThrottle.h"
#include "Field.h"
#include "FieldType.h"
#include "LoadArena.h"
#include "LoadCacheSize.h"
#include "Query.h"
#include "RareValues.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "StoreSideFiles.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TaskDateIndex.h"
#include "TavixLog.h"
#include "Todo.h"
#include "WriteBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QHash>
#include <QRecursiveMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>
#include <functional>
#include <vector>

namespace Tavix {

namespace {

// The follow of a replaced store waits for the former file, or the new one is no usable
// store: each told once while it lasts.
const QString FollowWaitCause = QStringLiteral("store-follow-wait");
const QString FollowRefusedCause = QStringLiteral("store-follow-refused");
// Something stands at the path of the open store's journal, log or index.
const QString SideFileCause = QStringLiteral("store-side-file");

// The task a record belongs to (itself for a task); null for rules and field types.
const Todo* taskOfRecord(const Entity* entity)
{
    if (const auto* alarm = qobject_cast<const Alarm*>(entity))
        return alarm->todo;
    if (const auto* field = qobject_cast<const Field*>(entity))
        return field->todo;
    if (const auto* binary = qobject_cast<const Binary*>(entity))
        return binary->todo;
    return qobject_cast<const Todo*>(entity);
}

} // namespace


std::atomic<Pool*> Pool::sm_instance{nullptr};

namespace {

template<typename T>
T* firstWithId(const QList<T*>* list, int id, int T::*member)
{
    for (T* entity : *list) {
        if (entity->*member == id)
            return entity;
    }
    return nullptr;
}

// The positions of ids in a freshly loaded list; the first entity of an id wins. Ids of
// a store are dense, so they usually index a table of positions directly, which a link
// per child looks up without touching the records; sparse ids fall back to a hash.
template<typename T>
class IdIndex
{
public:
    IdIndex(const QList<T*>* list, int T::*member)
        : m_list(list)
    {
        int highest = -1;
        bool negative = false;
        for (const T* entity : *list) {
            highest = qMax(highest, entity->*member);
            negative = negative || entity->*member < 0;
        }
        m_dense = !negative && qint64(highest) <= 4 * qint64(list->size()) + 1024;
        if (m_dense)
            m_table.assign(size_t(highest + 1), -1);
        else
            m_positions.reserve(list->size());
        for (int at = 0; at < list->size(); ++at) {
            const int id = list->at(at)->*member;
            if (m_dense) {
                if (m_table[size_t(id)] < 0)
                    m_table[size_t(id)] = at;
            } else if (!m_positions.contains(id)) {
                m_positions.insert(id, at);
            }
        }
    }

    // The position of the first entity of the id, -1 when none has it.
    int position(int id) const
    {
        if (!m_dense)
            return m_positions.value(id, -1);
        return id >= 0 && size_t(id) < m_table.size() ? m_table[size_t(id)] : -1;
    }

    T* value(int id) const
    {
        const int at = position(id);
        return at < 0 ? nullptr : m_list->at(at);
    }

private:
    const QList<T*>* m_list;
    bool m_dense = true;
    std::vector<int> m_table;
    QHash<int, int> m_positions;
};

} // namespace

QRecursiveMutex* Pool::storeLock()
{
    static QRecursiveMutex mutex;
    return &mutex;
}

Pool* Pool::instance()
{
    Pool* pool = sm_instance.load();
    if (pool)
        return pool;
    StoreLocker locker;
    pool = sm_instance.load();
    if (!pool) {
        pool = new Pool();
        sm_instance.store(pool);
    }
    return pool;
}

bool Pool::exists()
{
    return sm_instance.load() != nullptr;
}

Pool::Pool()
{
    connector = new SqliteConnector();
    createLists();
}

Pool::Pool(const QString& databasePath, const QString& connectionName)
{
    connector = new SqliteConnector(databasePath, connectionName);
    createLists();
}

void Pool::createLists()
{
    unsynchronized = new QList<Entity*>();
    alarms = new QList<Alarm*>();
    binaries = new QList<Binary*>();
    fields = new QList<Field*>();
    field_types = new QList<FieldType*>();
    todos = new QList<Todo*>();
    dateIndex = std::make_unique<TaskDateIndex>(todos);
    queries = new QList<Query*>();
    recurrences = new QList<Recurrence*>();
    samples = new QList<Todo*>();
}

Pool::~Pool()
{
    {
        StoreLocker locker;
        // A pool that could not use its file writes nothing; the call only logs what is lost.
        if (acceptsWrites() || !unsynchronized->isEmpty())
            synchronizeToDatabase(Wait::Full);
        // Queries first: their occurrences are linked into the rules and field types.
        freeQueries();
        freeEntities();
        // Records freed on their way out may have queued themselves; none may be written.
        delete unsynchronized;
        delete alarms;
        delete binaries;
        delete fields;
        delete field_types;
        delete todos;
        delete queries;
        delete recurrences;
        delete samples;
        unsynchronized = nullptr;
        delete connector;
        connector = nullptr;
        Pool* self = this;
        sm_instance.compare_exchange_strong(self, nullptr);
    }
    emit poolDied();
}

bool Pool::start()
{
    StoreLocker locker;
    // A file that could not be used when the pool was made is tried again by a later start.
    if (start_failed && !connector->isReady() && connector->getQSqlDatabase())
        connector->initializeDatabase();
    start_failed = false;
    // Another program may take the file's lock while the tables are read; the load is
    // then tried again within the connector's lock wait limit.
    const bool loaded = connector->isReady() && connector->retryWhileLocked([this](bool& locked) {
        if (synchronizeFromDatabase())
            return true;
        locked = SqliteConnector::isLockedError(connector->queryError());
        return false;
    });
    if (!loaded) {
        // Nothing may reach a file that could not be loaded: no write and no compaction.
        start_failed = true;
        started = false;
        connector->setVacuumOnClose(false);
        QString reason = connector->failureText();
        if (reason.isEmpty()) {
            reason = QStringLiteral("The database file \"%1\" could not be read (%2); it is left as it is")
                         .arg(QDir::toNativeSeparators(connector->databasePath()), connector->queryErrorText());
        }
        tError().noquote() << "The task store cannot start." << reason + QLatin1Char('.');
        return false;
    }
    connector->setVacuumOnClose(true);
    started = true;
    emit poolStarted();
    return true;
}

bool Pool::acceptsWrites() const
{
    return !start_failed && connector && connector->isReady();
}

template<typename T>
void Pool::freeAll(QList<T*>* list)
{
    const QList<T*> doomed = *list;
    list->clear();
    for (T* entity : doomed) {
        forget(entity);
        delete entity;
    }
}

void Pool::entityDestroyed(Entity* entity)
{
    if (qobject_cast<Todo*>(entity))
        TaskDateIndex::changed();
    retired.remove(entity);
    if (!settling.empty())
        settling.erase(std::remove(settling.begin(), settling.end(), entity), settling.end());
    if (unsynchronized)
        unsynchronized->removeAll(entity);
}

void Pool::settleWrittenDeletes()
{
    if (settling.empty())
        return;
    std::vector<const void*> links;
    // Those still pending stay for a later look; those undeleted meanwhile leave.
    std::vector<Entity*> pending;
    for (Entity* entity : settling) {
        if (entity->isDeleteWritten())
            entity->clearUndeleteLinks(links);
        else if (entity->is_deleted)
            pending.push_back(entity);
    }
    settling.swap(pending);
    RareValues::removePointers(links);
}

void Pool::forget(Entity* entity)
{
    if (entity->ownerPool() == this)
        entity->setOwnerPool(nullptr);
}

bool Pool::releaseEntities()
{
    // Everything the pool frees: its lists and what their records own (a task's alarms,
    // attachments and fields, also those deleted with it; a field type's fields).
    std::vector<Entity*> doomed;
    doomed.reserve(size_t(alarms->size() + binaries->size() + fields->size() + field_types->size()
                          + todos->size() + recurrences->size() + samples->size()));
    const auto take = [&doomed](Entity* entity) {
        if (entity && !entity->released_with_store) {
            entity->released_with_store = true;
            doomed.push_back(entity);
        }
    };
    const auto takeAll = [&take](const auto& list) {
        for (Entity* entity : list)
            take(entity);
    };
    takeAll(*alarms);
    takeAll(*binaries);
    takeAll(*fields);
    takeAll(*field_types);
    takeAll(*todos);
    takeAll(*recurrences);
    takeAll(*samples);
    takeAll(retired);
    for (size_t i = 0; i < doomed.size(); ++i) {
        if (auto* task = qobject_cast<Todo*>(doomed[i])) {
            takeAll(*task->alarms);
            takeAll(*task->removed_alarms);
            takeAll(*task->binaries);
            takeAll(*task->removed_binaries);
            takeAll(*task->fields);
            takeAll(*task->removed_fields);
        } else if (auto* type = qobject_cast<FieldType*>(doomed[i])) {
            takeAll(*type->fields);
            takeAll(*type->removed_fields);
        }
    }
    // Nothing outside the set may keep a link into it: a record that others still reach
    // is freed the long way, which unlinks it from them.
    const bool closed = std::all_of(doomed.cbegin(), doomed.cend(),
                                    [](const Entity* entity) { return entity->linksOnlyReleased(); });
    if (!closed) {
        for (Entity* entity : doomed)
            entity->released_with_store = false;
        return false;
    }
    alarms->clear();
    binaries->clear();
    fields->clear();
    field_types->clear();
    todos->clear();
    TaskDateIndex::changed();
    recurrences->clear();
    samples->clear();
    retired.clear();
    for (Entity* entity : doomed) {
        forget(entity);
        delete entity;
    }
    return true;
}

void Pool::freeEntities()
{
    held_back.clear();
    std::vector<Entity*>().swap(settling);
    // At once where the records form a closed set, which is the usual case: nothing needs
    // unlinking or marking when everything linked goes too.
    if (releaseEntities())
        return;
    freeAll(alarms);
    freeAll(binaries);
    freeAll(fields);
    freeAll(field_types);
    freeAll(todos);
    freeAll(recurrences);
    freeAll(samples);
    // Deleted records stay: the long way out undeletes a task, which would link it again
    // to records freed above.
    retired.clear();
}

void Pool::freeQueries()
{
    const QList<Query*> doomed = *queries;
    queries->clear();
    qDeleteAll(doomed);
}

bool Pool::synchronizeFromDatabase()
{
    StoreLocker locker;
    // A reload must not throw away what was never written: write it first, and keep it
    // all when that fails.
    if (!unsynchronized->isEmpty()) {
        synchronizeToDatabase();
        if (!unsynchronized->isEmpty()) {
            tError().nospace() << "Reloading the database refused: " << unsynchronized->size()
                               << " changes are not written yet.";
            return false;
        }
    }
    // Whoever keeps records or queries of the process's pool lets go of them first.
    const bool told = started && sm_instance.load() == this;
    if (told)
        emit StoreReload::notifier()->aboutToReload();
    DatabaseQuery loader(connector);
    const LoadCacheSize smallCache(connector->getQSqlDatabase());
    connector->startTransaction();
    freeQueries();
    freeEntities();
    unsynchronized->clear();
    // The tables' records and rows fill the same chunks.
    const LoadArena arena;

    // A table that cannot be read must not make its children look orphaned: stop at the
    // first failure, before anything is linked or deleted.
    const bool loaded = loader.loadAlarms(alarms, false) && loader.loadBinaries(binaries, false)
        && loader.loadFields(fields, false) && loader.loadFieldTypes(field_types, false)
        && loader.loadRecurrences(recurrences, false) && loader.loadSamples(samples, false)
        && loader.loadTodos(todos, nullptr, false);
    TaskDateIndex::changed();
    connector->endTransaction();
    if (!loaded) {
        tError() << "Loading the database failed; it is left unchanged and the pool stays empty.";
        freeEntities();
        unsynchronized->clear();
        if (told)
            emit StoreReload::notifier()->reloaded();
        return false;
    }
    // Every record is the file's own now.
    rows_from_former_file = false;
    makeReferences();
    if (told)
        emit StoreReload::notifier()->reloaded();
    return true;
}

void Pool::adopt(Entity* entity)
{
    entity->setOwnerPool(this);
}

void Pool::makeReferences()
{
    StoreLocker locker;

    // Rules take their samples through setSample(), which stamps modification dates and
    // may move zoned times; the rules' and samples' loaded values are remembered here and
    // put back afterwards. The other links are made in place and change nothing stored.
    QVector<QPair<Entity*, QDateTime>> modDates;
    struct Range { Recurrence* rule; QDateTime start; QDateTime end; };
    QVector<Range> ranges;
    modDates.reserve(recurrences->size() + samples->size());
    for (Recurrence* rule : qAsConst(*recurrences)) {
        modDates.append({rule, rule->last_mod_date});
        ranges.append({rule, rule->range_start, rule->range_end});
    }
    for (Todo* sample : qAsConst(*samples))
        modDates.append({sample, sample->last_mod_date});

    const IdIndex<Todo> todoIndex(todos, &Todo::todo_id);
    const IdIndex<Todo> sampleIndex(samples, &Todo::todo_id);
    const IdIndex<FieldType> typeIndex(field_types, &FieldType::field_type_id);
    const IdIndex<Recurrence> ruleIndex(recurrences, &Recurrence::recurrence_id);
    // Tasks and samples in one numbering: the tasks, then the samples; -1 for none.
    const int taskCount = todos->size();
    auto taskSlot = [&](int id) -> int {
        if (id == 0)
            return -1;
        const int at = todoIndex.position(id);
        if (at >= 0)
            return at;
        const int sampleAt = sampleIndex.position(id);
        return sampleAt < 0 ? -1 : taskCount + sampleAt;
    };
    auto taskAt = [&](int slot) { return slot < taskCount ? todos->at(slot) : samples->at(slot - taskCount); };

    // A loaded child is linked to no task yet, and its parent id is the one it is found
    // by: it joins the parent's list and keeps its stored values and dates. Each task's
    // list is made at its final size, counted first: a store has a list per task.
    QList<Entity*> orphans;
    std::vector<int> childCount;
    auto linkChildren = [&](const auto* children, auto taskList) {
        childCount.assign(size_t(taskCount + samples->size()), 0);
        for (const auto* child : *children) {
            const int slot = taskSlot(child->todo_id);
            if (slot >= 0)
                ++childCount[size_t(slot)];
        }
        for (size_t slot = 0; slot < childCount.size(); ++slot) {
            if (childCount[slot] > 0)
                (taskAt(int(slot))->*taskList)->reserve(childCount[slot]);
        }
        for (auto* child : *children) {
            const int slot = taskSlot(child->todo_id);
            if (slot >= 0) {
                child->todo = taskAt(slot);
                (child->todo->*taskList)->append(child);
            } else {
                orphans.append(child);
            }
        }
    };
    linkChildren(alarms, &Todo::alarms);
    linkChildren(binaries, &Todo::binaries);
    linkChildren(fields, &Todo::fields);
    std::vector<int> typeCount(size_t(field_types->size()), 0);
    for (const Field* field : qAsConst(*fields)) {
        const int at = typeIndex.position(field->field_type_id);
        if (at >= 0)
            ++typeCount[size_t(at)];
    }
    for (int at = 0; at < field_types->size(); ++at)
        field_types->at(at)->fields->reserve(typeCount[size_t(at)]);
    for (Field* field : qAsConst(*fields)) {
        if (FieldType* type = typeIndex.value(field->field_type_id)) {
            field->field_type = type;
            type->fields->append(field);
        } else {
            orphans.append(field);
        }
    }
    for (Recurrence* rule : qAsConst(*recurrences)) {
        Todo* sample = rule->sample_id == 0 ? nullptr : sampleIndex.value(rule->sample_id);
        if (sample)
            rule->setSample(sample, KeepInstant);
        else
            orphans.append(rule);
    }
    // A task whose rule is gone stays a task of its own, linked to no rule: deleting a
    // rule keeps its former instances, and loading changes nothing stored.
    for (Todo* task : qAsConst(*todos)) {
        if (task->recurrence_id <= -1)
            continue;
        if (Recurrence* rule = ruleIndex.value(task->recurrence_id)) {
            task->recurrence = rule;
            rule->todos->append(task);
        }
    }

    // Every record now stands for its row. The marks are set only after all links are
    // made, so that no link puts a loaded record on the write list.
    auto settle = [&](const auto* list) {
        for (Entity* entity : *list) {
            entity->is_new = false;
            entity->synchronized = true;
            adopt(entity);
        }
    };
    settle(alarms);
    settle(binaries);
    settle(fields);
    settle(field_types);
    settle(recurrences);
    settle(samples);
    settle(todos);

    for (const auto& entry : qAsConst(modDates))
        entry.first->last_mod_date = entry.second;
    for (const Range& range : qAsConst(ranges)) {
        range.rule->range_start = range.start;
        range.rule->range_end = range.end;
    }

    for (Entity* orphan : qAsConst(orphans)) {
        if (auto* alarm = qobject_cast<Alarm*>(orphan))
            deleteAlarm(alarm);
        else if (auto* binary = qobject_cast<Binary*>(orphan))
            deleteBinary(binary);
        else if (auto* field = qobject_cast<Field*>(orphan))
            deleteField(field);
        else if (auto* type = qobject_cast<FieldType*>(orphan))
            deleteFieldType(type);
        else if (auto* rule = qobject_cast<Recurrence*>(orphan))
            deleteRecurrence(rule);
        else if (auto* task = qobject_cast<Todo*>(orphan))
            task->is_sample ? deleteSample(task) : deleteTodo(task);
    }
    synchronizeToDatabase();
}

bool Pool::retryPending() const
{
    return busy_retry && busy_retry->isActive();
}

void Pool::scheduleBusyRetry()
{
    if (!busy_retry) {
        busy_retry = new QTimer(this);
        busy_retry->setSingleShot(true);
        connect(busy_retry, &QTimer::timeout, this, [this] {
            if (!unsynchronized->isEmpty())
                synchronizeToDatabase();
        });
    }
    const int delay = RetryFirstMs << qMin(busy_retries, 5);
    ++busy_retries;
    busy_retry->start(qMin(delay, int(RetryLongestMs)));
}

void Pool::holdBack(Todo* task)
{
    StoreLocker locker;
    if (task)
        held_back.insert(task);
}

void Pool::release(Todo* task)
{
    StoreLocker locker;
    held_back.remove(task);
}

bool Pool::isHeldBack(const Entity* entity) const
{
    const auto* rule = qobject_cast<const Recurrence*>(entity);
    // A rule still being made (the recurrence form's, linked to its task and given its
    // sample when the form closes) has no row to write before then.
    if (rule && rule->is_new && !rule->sample && !rule->is_deleted)
        return true;
    if (held_back.isEmpty() || !entity)
        return false;
    const Todo* task = taskOfRecord(entity);
    if (!task && !rule)
        return false;
    if (task && held_back.contains(task))
        return true;
    // The rule made for a held task, and the sample of that rule.
    return std::any_of(held_back.cbegin(), held_back.cend(), [task, rule](const Todo* heldTask) {
        const Recurrence* heldRule = heldTask->recurrence;
        return heldRule && (heldRule == rule || (task && heldRule->sample == task));
    });
}

bool Pool::synchronizeToDatabase(Wait wait)
{
    StoreLocker locker;
    if (awaitsFollow()) {
        // Another file stands at the path, or the follow waits: nothing is written until
        // the follow has checked what is there. A write on the pool's thread asks for it.
        if (follow_state == FollowState::None && QThread::currentThread() == thread())
            QMetaObject::invokeMethod(this, &Pool::followReplacedStore, Qt::QueuedConnection);
        const int waiting = pendingChanges();
        if (waiting > 0 && closed_log.pass()) {
            tWarning().nospace().noquote() << "Another file stands at \""
                                           << QDir::toNativeSeparators(connector->databasePath()) << "\": " << waiting
                                           << " changes wait until Tavix has looked at it.";
        }
        return waiting == 0;
    }
    if (!sideFilesUsable())
        return pendingChanges() == 0;
    // The GUI thread waits briefly for another program's write lock; the edits stay
    // pending and a retry follows.
    const bool brief = wait == Wait::Brief && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread() && thread() == QThread::currentThread();
    const SqliteConnector::BusyWait busyWait(connector, brief ? GuiBusyWaitMs : SqliteConnector::BusyTimeoutMs);
    const bool written = writePending();
    settleWrittenDeletes();
    if (!written && !unsynchronized->isEmpty() && !(acceptsWrites() && connector->lastWriteWasBusy()))
        tellRefusal();
    else if (written)
        refusal_told = false;
    if (brief && !written && !unsynchronized->isEmpty() && acceptsWrites() && connector->lastWriteWasBusy())
        scheduleBusyRetry();
    else if (written)
        busy_retries = 0;
    return written;
}

bool Pool::synchronizeSeries(const QSet<const Recurrence*>& rules)
{
    StoreLocker locker;
    written_series = &rules;
    const bool written = synchronizeToDatabase(Wait::Brief);
    written_series = nullptr;
    return written;
}

bool Pool::waitsForLaterWrite(const Entity* entity) const
{
    if (isHeldBack(entity))
        return true;
    if (!written_series)
        return false;
    if (const auto* rule = qobject_cast<const Recurrence*>(entity))
        return !written_series->contains(rule);
    const Todo* task = taskOfRecord(entity);
    return !task || !written_series->contains(task->recurrence);
}

bool Pool::writePending()
{
    if (!acceptsWrites()) {
        if (closed_log.pass()) {
            tError().nospace().noquote() << "The task store is not open: " << unsynchronized->size()
                                         << " changes are not written to \""
                                         << QDir::toNativeSeparators(connector->databasePath()) << "\".";
        }
        return false;
    }
    const auto writable = [this] {
        return std::count_if(unsynchronized->cbegin(), unsynchronized->cend(),
                             [this](const Entity* entity) { return !waitsForLaterWrite(entity); });
    };
    if (writable() == 0)
        return true;
    connector->setLastWriteBusy(false);
    if (!connector->startWriteTransaction()) {
        const QSqlError error = connector->writeTransactionError();
        connector->setLastWriteBusy(SqliteConnector::isLockedError(error));
        tError().nospace() << "Synchronization failed! " << unsynchronized->size()
                           << " entities remained unsynchronized: "
                           << (SqliteConnector::isLockedError(error) ? "the database is busy (" : "no transaction (")
                           << error.text().toUtf8().constData() << "); a later synchronization writes them.";
        return false;
    }
    // Records of a file since replaced reach only rows that are theirs.
    if (rows_from_former_file)
        settleFollowedRows();
    const QList<Entity*> pending = *unsynchronized;
    // The rows that go are removed by set; of those records only the written mark changes.
    QList<Entity*> going;
    QList<Entity*> others;
    for (Entity* entity : pending)
        (DeletedRows::takes(entity) && !waitsForLaterWrite(entity) ? going : others).append(entity);
    const WriteBackup backup(others);
    const auto restoreAll = [&] {
        for (Entity* entity : qAsConst(going))
            entity->synchronized = false;
        restorePending(backup, pending);
    };

    QList<Todo*> recurring;
    QSet<Entity*> lost;
    // The record whose statement found the database busy: the attempt ends there.
    Entity* busy = nullptr;
    removeDeletedRows(going, busy);
    bool removedSome = true;
    while (!busy && removedSome && !unsynchronized->isEmpty()) {
        removedSome = false;
        for (int i = 0; i < unsynchronized->size();) {
            Entity* entity = unsynchronized->at(i);
            if (waitsForLaterWrite(entity)) {
                ++i;
                continue;
            }
            auto* task = qobject_cast<Todo*>(entity);
            if (task && task->recurrence)
                recurring.append(task);
            const bool saved = entity->save();
            if (entity->write_failure == Entity::DatabaseBusy) {
                busy = entity;
                break;
            }
            if (entity->write_failure == Entity::Unwritable) {
                // Tried again it would fail again, and every later write with it.
                tError() << "A record that the store cannot take is dropped:" << entity->error_text.text();
            }
            if (entity->write_failure == Entity::RowMissing || entity->write_failure == Entity::Unwritable) {
                i -= int(std::count(unsynchronized->cbegin(), unsynchronized->cbegin() + i, entity));
                forgetLostRow(entity);
                lost.insert(entity);
                removedSome = true;
            } else if (saved && entity->error_text.isEmpty()) {
                unsynchronized->removeAt(i);
                removedSome = true;
            } else {
                ++i;
            }
        }
    }
    // A task written before its recurrence had a row carries -1; write it again now.
    for (Todo* task : qAsConst(recurring)) {
        if (busy)
            break;
        if (lost.contains(task) || task->recurrence_id != -1 || !task->recurrence
            || task->recurrence->recurrence_id == UnsetId)
            continue;
        if ((!task->save() || !task->error_text.isEmpty()) && !unsynchronized->contains(task))
            unsynchronized->append(task);
        if (task->write_failure == Entity::DatabaseBusy)
            busy = task;
    }

    if (busy) {
        // Another program holds the database. Waiting once per record would stall the
        // caller for as many busy time-outs: give up now, keep everything for a later call.
        const QString reason = busy->error_text.text();
        connector->setLastWriteBusy(true);
        connector->rollbackTransaction();
        restoreAll();
        tError().nospace() << "Synchronization failed! " << unsynchronized->size()
                           << " entities remained unsynchronized: the database is busy ("
                           << reason.toUtf8().constData() << "); a later synchronization writes them.";
        return false;
    }
    if (!connector->endTransaction()) {
        // Nothing of this call reached the file: put every record back as it was, so that
        // the next call writes all of them again.
        const QSqlError error = connector->databaseError();
        connector->setLastWriteBusy(SqliteConnector::isLockedError(error));
        connector->rollbackTransaction();
        restoreAll();
        // A statement that met a full disk has rolled the transaction back already.
        if (!StoreFullNotice::refused(error) && !StoreFullNotice::isFull())
            tError() << "Committing the changes failed:" << error.text().toUtf8().constData();
    }
    const bool touchesAlarms = std::any_of(pending.cbegin(), pending.cend(), [](Entity* entity) {
        return qobject_cast<Alarm*>(entity) || qobject_cast<Todo*>(entity);
    });
    if (touchesAlarms && unsynchronized->size() < pending.size())
        emit alarmsWritten();
    if (const auto left = writable()) {
        // A full disk is told and logged as one failure, not at each attempt.
        if (!StoreFullNotice::isFull())
            tError().nospace() << "Synchronization failed! " << left << " entities remained unsynchronized.";
        return false;
    }
    StoreFullNotice::written();
    return lost.isEmpty();
}

void Pool::removeDeletedRows(const QList<Entity*>& going, Entity*& busy)
{
    if (going.isEmpty())
        return;
    const QVector<Entity*> removed = DeletedRows::remove(*connector->getQSqlDatabase(), going, busy);
    if (removed.isEmpty())
        return;
    // Usually every one of them went, and the test that picked them picks them again.
    const QSet<Entity*> some = removed.size() < going.size() ? QSet<Entity*>(removed.cbegin(), removed.cend())
                                                             : QSet<Entity*>();
    const auto wasRemoved = [this, &some](Entity* entity) {
        return some.isEmpty() ? DeletedRows::takes(entity) && !waitsForLaterWrite(entity) : some.contains(entity);
    };
    unsynchronized->erase(std::remove_if(unsynchronized->begin(), unsynchronized->end(), wasRemoved),
                          unsynchronized->end());
}

void Pool::restorePending(const WriteBackup& backup, const QList<Entity*>& pending)
{
    backup.restore();
    // Records that the attempt queued (the cascade of a row another program deleted) stay
    // queued behind the others.
    const QSet<Entity*> before(pending.cbegin(), pending.cend());
    QList<Entity*> retry = pending;
    for (Entity* entity : qAsConst(*unsynchronized)) {
        if (!before.contains(entity))
            retry.append(entity);
    }
    *unsynchronized = retry;
}

void Pool::forgetLostRow(Entity* entity)
{
    // Another program deleted the row, and its delete wins: the record leaves the write
    // list and is deleted here too (its cascade is written as usual), so that it is
    // neither tried for ever nor written back.
    unsynchronized->removeAll(entity);
    if (!entity->is_deleted)
        entity->setIsDeleted(true);
    entity->marked_for_removal = true;
    entity->synchronized = true;
    unsynchronized->removeAll(entity);
}

int Pool::pendingChanges() const
{
    return int(std::count_if(unsynchronized->cbegin(), unsynchronized->cend(),
                             [this](const Entity* entity) { return !isHeldBack(entity); }));
}

bool Pool::awaitsFollow() const
{
    return follow_state != FollowState::None || (connector && connector->isFileReplaced());
}

bool Pool::followReplacedStore()
{
    StoreLocker locker;
    // The connection is made again on the thread that owns the pool, which every later
    // write on that thread needs. A pool that never loaded its file has nothing to follow.
    if (QThread::currentThread() != thread() || start_failed || !connector)
        return false;
    if (follow_state == FollowState::None && !connector->isFileReplaced()) {
        // A change beside the store may be a log put in place of the connection's own.
        sideFilesUsable();
        return false;
    }
    const QString path = QDir::toNativeSeparators(connector->databasePath());
    if (follow_state == FollowState::None) {
        // From here on no write reaches a row by its id alone, until the new file is loaded.
        ++store_generation;
        rows_from_former_file = true;
        keepPendingAttachments();
    }
    switch (connector->followReplacedFile()) {
    case SqliteConnector::Follow::Waiting:
        follow_state = FollowState::Waiting;
        tellFollowFailure(path);
        // A program that lets go of the former file changes nothing at the path.
        if (!follow_retry) {
            follow_retry = new QTimer(this);
            follow_retry->setSingleShot(true);
            follow_retry->setInterval(FollowRetryMs);
            connect(follow_retry, &QTimer::timeout, this, &Pool::followReplacedStore);
        }
        follow_retry->start();
        return false;
    case SqliteConnector::Follow::Refused:
        follow_state = FollowState::Refused;
        tellFollowFailure(path);
        return false;
    case SqliteConnector::Follow::Followed:
        break;
    }
    follow_state = FollowState::None;
    FailureNotice::ended(FollowWaitCause, QString());
    FailureNotice::ended(FollowRefusedCause, QString());
    tWarning().noquote() << QStringLiteral("The task store %1 was replaced by another file; the changes are written "
                                           "into the new one where they belong.")
                                .arg(path);
    emit storeReplaced(path);
    return true;
}

Todo* Pool::taskOf(Entity* entity)
{
    if (auto* alarm = qobject_cast<Alarm*>(entity))
        return alarm->todo;
    if (auto* field = qobject_cast<Field*>(entity))
        return field->todo;
    if (auto* binary = qobject_cast<Binary*>(entity))
        return binary->todo;
    return qobject_cast<Todo*>(entity);
}

void Pool::keepPendingAttachments()
{
    // An edited task that the new file does not have is written into it anew, with its
    // attachments: their bytes, read only when shown, are read now from the former file,
    // which is still open.
    if (!acceptsWrites())
        return;
    QSet<Todo*> tasks;
    for (Entity* entity : qAsConst(*unsynchronized)) {
        Todo* task = taskOf(entity);
        if (task && !task->is_new && !task->marked_for_removal)
            tasks.insert(task);
    }
    for (Todo* task : qAsConst(tasks)) {
        for (Binary* binary : qAsConst(*task->binaries)) {
            if (!binary->is_new && binary->size > 0 && (!binary->data || binary->data->isEmpty()))
                binary->loadBinaryData();
        }
    }
}

void Pool::tellFollowFailure(const QString& path)
{
    const QString reason = connector->failureText();
    if (follow_state == FollowState::Waiting) {
        FailureNotice::failed(
            FollowWaitCause,
            tr("The task store %1 was replaced by another file, but %2. Tavix keeps your changes and opens the new "
               "file once that is over.")
                .arg(path, reason),
            QStringLiteral("The task store %1 was replaced by another file; it is opened once nothing of the former "
                           "one can reach it (%2).")
                .arg(path, reason));
        return;
    }
    FailureNotice::ended(FollowWaitCause, QString());
    FailureNotice::failed(FollowRefusedCause,
                          tr("%1. Tavix keeps your changes and writes them once a task store it can use stands at %2 "
                             "again.")
                              .arg(reason, path),
                          QStringLiteral("The file that replaced the task store cannot be used; the changes wait for "
                                         "a usable store: %1.")
                              .arg(reason));
}

bool Pool::sideFilesUsable()
{
    if (start_failed || !connector)
        return true;
    const bool own = QThread::currentThread() == thread();
    switch (connector->checkSideFiles(own)) {
    case SqliteConnector::SideFiles::Taken:
        // The connection is made anew on the thread that owns it; the changes wait for it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                StoreLocker locker;
                if (sideFilesUsable() && pendingChanges() > 0)
                    synchronizeToDatabase();
            },
            Qt::QueuedConnection);
        return false;
    case SqliteConnector::SideFiles::Sound:
    case SqliteConnector::SideFiles::Renewed:
        FailureNotice::ended(SideFileCause, tr("Tavix saves its tasks again."));
        return true;
    case SqliteConnector::SideFiles::Refused:
        FailureNotice::failed(SideFileCause,
                              tr("Tavix cannot save your changes: %1, beside the task store. Remove it: Tavix keeps "
                                 "your changes and saves them once it is gone.")
                                  .arg(StoreSideFiles::problem(connector->databasePath())),
                              QStringLiteral("The task store is not written while something stands beside it; "
                                             "the changes wait until it is gone."));
        return false;
    case SqliteConnector::SideFiles::Failed:
        break;
    }
    FailureNotice::failed(SideFileCause,
                          tr("Tavix cannot save your changes: %1. Tavix keeps your changes and saves them once the "
                             "task store opens again.")
                              .arg(connector->failureText()),
                          QStringLiteral("The task store could not be opened again; the changes wait: %1.")
                              .arg(connector->failureText()));
    return false;
}

void Pool::settleFollowedRows()
{
    FollowedRows rows(*connector->getQSqlDatabase());
    QSet<Todo*> renewed;
    // Renewing a task queues its family: the list grows while it is walked.
    for (int i = 0; i < unsynchronized->size(); ++i) {
        Entity* entity = unsynchronized->at(i);
        if (entity->is_new || isHeldBack(entity) || rows.isOwnRow(entity))
            continue;
        if (entity->marked_for_removal) {
            // Another record's row, or none: nothing of it is deleted.
            entity->is_new = true;
            continue;
        }
        Todo* task = taskOf(entity);
        if (task && !rows.isOwnTask(task)) {
            renewTask(task, rows, renewed);
        } else {
            renewRecord(entity);
            if (auto* rule = qobject_cast<Recurrence*>(entity)) {
                // Its occurrences and sample name it by its new id once it has one.
                if (rule->sample && !rows.isOwnTask(rule->sample))
                    renewTask(rule->sample, rows, renewed);
                for (Todo* occurrence : qAsConst(*rule->todos)) {
                    occurrence->recurrence_id = -1;
                    queue(occurrence);
                }
            }
        }
    }
    const int tasks = int(std::count_if(renewed.cbegin(), renewed.cend(), [](const Todo* task) {
        return !task->is_sample;
    }));
    if (tasks > 0) {
        tWarning() << tasks << "edited tasks are not in the new task store as they were; they are written into it "
                                "as new tasks.";
        emit editsWrittenAsNewTasks(tasks);
    }
}

void Pool::renewTask(Todo* task, FollowedRows& rows, QSet<Todo*>& renewed)
{
    if (renewed.contains(task))
        return;
    renewed.insert(task);
    renewRecord(task);
    const auto renewChild = [this](auto* child) {
        renewRecord(child);
        child->todo_id = UnsetId;
    };
    for (Alarm* alarm : qAsConst(*task->alarms))
        renewChild(alarm);
    for (Field* field : qAsConst(*task->fields))
        renewChild(field);
    for (Binary* binary : qAsConst(*task->binaries))
        renewChild(binary);
    // The children deleted before were never in the new file.
    for (Alarm* alarm : qAsConst(*task->removed_alarms))
        alarm->is_new = true;
    for (Field* field : qAsConst(*task->removed_fields))
        field->is_new = true;
    for (Binary* binary : qAsConst(*task->removed_binaries))
        binary->is_new = true;
    Recurrence* rule = task->recurrence;
    if (rule && !task->is_sample && !rows.isOwnRow(rule)) {
        renewRecord(rule);
        if (rule->sample)
            renewTask(rule->sample, rows, renewed);
        rule->sample_id = rule->sample ? UnsetId : rule->sample_id;
        for (Todo* occurrence : qAsConst(*rule->todos)) {
            occurrence->recurrence_id = -1;
            queue(occurrence);
        }
    }
    if (rule)
        task->recurrence_id = -1;
}

void Pool::renewRecord(Entity* entity)
{
    entity->is_new = true;
    entity->stored_row = StoredRow();
    if (auto* task = qobject_cast<Todo*>(entity))
        task->todo_id = UnsetId;
    else if (auto* alarm = qobject_cast<Alarm*>(entity))
        alarm->alarm_id = UnsetId;
    else if (auto* field = qobject_cast<Field*>(entity))
        field->field_id = UnsetId;
    else if (auto* binary = qobject_cast<Binary*>(entity))
        binary->binary_id = UnsetId;
    else if (auto* rule = qobject_cast<Recurrence*>(entity))
        rule->recurrence_id = UnsetId;
    else if (auto* type = qobject_cast<FieldType*>(entity))
        type->field_type_id = UnsetId;
    queue(entity);
}

void Pool::queue(Entity* entity)
{
    entity->synchronized = false;
    if (!unsynchronized->contains(entity))
        unsynchronized->append(entity);
}

void Pool::tellRefusal()
{
    if (refusal_told)
        return;
    refusal_told = true;
    QString reason = acceptsWrites() ? QString() : connector->failureText();
    for (const Entity* entity : qAsConst(*unsynchronized)) {
        if (reason.isEmpty() && !entity->error_text.isEmpty())
            reason = entity->error_text.text();
    }
    // The refusal may have come before any record's statement: at the transaction's start
    // or its commit.
    for (const QSqlError& error : {connector->writeTransactionError(), connector->databaseError(),
                                   connector->queryError()}) {
        if (reason.isEmpty())
            reason = error.text().trimmed();
    }
    if (reason.isEmpty())
        reason = QStringLiteral("the store did not say why");
    emit writeRefused(unsynchronized->size(), reason);
}

void Pool::reloadDB()
{
    StoreLocker locker;
    // The file is made anew: nothing cached belongs in it.
    unsynchronized->clear();
    connector->deleteDatabase();
    connector->createConnection();
    connector->initializeDatabase();
    synchronizeFromDatabase();
}

SqliteConnector* Pool::getDatabaseConnector() const
{
    return connector;
}

template<typename T>
T* Pool::create(QList<T*>* list, void (*prepare)(T*))
{
    StoreLocker locker;
    T* entity = new T(connector);
    if (prepare)
        prepare(entity);
    unsynchronized->append(entity);
    list->append(entity);
    adopt(entity);
    return entity;
}

Todo* Pool::newTodo()
{
    TaskDateIndex::changed();
    return create(todos);
}
Recurrence* Pool::newRecurrence() { return create(recurrences); }
FieldType* Pool::newFieldType() { return create(field_types); }
Field* Pool::newField() { return create(fields); }
Binary* Pool::newBinary() { return create(binaries); }
Alarm* Pool::newAlarm() { return create(alarms); }

Todo* Pool::newSample()
{
    return create<Todo>(samples, [](Todo* sample) {
        sample->is_sample = true;
        sample->modified();
    });
}

static void markDeleted(Entity* entity)
{
    if (!entity)
        return;
    StoreLocker locker;
    entity->setIsDeleted(true);
}

void Pool::deleteTodo(Todo* task) { markDeleted(task); }
void Pool::deleteSample(Todo* sample) { markDeleted(sample); }
void Pool::deleteRecurrence(Recurrence* rule) { markDeleted(rule); }
void Pool::deleteFieldType(FieldType* type) { markDeleted(type); }
void Pool::deleteField(Field* field) { markDeleted(field); }
void Pool::deleteBinary(Binary* binary) { markDeleted(binary); }
void Pool::deleteAlarm(Alarm* alarm) { markDeleted(alarm); }

void Pool::deleteTodos(const QList<Todo*>& tasks)
{
    StoreLocker locker;
    // Up to a task and its alarms, attachments and fields each, with room to spare; of
    // them only the tasks are kept until the pool goes, the others with their tasks.
    leaving.reserve(tasks.size() * 6);
    retired.reserve(retired.size() + tasks.size());
    settling.reserve(settling.size() + size_t(tasks.size()));
    // A field leaves its type's list by a search of that list; with the lists set aside the
    // searches find them empty, and each list is put back without the fields that left.
    QVector<QList<Field*>> typeFields;
    typeFields.reserve(field_types->size());
    for (FieldType* type : qAsConst(*field_types))
        typeFields.append(std::move(*type->fields));
    defer_list_removal = true;
    for (Todo* task : tasks) {
        if (task && !task->is_deleted)
            task->setIsDeleted(true);
    }
    defer_list_removal = false;
    for (int at = 0; at < typeFields.size(); ++at) {
        FieldType* type = field_types->at(at);
        QList<Field*>& kept = typeFields[at];
        // Fields linked to the type meanwhile came after those set aside.
        const QSet<Field*> linked(type->fields->cbegin(), type->fields->cend());
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [type, &linked](Field* field) {
                                      return field->field_type != type || linked.contains(field);
                                  }),
                   kept.end());
        kept.append(*type->fields);
        *type->fields = std::move(kept);
    }
    removeLeaving();
}

void Pool::removeLeaving()
{
    if (leaving.empty())
        return;
    std::sort(leaving.begin(), leaving.end(), std::less<Entity*>());
    const auto removeFrom = [this](auto* list) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [this](Entity* entity) {
                                       return entity->is_deleted
                                           && std::binary_search(leaving.cbegin(), leaving.cend(), entity,
                                                                 std::less<Entity*>());
                                   }),
                    list->end());
    };
    removeFrom(todos);
    removeFrom(samples);
    removeFrom(alarms);
    removeFrom(binaries);
    removeFrom(fields);
    removeFrom(field_types);
    removeFrom(recurrences);
    std::vector<Entity*>().swap(leaving);
}

FieldType* Pool::fieldTypeById(int id) const { return firstWithId(field_types, id, &FieldType::field_type_id); }
Field* Pool::fieldById(int id) const { return firstWithId(fields, id, &Field::field_id); }
Alarm* Pool::alarmById(int id) const { return firstWithId(alarms, id, &Alarm::alarm_id); }
Binary* Pool::binaryById(int id) const { return firstWithId(binaries, id, &Binary::binary_id); }
Recurrence* Pool::recurrenceById(int id) const { return firstWithId(recurrences, id, &Recurrence::recurrence_id); }
Todo* Pool::todoById(int id) const { return firstWithId(todos, id, &Todo::todo_id); }
Todo* Pool::sampleById(int id) const { return firstWithId(samples, id, &Todo::todo_id); }

Query* Pool::newQuery()
{
    StoreLocker locker;
    Query* query = new Query(todos, recurrences);
    query->dateIndex = dateIndex.get();
    queries->append(query);
    return query;
}

void Pool::deleteQuery(Query* query)
{
    StoreLocker locker;
    queries->removeAll(query);
    delete query;
}

void Pool::setUnsynchronized(Entity* entity)
{
    unsynchronized->append(entity);
}

bool Pool::deletedWithTask(Entity* entity) const
{
    const auto heldByTask = [this](auto* record, auto Todo::*removed) {
        const Todo* task = record->removed_todo;
        return task && task->is_deleted && task->ownerPool() == this && (task->*removed)->contains(record);
    };
    if (auto* alarm = qobject_cast<Alarm*>(entity))
        return heldByTask(alarm, &Todo::removed_alarms);
    if (auto* field = qobject_cast<Field*>(entity))
        return heldByTask(field, &Todo::removed_fields);
    if (auto* binary = qobject_cast<Binary*>(entity))
        return heldByTask(binary, &Todo::removed_binaries);
    return false;
}

void Pool::setDeleted(Entity* entity)
{
    if (!deletedWithTask(entity)) {
        retired.insert(entity);
        settling.push_back(entity);
    }
    if (qobject_cast<Todo*>(entity))
        TaskDateIndex::changed();
    if (defer_list_removal) {
        leaving.push_back(entity);
        return;
    }
    if (auto* task = qobject_cast<Todo*>(entity))
        (task->is_sample ? samples : todos)->removeAll(task);
    else if (auto* alarm = qobject_cast<Alarm*>(entity))
        alarms->removeAll(alarm);
    else if (auto* binary = qobject_cast<Binary*>(entity))
        binaries->removeAll(binary);
    else if (auto* field = qobject_cast<Field*>(entity))
        fields->removeAll(field);
    else if (auto* type = qobject_cast<FieldType*>(entity))
        field_types->removeAll(type);
    else if (auto* rule = qobject_cast<Recurrence*>(entity))
        recurrences->removeAll(rule);
}

namespace {

template<typename T>
void appendOnce(QList<T*>* list, T* entity)
{
    if (!list->contains(entity))
        list->append(entity);
}

} // namespace

void Pool::setUndeleted(Entity* entity)
{
    retired.remove(entity);
    if (qobject_cast<Todo*>(entity))
        TaskDateIndex::changed();
    // Deleted and brought back within one deleteTodos(), it never left its list, and is
    // found there below.
    if (auto* task = qobject_cast<Todo*>(entity))
        appendOnce(task->is_sample ? samples : todos, task);
    else if (auto* alarm = qobject_cast<Alarm*>(entity))
        appendOnce(alarms, alarm);
    else if (auto* binary = qobject_cast<Binary*>(entity))
        appendOnce(binaries, binary);
    else if (auto* field = qobject_cast<Field*>(entity))
        appendOnce(fields, field);
    else if (auto* type = qobject_cast<FieldType*>(entity))
        appendOnce(field_types, type);
    else if (auto* rule = qobject_cast<Recurrence*>(entity))
        appendOnce(recurrences, rule);
}

// Names of months and weekdays. May shares one source text between the short and the
// long month name.
QString Pool::localizedLongMonthName(int month)
{
    static const char* const names[] = {QT_TR_NOOP("January"), QT_TR_NOOP("February"), QT_TR_NOOP("March"), QT_TR_NOOP("April"), QT_TR_NOOP("May"), QT_TR_NOOP("June"), QT_TR_NOOP("July"),
                                        QT_TR_NOOP("August"), QT_TR_NOOP("September"), QT_TR_NOOP("October"), QT_TR_NOOP("November"), QT_TR_NOOP("December")};
    return month >= 1 && month <= 12 ? tr(names[month - 1]) : QString();
}

QString Pool::localizedShortMonthName(int month)
{
    static const char* const names[] = {QT_TR_NOOP("Jan"), QT_TR_NOOP("Feb"), QT_TR_NOOP("Mar"), QT_TR_NOOP("Apr"), QT_TR_NOOP("May"), QT_TR_NOOP("Jun"),
                                        QT_TR_NOOP("Jul"), QT_TR_NOOP("Aug"), QT_TR_NOOP("Sep"), QT_TR_NOOP("Oct"), QT_TR_NOOP("Nov"), QT_TR_NOOP("Dec")};
    return month >= 1 && month <= 12 ? tr(names[month - 1]) : QString();
}

QString Pool::localizedShortWeekDay(int weekday)
{
    static const char* const names[] = {QT_TR_NOOP("Mon"), QT_TR_NOOP("Tue"), QT_TR_NOOP("Wed"), QT_TR_NOOP("Thu"), QT_TR_NOOP("Fri"), QT_TR_NOOP("Sat"), QT_TR_NOOP("Sun")};
    return weekday >= 1 && weekday <= 7 ? tr(names[weekday - 1]) : QString();
}

QString Pool::localizedLongWeekDay(int weekday)
{
    static const char* const names[] = {QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"), QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"), QT_TR_NOOP("Saturday"), QT_TR_NOOP("Sunday")};
    return weekday >= 1 && weekday <= 7 ? tr(names[weekday - 1]) : QString();
}

QString Pool::localizedLongDate(const QDate& date)
{
    return QString::number(date.year()) + QLatin1Char(' ') + localizedShortMonthName(date.month()) + QLatin1Char(' ')
        + QString::number(date.day());
}

QString Pool::localizedShortDate(const QDate& date)
{
    return localizedShortMonthName(date.month()) + QLatin1Char(' ') + QString::number(date.day());
}

QString Pool::localizedDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return localizedShortWeekDay(date.dayOfWeek()) + QStringLiteral(", ") + localizedShortMonthName(date.month())
        + QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char(' ')
        + QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace Tavix
