#include "Query.h"

#include "Alarm.h"
#include "Binary.h"
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "RecurrenceRule.h"
#include "StoreLocker.h"
#include "TaskDateIndex.h"
#include "TaskSorter.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QHash>
#include <QPointer>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace Tavix {

namespace {

constexpr qint64 msecsPerDay = 86400000;
constexpr qint64 noLowerBound = std::numeric_limits<qint64>::min();
constexpr qint64 noUpperBound = std::numeric_limits<qint64>::max();

// A filter pair as instants, read once per run: bounds may come in any time spec, and
// converting a local one costs a zone look-up. A task's own dates are stored in UTC.
struct Bounds
{
    bool set = false;
    qint64 from = 0;
    qint64 to = 0;

    Bounds(const QDateTime& first, const QDateTime& second)
    {
        if (first.isValid() && second.isValid()) {
            set = true;
            from = first.toMSecsSinceEpoch();
            to = second.toMSecsSinceEpoch();
        }
    }

    bool holds(const QDateTime& value) const
    {
        if (!set)
            return true;
        const qint64 at = value.toMSecsSinceEpoch();
        return at >= from && at <= to;
    }
};

struct DateFilter
{
    Bounds active;
    Bounds start;
    Bounds end;
    Bounds created;
    Bounds modified;

    explicit DateFilter(const Query& query)
        : active(query.active_from, query.active_to)
        , start(query.start_from, query.start_to)
        , end(query.end_from, query.end_to)
        , created(query.created_from, query.created_to)
        , modified(query.modified_from, query.modified_to)
    {
    }

    bool any() const { return active.set || start.set || end.set || created.set || modified.set; }

    bool holds(const Todo* task) const
    {
        if (active.set) {
            // The task's span touches the interval, both ends included.
            if (task->end_date.toMSecsSinceEpoch() < active.from || task->start_date.toMSecsSinceEpoch() > active.to)
                return false;
        }
        return start.holds(task->start_date) && end.holds(task->end_date) && created.holds(task->creation_date)
            && modified.holds(task->last_mod_date);
    }
};

// Takes the count entries that dead holds out of the list: the tail that holds them all
// is found from the end and compacted once.
template<typename T>
void removeFromEnd(QList<T*>& list, const QSet<const void*>& dead, int count)
{
    int from = list.size();
    while (from > 0 && count > 0) {
        if (dead.contains(list.at(--from)))
            --count;
    }
    list.erase(std::remove_if(list.begin() + from, list.end(), [&dead](T* item) { return dead.contains(item); }),
               list.end());
}

qint64 instantOr(const QDateTime& value, qint64 fallback)
{
    return value.isValid() ? value.toMSecsSinceEpoch() : fallback;
}

// Runs one query on a worker thread. The query may be freed before the worker gets to
// it (the GUI thread deletes a list's query, or the pool reloads): that happens under the
// store lock, so the worker looks for it under the same lock, and keeps the lock until
// queryFinished() has gone out.
class QueryRunnable : public QRunnable
{
public:
    explicit QueryRunnable(Query* query)
        : m_query(query)
    {
    }
    void run() override
    {
        StoreLocker locker;
        if (m_query)
            m_query->execute();
    }

private:
    QPointer<Query> m_query;
};

} // namespace

Query::Query(QList<Todo*>* todoList, QList<Recurrence*>* recurrenceList)
    : todos(todoList)
    , recurrences(recurrenceList)
{
    init();
}

Query::Query(QList<Todo*>* todoList)
    : todos(todoList)
    , recurrences(nullptr)
{
    init();
}

void Query::init()
{
    setObjectName(QStringLiteral("query"));
    results = new QList<Todo*>;
    occurrences = new QList<Todo*>;
    field_filters = new QMap<FieldType*, QList<QString>*>;
    reset();
}

Query::~Query()
{
    StoreLocker locker;
    freeOccurrences();
    clearFieldFilters();
    delete field_filters;
    delete occurrences;
    delete results;
}

