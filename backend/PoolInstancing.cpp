// Recurrence instancing: occurrences of a rule become real tasks, samples are made from
// tasks, and the alarm state that the background service reports is applied.
#include "Pool.h"

#include "Alarm.h"
#include "Clock.h"
#include "Field.h"
#include "Query.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "Todo.h"

namespace Tavix {

namespace {

// A copy of a task's zone, dates and state, then of its fields and alarms (below). The
// dates are the source's instants, which are its wall times in the zone set first.
void copyTask(const Todo* from, Todo* to)
{
    to->setTimeZone(from->time_zone);
    to->setEndDate(from->end_date.toUTC());
    to->setIsDeleted(from->is_deleted);
    to->is_done = from->is_done;
    to->modified();
    to->setStartDate(from->start_date.toUTC());
    to->status = from->status;
    to->modified();
    to->format_string = from->format_string;
}

// Copies of the fields and alarms of one task for another of the pool. Every date is
// copied as its instant, so nothing depends on the device's zone; attachments stay.
void copyChildren(Pool* pool, const Todo* from, Todo* to)
{
    for (const Field* source : qAsConst(*from->fields)) {
        Field* field = pool->newField();
        field->setContactId(source->contact_id);
        field->setDbId(source->db_id);
        field->field_type_id = source->field_type_id;
        field->setFieldType(source->field_type);
        field->setIsDeleted(source->is_deleted);
        field->setTodo(to);
        field->setValue(source->value);
    }
    for (const Alarm* source : qAsConst(*from->alarms)) {
        Alarm* alarm = pool->newAlarm();
        alarm->is_active = source->is_active;
        alarm->modified();
        alarm->setIsDeleted(source->is_deleted);
        alarm->snooze = source->snooze;
        alarm->modified();
        alarm->snooze_interval = source->snooze_interval;
        alarm->modified();
        // The time is set right after as the source's instant: the link must move nothing.
        alarm->setTodo(to, KeepInstant);
        alarm->setAlarmTime(source->alarm_time.toUTC());
    }
}

} // namespace

void Pool::instanceTodos(const QDateTime& end, Recurrence* recurrence)
{
    StoreLocker locker;
    if (!recurrence) {
        const QList<Recurrence*> all = *recurrences;
        for (Recurrence* rule : all)
            instanceTodos(end, rule);
        return;
    }
    const QDateTime endUtc = end.toUTC();
    Query* query = newQuery();
    query->active_from = recurrence->instancingDate(Utc);
    query->active_to = endUtc;
    query->recurrence = recurrence;
    query->occurrences_only = true;
    query->sort_order = SortType::StartDateAsc;
    query->execute();
    const QList<Todo*> found = *query->results;
    for (Todo* occurrence : found) {
        // One that starts exactly at the end stays due: the instancing date becomes the end,
        // and the next call, which starts there, makes it.
        if (occurrence->start_date != endUtc)
            instanceChild(occurrence, nullptr);
    }
    // Never back: an earlier date would open occurrences already instanced once more.
    if (endUtc.isValid() && !(endUtc <= recurrence->instancing_date)) {
        recurrence->instancing_date = endUtc;
        recurrence->modified();
    }
    deleteQuery(query);
}

void Pool::instanceNextTodo(Recurrence* recurrence)
{
    StoreLocker locker;
    if (!recurrence) {
        const QList<Recurrence*> all = *recurrences;
        for (Recurrence* rule : all)
            instanceNextTodo(rule);
        return;
    }
    // After a gap (the programs were off for days) one call catches up: every occurrence
    // from the instancing date on is made, up to the first that lies ahead, each once.
    int made = 0;
    if (!catchUp(recurrence, MaxInstancesPerCall, &made))
        tellCatchUpCut();
}

void Pool::tellCatchUpCut()
{
    tWarning() << "A series has more than" << MaxInstancesPerCall
               << "occurrences to catch up; the rest follow at the next instancing.";
}

bool Pool::catchUp(Recurrence* recurrence, int most, int* made)
{
    StoreLocker locker;
    const Clock::Batch batch;
    const QDateTime now = Clock::currentDateTimeUtc();
    for (int count = 0; count < most; ++count) {
        if (recurrence->instancing_date.isValid() && recurrence->instancing_date >= now)
            return true;
        const QDateTime before = recurrence->instancing_date;
        if (!instanceOneNext(recurrence) || recurrence->instancing_date == before)
            return true;
        ++*made;
    }
    return false;
}

bool Pool::instanceOneNext(Recurrence* recurrence)
{
    bool made = false;
    Query* query = newQuery();
    query->active_from = recurrence->rangeStart(Utc);
    query->active_to = recurrence->rangeEnd(Utc);
    query->recurrence = recurrence;
    query->occurrences_only = true;
    query->next_only = true;
    query->execute();
    if (query->results->size() > 1) {
        tError() << "Wrong instancing - next instance returned with more than one result.";
    } else if (!query->results->isEmpty()) {
        Todo* occurrence = query->results->first();
        instanceChild(occurrence, nullptr);
        // Just past the instance, so that the next call finds the following occurrence.
        const QDateTime next = occurrence->start_date.toUTC().addSecs(1);
        if (!recurrence->instancing_date.isValid() || next > recurrence->instancing_date)
            recurrence->instancing_date = next;
        recurrence->modified();
        made = true;
    }
    deleteQuery(query);
    return made;
}

void Pool::instanceChild(Todo* occurrence, Todo*)
{
    StoreLocker locker;
    Todo* task = newTodo();
    copyTask(occurrence, task);
    task->setRecurrence(occurrence->recurrence);
    copyChildren(this, occurrence, task);
    // The title made from the instance's own fields.
    task->note = task->readableFormatString();
    task->modified();
}

Todo* Pool::makeSampleFromTodo(Todo* task)
{
    return makeSampleChild(task, nullptr);
}

Todo* Pool::makeSampleChild(Todo* task, Todo*)
{
    StoreLocker locker;
    Todo* sample = newSample();
    copyTask(task, sample);
    copyChildren(this, task, sample);
    sample->note = task->note;
    sample->modified();
    return sample;
}

void Pool::updateSampleWithTodo(Todo* sample, Todo* task)
{
    StoreLocker locker;
    Recurrence* rule = sample ? sample->recurrence : nullptr;
    if (!rule || !task)
        return;
    tWarning() << "update sample";
    Todo* replacement = makeSampleFromTodo(task);
    rule->setSample(replacement);
    // No longer linked, so the rule stays; its fields and alarms go with it.
    deleteSample(sample);
}

void Pool::updateTodoAlarm(int todoId, int alarmId, int done, int active, unsigned int alarmTime)
{
    StoreLocker locker;
    // The ids come from another process: one that names no stored record changes nothing
    // (records not yet written all share the unset id and are never meant).
    if (alarmId != UnsetId) {
        if (Alarm* alarm = alarmById(alarmId)) {
            alarm->setAlarmTime(QDateTime::fromSecsSinceEpoch(qint64(alarmTime), Qt::UTC));
            alarm->is_active = active == 1;
            alarm->modified();
        }
    }
    if (todoId != UnsetId) {
        if (Todo* task = todoById(todoId)) {
            task->is_done = done == 1;
            task->modified();
        }
    }
}

} // namespace Tavix
