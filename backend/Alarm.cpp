/*
 * Keeps one alarm of a task and maps it to a row of the ALARM table. The time is held in UTC and
 * shown through the task's zone, so a change of task can keep either the instant or the time on
 * the clock. The link to the task runs both ways, and setTodo maintains both ends. Deleting moves
 * the link to removed_todo, and undeleting restores it from there.
 */
#include "Alarm.h"

#include "Clock.h"
#include "StoredColumns.h"
#include "StoredRow.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

namespace {

// The insert names :alarm_id but binds nothing to it: the engine then gives the id.
const QString insertStatement = QStringLiteral(
    "INSERT INTO ALARM (alarm_id,todo_id,last_mod_date,alarm_time,is_active,snooze,snooze_interval,is_deleted) "
    "VALUES (:alarm_id, :todo_id, :last_mod_date, :alarm_time, :is_active, :snooze, :snooze_interval, :is_deleted);");
const QString deleteStatement = QStringLiteral("DELETE FROM ALARM WHERE alarm_id=:alarm_id ;");

} // namespace

Alarm::Alarm(DatabaseConnector* connector)
{
    initRecord(connector, Clock::currentDateTimeUtc(), false);
    alarm_time = Clock::currentDateTimeUtc();
}

Alarm::Alarm(DatabaseConnector* connector, int alarm_id, int todo_id, QDateTime last_mod_date, QDateTime alarm_time,
             bool is_active, int snooze, int snooze_interval, bool is_deleted)
    : is_active(is_active)
    , alarm_id(alarm_id)
    , todo_id(todo_id)
    , snooze(snooze)
    , snooze_interval(snooze_interval)
    , alarm_time(alarm_time.toUTC())
{
    initRecord(connector, last_mod_date, is_deleted);
}

// Destroying the object marks the alarm as deleted, unless it is being released together with its
// store.
Alarm::~Alarm()
{
    if (!isReleasedWithStore())
        setIsDeleted(true);
}

// A missing link counts as released, so an alarm without any task gives true.
bool Alarm::linksOnlyReleased() const
{
    return (!todo || todo->isReleasedWithStore()) && (!removed_todo || removed_todo->isReleasedWithStore());
}

void Alarm::clearUndeleteLinks(std::vector<const void*>& members)
{
    removed_todo.clearInto(members);
}

void Alarm::setAlarmTime(const QDateTime& value)
{
    alarm_time = todo ? todo->toStoredTime(value) : value.toUTC();
}

QDateTime Alarm::alarmTime(TimeSpec spec) const
{
    return Todo::zonedDate(todo, alarm_time, spec);
}

void Alarm::setTodo(Todo* task, LinkMode mode)
{
    const bool shift = mode == KeepWallTime;
    QString oldZone;
    if (todo) {
        todo->alarms->removeOne(this);
        oldZone = todo->time_zone;
    } else if (shift) {
        oldZone = zoneText(deviceOffset(alarm_time));
    }
    todo = task;
    QString newZone;
    if (task) {
        todo_id = task->todo_id;
        task->alarms->append(this);
        newZone = task->time_zone;
    } else if (shift) {
        newZone = zoneText(deviceOffset(alarm_time));
    }
    // Keeps the clock time across zones. 08:00 at UTC+01:00 is stored as 07:00 UTC; moving to
    // UTC+03:00 adds 3600 - 10800 = -7200 seconds, giving 05:00 UTC, which is 08:00 there.
    if (shift && oldZone != newZone)
        alarm_time = alarm_time.addSecs(zoneOffset(oldZone) - zoneOffset(newZone));
    modified();
}

// A change to the alarm counts as a change to its task as well.
void Alarm::modified()
{
    Entity::modified();
    if (todo)
        todo->modified();
}

void Alarm::removeReferences()
{
    // The alarm keeps its instant while deleted, so an undelete brings it back unchanged.
    if (todo) {
        // Remembered before setTodo clears the link, as recreateReferences needs it to find the
        // task again.
        removed_todo = todo;
        setTodo(nullptr, KeepInstant);
    }
    announceDeleted();
}

void Alarm::recreateReferences()
{
    if (removed_todo) {
        Todo* task = removed_todo;
        removed_todo = nullptr;
        setTodo(task, KeepInstant);
    }
    announceUndeleted();
}

bool Alarm::save()
{
    error_text.clear();
    if (!checkParentId(todo_id, todo, todo ? todo->todo_id : UnsetId, "todo_id"))
        return false;
    // Only logged; the save goes on.
    if (synchronized && !is_new)
        tWarning() << "Synchronizing alredy synchronized Entity.";
    return persistNow();
}

const StoredColumns& Alarm::storedColumns() const
{
    // The columns must stand in the order in which withColumnValues passes the members, because
    // names and values are paired by position. The list is built once and shared by all alarms.
    static const StoredColumns columns("ALARM", "alarm_id",
        {{"todo_id", StoredColumns::Plain}, {"alarm_time", StoredColumns::Date}, {"is_active", StoredColumns::Plain},
         {"snooze", StoredColumns::Plain}, {"snooze_interval", StoredColumns::Plain},
         {"is_deleted", StoredColumns::Plain}});
    return columns;
}

// The one place that lists the stored members. Both columnValues and storedRowOfColumns go through
// it, so their order cannot drift apart; a new column goes here, into storedColumns and into the
// insert statement.
template<typename Make>
auto Alarm::withColumnValues(Make make) const
{
    return make(todo_id, alarm_time, is_active, snooze, snooze_interval, is_deleted);
}

QVector<QVariant> Alarm::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow Alarm::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int Alarm::rowId() const
{
    return alarm_id;
}

bool Alarm::databaseInsert()
{
    return runInsert(insertStatement, alarm_id);
}

bool Alarm::databaseUpdate()
{
    return runUpdate();
}

bool Alarm::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":alarm_id"), alarm_id);
}

} // namespace Tavix