void Query::reset()
{
    // Freeing the occurrences unlinks them from the pool's rules and field types.
    StoreLocker locker;
    active_from = active_to = QDateTime();
    start_from = start_to = QDateTime();
    end_from = end_to = QDateTime();
    created_from = created_to = QDateTime();
    modified_from = modified_to = QDateTime();
    clearFieldFilters();
    is_done = -1;
    alarm_active = -1;
    is_recurring = -1;
    todo_id = UnsetId;
    contact_id.clear();
    recurrence = nullptr;
    with_recurring = false;
    recurring_only = false;
    occurrences_only = false;
    next_only = false;
    results->clear();
    freeOccurrences();
}

void Query::clearFieldFilters()
{
    for (QList<QString>* texts : qAsConst(*field_filters))
        delete texts;
    field_filters->clear();
}

void Query::freeOccurrences()
{
    if (occurrences->isEmpty())
        return;
    // Occurrences never enter the pool's task list: they have no connector and are
    // connected to no pool, so nothing searches that list for them here.
    //
    // Unlink every occurrence from its rule and its fields from their types before they
    // go: a field type of a large store lists thousands of fields, and a rule of an old
    // series thousands of instances. The copies were appended last, so each list is
    // searched from its end, and only until all of its copies are out.
    QHash<QList<Todo*>*, int> instanceLists;
    QHash<QList<Field*>*, int> fieldLists;
    QSet<const void*> dead;
    for (Todo* task : qAsConst(*occurrences)) {
        dead.insert(task);
        if (task->recurrence)
            ++instanceLists[task->recurrence->todos];
    }
    for (Field* field : qAsConst(m_copiedFields)) {
        dead.insert(field);
        if (field->field_type)
            ++fieldLists[field->field_type->fields];
        // A deleted field type remembers the copies it took along for an undelete.
        if (field->removed_field_type)
            ++fieldLists[field->removed_field_type->removed_fields];
    }
    for (auto it = instanceLists.begin(); it != instanceLists.end(); ++it)
        removeFromEnd(*it.key(), dead, it.value());
    for (auto it = fieldLists.begin(); it != fieldLists.end(); ++it)
        removeFromEnd(*it.key(), dead, it.value());
    for (Field* field : qAsConst(m_copiedFields)) {
        field->field_type = nullptr;
        field->removed_field_type = nullptr;
        // A copy that its type's deletion took off its occurrence belongs to no task now;
        // the others go with their occurrence.
        const bool owned = field->todo || (field->removed_todo && field->removed_todo->removed_fields->contains(field));
        if (!owned) {
            field->removed_todo = nullptr;
            delete field;
        }
    }
    m_copiedFields.clear();
    for (Todo* task : qAsConst(*occurrences)) {
        task->recurrence = nullptr;
        task->removed_recurrence = nullptr;
    }
    // An occurrence, its alarms and its fields reach nothing else now, unless a caller
    // linked them elsewhere: then each goes the long way, which unlinks it.
    std::vector<Entity*> doomed;
    doomed.reserve(size_t(occurrences->size()) * 4);
    const auto takeAll = [&doomed](const auto& list) {
        for (Entity* record : list) {
            if (!record->released_with_store) {
                record->released_with_store = true;
                doomed.push_back(record);
            }
        }
    };
    takeAll(*occurrences);
    for (Todo* task : qAsConst(*occurrences)) {
        takeAll(*task->alarms);
        takeAll(*task->removed_alarms);
        takeAll(*task->binaries);
        takeAll(*task->removed_binaries);
        takeAll(*task->fields);
        takeAll(*task->removed_fields);
    }
    const bool closed = std::all_of(doomed.cbegin(), doomed.cend(),
                                    [](const Entity* record) { return record->linksOnlyReleased(); });
    if (closed) {
        for (Entity* record : doomed)
            delete record;
    } else {
        for (Entity* record : doomed)
            record->released_with_store = false;
        qDeleteAll(*occurrences);
    }
    occurrences->clear();
}

void Query::execute()
{
    // The run reads the pool's lists and links its copies into the pool's rules and field
    // types: nobody else may touch the store meanwhile.
    StoreLocker locker;
    freeOccurrences();
    results->clear();
    // One time stamps every occurrence of the run.
    m_runTime = Clock::currentDateTimeUtc();

    if (todo_id != UnsetId) {
        if (todos) {
            for (Todo* task : qAsConst(*todos)) {
                if (task->todo_id == todo_id) {
                    results->append(task);
                    break;
                }
            }
        }
    } else if (occurrences_only) {
        computeRecurringTodos();
        results->append(*occurrences);
    } else {
        const DateFilter dates(*this);
        const auto passes = [this, &dates](Todo* task) {
            return checkFields(task) && (!dates.any() || dates.holds(task)) && checkFlags(task);
        };
        if (with_recurring || recurring_only) {
            computeRecurringTodos();
            for (Todo* task : qAsConst(*occurrences)) {
                if (passes(task))
                    results->append(task);
            }
        }
        if (!recurring_only && todos) {
            // A span of dates reads only the tasks near it, in the list's order all the same.
            const bool indexed = dates.active.set && dateIndex && dateIndex->covers(todos);
            const QList<Todo*> candidates = indexed ? dateIndex->touching(dates.active.from, dates.active.to) : *todos;
            for (Todo* task : candidates) {
                if (passes(task))
                    results->append(task);
            }
        }
    }

    m_runTime = QDateTime();
    TaskSorter::sort(*results, sort_order);
    if (batch_size <= 0)
        batch_count = 1;
    else
        batch_count = int((qint64(results->size()) + batch_size - 1) / batch_size);
    locker.unlock();
    emit queryFinished();
}

void Query::executeInBackground(QThreadPool* threadPool)
{
    (threadPool ? threadPool : QThreadPool::globalInstance())->start(new QueryRunnable(this));
}

QList<Todo*> Query::batch(int index) const
{
    if (index < 0 || index >= batch_count)
        return {};
    if (batch_size <= 0)
        return *results;
    return results->mid(index * batch_size, batch_size);
}

bool Query::checkFields(Todo* task)
{
    if (!contact_id.isEmpty()) {
        bool linked = false;
        for (int i = 0; i < task->fields->size() && !linked; ++i) {
            const Field* field = task->fields->at(i);
            linked = !field->is_deleted && field->contact_id == contact_id;
        }
        if (!linked)
            return false;
    }
    for (auto it = field_filters->cbegin(); it != field_filters->cend(); ++it) {
        if (!checkFieldType(it.key(), it.value(), task->fields))
            return false;
    }
    return true;
}

bool Query::checkFieldType(FieldType* type, QList<QString>* texts, QList<Field*>* fields)
{
    if (!type || !texts || !fields)
        return false;
    const int typeId = type->field_type_id;
    for (const Field* field : qAsConst(*fields)) {
        // Types match by id; a type that has no row yet only by itself.
        const bool sameType = field->field_type == type
            || (typeId != UnsetId && (field->field_type ? field->field_type->field_type_id : field->field_type_id) == typeId);
        if (!sameType)
            continue;
        for (const QString& text : qAsConst(*texts)) {
            if (field->value.contains(text, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

bool Query::checkDates(Todo* task)
{
    return DateFilter(*this).holds(task);
}

bool Query::checkFlags(Todo* task)
{
    if (is_done != -1 && int(task->is_done) != is_done)
        return false;
    if (alarm_active != -1 && alarm_active != (task->isAlarmTimeActive() ? 1 : 0))
        return false;
    if (is_recurring != -1) {
        if (task->recurrence_id >= 0 && is_recurring == 0)
            return false;
        if (task->recurrence_id == -1 && is_recurring == 1)
            return false;
    }
    return true;
}

bool Query::computeRecurringTodos()
{
    if (!active_from.isValid() || !active_to.isValid()) {
        tWarning() << "Can't query recurring todos, set the active query interval first!";
        return false;
    }
    const qint64 fromMs = active_from.toMSecsSinceEpoch();
    const qint64 toMs = active_to.toMSecsSinceEpoch();
    if (recurrence) {
        computeRule(recurrence, fromMs, toMs);
    } else if (recurrences) {
        for (Recurrence* rule : qAsConst(*recurrences))
            computeRule(rule, fromMs, toMs);
    }
    return true;
}

void Query::computeRule(Recurrence* rule, qint64 fromMs, qint64 toMs)
{
    Todo* sample = rule->sample;
    if (!rule->is_active || !sample || rule->repeats == NoRepeat)
        return;
    const RecurrenceRule steps(*rule);
    const QDateTime now = m_runTime.isValid() ? m_runTime : Clock::currentDateTimeUtc();
    if (!steps.isValid())
        return;

    // Every bound is an instant. An unreadable range start or instancing date bounds
    // nothing; an unreadable range end leaves no range at all.
    const qint64 rangeStart = instantOr(rule->range_start, noLowerBound);
    const qint64 rangeEnd = instantOr(rule->range_end, noLowerBound);
    if (!next_only && (rangeEnd < fromMs || rangeStart > toMs))
        return;
    const qint64 lower = std::max({fromMs, rangeStart, instantOr(rule->instancing_date, noLowerBound)});
    const qint64 upper = std::min(rangeEnd, toMs);
    if (lower > upper || !sample->start_date.isValid())
        return;

    // The series steps on the wall dates of the sample's own zone (a fixed offset), and
    // the occurrence D days on starts exactly D days after the sample, whatever the
    // device's zone: the instant compared is the one the occurrence is made with.
    const qint64 offsetMs = qint64(Entity::zoneOffset(sample->time_zone)) * 1000;
    const qint64 startMs = sample->start_date.toMSecsSinceEpoch();
    const QDate first = QDateTime::fromMSecsSinceEpoch(startMs + offsetMs, Qt::UTC).date();
    const auto instantOf = [&](const QDate& date) { return startMs + first.daysTo(date) * msecsPerDay; };
    // A rule whose step yields an invalid or no later date ends here.
    const auto step = [&steps](const QDate& date) {
        const QDate next = steps.next(date);
        return next.isValid() && next > date ? next : QDate();
    };

    QDate cur = step(first); // the sample's own start is never an occurrence
    if (cur.isValid() && instantOf(cur) < lower) {
        const QDate lowerWall = QDateTime::fromMSecsSinceEpoch(lower + offsetMs, Qt::UTC).date();
        cur = steps.skipTowards(cur, lowerWall.addDays(-1));
    }
    while (cur.isValid() && instantOf(cur) < lower)
        cur = step(cur);
    while (cur.isValid() && instantOf(cur) <= upper) {
        makeOccurrence(sample, sample->recurrence, int(first.daysTo(cur)), now);
        if (next_only)
            break;
        cur = step(cur);
    }
}

QDateTime Query::nextOccurance(Recurrence* rule, QDateTime after)
{
    const QDate next = rule ? RecurrenceRule(*rule).next(after.date()) : QDate();
    if (!next.isValid())
        return QDateTime(QDate(), QTime(0, 0), Qt::LocalTime);
    QDateTime result = after;
    result.setDate(next);
    return result;
}

Todo* Query::makeTodoFromSample(Todo* sample, Todo*, Recurrence* rule, int days)
{
    return makeOccurrence(sample, rule, days, Clock::currentDateTimeUtc());
}

Todo* Query::makeOccurrence(const Todo* sample, Recurrence* rule, int days, const QDateTime& now)
{
    // Every record is made by its every-column constructor and linked in place: the copy
    // is new and unsaved, stamped with the time of the run, and nobody listens to it yet.
    Todo* task = new Todo(nullptr, UnsetId, 0, 0, -1, sample->start_date.toUTC().addDays(days),
                          sample->end_date.toUTC().addDays(days), sample->time_zone, now, now, sample->status, false,
                          false, sample->is_done, false, false, sample->note, sample->format_string,
                          sample->is_deleted);
    if (rule) {
        task->recurrence = rule;
        task->recurrence_id = rule->recurrence_id == UnsetId ? -1 : rule->recurrence_id;
        rule->todos->append(task);
    }
    occurrences->append(task);

    for (const Field* source : qAsConst(*sample->fields)) {
        auto* field = new Field(nullptr, UnsetId, UnsetId, source->field_type_id, now, source->value, source->db_id,
                                source->contact_id, source->is_deleted);
        field->todo = task;
        task->fields->append(field);
        if (FieldType* type = source->field_type) {
            field->field_type = type;
            field->field_type_id = type->field_type_id;
            type->fields->append(field);
        }
        m_copiedFields.append(field);
    }
    for (const Alarm* source : qAsConst(*sample->alarms)) {
        auto* alarm = new Alarm(nullptr, UnsetId, UnsetId, now, source->alarm_time.toUTC().addDays(days),
                                source->is_active, source->snooze, source->snooze_interval, source->is_deleted);
        alarm->todo = task;
        task->alarms->append(alarm);
    }
    return task;
}

} // namespace Tavix
