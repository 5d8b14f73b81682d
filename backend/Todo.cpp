#include "Todo.h"

#include "Alarm.h"
#include "Binary.h"
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "TavixLog.h"

#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

namespace {

const QString insertStatement = QStringLiteral(
    "INSERT INTO TODO_PROJECT (todo_id,start_date,end_date,time_zone,last_mod_date,creation_date,status,is_done,note,"
    "format_string,is_deleted,recurrence_id,is_sample) VALUES (NULL, :start_date,:end_date,:time_zone,:last_mod_date,"
    ":creation_date,:status,:is_done,:note,:format_string,:is_deleted,:recurrence_id,:is_sample);");
const QString updateStatement = QStringLiteral(
    "UPDATE TODO_PROJECT SET start_date=:start_date, end_date=:end_date, time_zone=:time_zone, "
    "last_mod_date=:last_mod_date, creation_date=:creation_date, status=:status, is_done=:is_done, note=:note, "
    "format_string=:format_string, is_deleted=:is_deleted ,recurrence_id=:recurrence_id ,is_sample=:is_sample "
    "WHERE todo_id=:todo_id;");
const QString deleteStatement = QStringLiteral("DELETE FROM TODO_PROJECT WHERE todo_id=:todo_id ;");

// The "no date" of a task: 1990-01-01 00:00 on the task's own clock.
const QDateTime noDateWallTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);

// Takes a copy: each deleted child removes itself from the list it came from.
template<typename T>
void deleteAll(const QList<T*> snapshot)
{
    for (T* item : snapshot)
        delete item;
}

} // namespace

Todo::Todo(DatabaseConnector* connector)
{
    setDatabaseConnector(connector);
    time_zone = currentZoneText();
    // The wall time 1990-01-01 00:00 of the task's zone, computed without local-time rules.
    start_date = noDateWallTime.addSecs(-zoneOffset(time_zone));
    end_date = start_date;
    last_mod_date = Clock::currentDateTimeUtc();
    creation_date = Clock::currentDateTimeUtc();
    note = QStringLiteral("Something to do");
    is_deleted = false;
    initLists();
}

Todo::Todo(DatabaseConnector* connector, int todo_id, int, int, int recurrence_id, QDateTime start_date,
           QDateTime end_date, QString time_zone, QDateTime last_mod_date, QDateTime creation_date, int status, bool,
           bool, bool is_done, bool, bool is_sample, QString note, QString format_string, bool is_deleted)
    : todo_id(todo_id)
    , start_date(start_date.toUTC())
    , end_date(end_date.toUTC())
    , time_zone(time_zone)
    , creation_date(creation_date.toUTC())
    , status(status)
    , note(note)
    , format_string(format_string)
    , is_done(is_done)
    , recurrence_id(recurrence_id)
    , is_sample(is_sample)
{
    setDatabaseConnector(connector);
    this->last_mod_date = last_mod_date.toUTC();
    this->is_deleted = is_deleted;
    initLists();
}

void Todo::initLists()
{
    alarms = new QList<Alarm*>;
    removed_alarms = new QList<Alarm*>;
    binaries = new QList<Binary*>;
    removed_binaries = new QList<Binary*>;
    fields = new QList<Field*>;
    removed_fields = new QList<Field*>;
}

Todo::~Todo()
{
    // Bring cascaded children back so that they are destroyed with the task.
    setIsDeleted(false);
    deleteAll(*alarms);
    deleteAll(*binaries);
    deleteAll(*fields);
    if (is_sample && recurrence)
        recurrence->setSample(nullptr);
    setIsDeleted(true);
    // A deleted rule may still remember this task for its undelete.
    for (Recurrence* rule : qAsConst(held_by))
        rule->forgetHeldTask(this);
    held_by.clear();
    delete alarms;
    delete removed_alarms;
    delete binaries;
    delete removed_binaries;
    delete fields;
    delete removed_fields;
}

QDateTime Todo::toStoredTime(const QDateTime& value) const
{
    if (value.timeSpec() == Qt::UTC)
        return value;
    // The fields are read even when the device's zone has no such local time (a
    // daylight-saving gap): they are a wall time of the task's zone, not of the device's.
    if (!value.date().isValid())
        return QDateTime();
    return QDateTime(value.date(), value.time(), Qt::UTC).addSecs(-zoneOffset(time_zone));
}

QDateTime Todo::toDisplayTime(const QDateTime& value) const
{
    if (!value.isValid())
        return value;
    const QDateTime wall = value.toUTC().addSecs(zoneOffset(time_zone));
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

QDateTime Todo::zonedDate(const Todo* owner, const QDateTime& value, TimeSpec spec)
{
    if (spec == Utc)
        return value;
    if (spec == Stored) {
        if (owner)
            return owner->toDisplayTime(value);
        tWarning() << "Stored time not exists, local returned";
    }
    return value.toLocalTime();
}

QDateTime Todo::startDate(TimeSpec spec) const
{
    return zonedDate(this, start_date, spec);
}

QDateTime Todo::endDate(TimeSpec spec) const
{
    return zonedDate(this, end_date, spec);
}

QDateTime Todo::creationDate(TimeSpec spec) const
{
    return unzonedDate(creation_date, spec, "creation_date", false);
}

void Todo::setStartDate(const QDateTime& value)
{
    start_date = toStoredTime(value);
    modified();
}

void Todo::setEndDate(const QDateTime& value)
{
    end_date = toStoredTime(value);
    modified();
}

void Todo::setTimeZone(const QString& zone)
{
    const int delta = zoneOffset(time_zone) - zoneOffset(zone);
    const QList<Alarm*> movedAlarms = *alarms;
    Recurrence* movedRule = is_sample ? recurrence : nullptr;
    if (delta != 0) {
        start_date = start_date.addSecs(delta);
        end_date = end_date.addSecs(delta);
        for (Alarm* alarm : movedAlarms)
            alarm->alarm_time = alarm->alarm_time.addSecs(delta);
        if (movedRule) {
            movedRule->range_start = movedRule->range_start.addSecs(delta);
            movedRule->range_end = movedRule->range_end.addSecs(delta);
            movedRule->instancing_date = movedRule->instancing_date.addSecs(delta);
        }
    }
    time_zone = zone;
    modified();
    if (delta != 0) {
        // The moved instants must reach the database, or they ring at the old time.
        for (Alarm* alarm : movedAlarms)
            alarm->modified();
        if (movedRule)
            movedRule->modified();
    }
}

void Todo::addAlarm(Alarm* alarm)
{
    alarm->setTodo(this);
}

void Todo::removeAlarm(Alarm* alarm)
{
    alarm->setIsDeleted(true);
}

bool Todo::isAlarmTimeActive() const
{
    for (const Alarm* alarm : qAsConst(*alarms)) {
        if (alarm->is_active)
            return true;
    }
    return false;
}

void Todo::addBinary(Binary* binary)
{
    binary->setTodo(this);
}

void Todo::removeBinary(Binary* binary)
{
    binary->setIsDeleted(true);
}

void Todo::freeBinaries()
{
    const QList<Binary*> snapshot = *binaries;
    for (Binary* binary : snapshot)
        binary->freeBinaryData();
}

void Todo::addField(Field* field)
{
    field->setTodo(this);
}

void Todo::removeField(Field* field)
{
    field->setIsDeleted(true);
}

QList<Field*> Todo::fieldsWhere(const std::function<bool(const Field*)>& match) const
{
    QList<Field*> result;
    for (Field* field : qAsConst(*fields)) {
        if (match(field))
            result.append(field);
    }
    return result;
}

QList<Field*> Todo::fieldByTypeId(int typeId) const
{
    return fieldsWhere([typeId](const Field* field) {
        return (field->field_type ? field->field_type->field_type_id : field->field_type_id) == typeId;
    });
}

QList<Field*> Todo::fieldByType(const FieldType* type) const
{
    if (!type)
        return {};
    return fieldsWhere([type](const Field* field) { return field->field_type == type; });
}

QList<Field*> Todo::fieldByTypeName(const QString& name) const
{
    return fieldsWhere([&name](const Field* field) { return field->field_type && field->field_type->name == name; });
}

void Todo::setRecurrence(Recurrence* rule)
{
    if (is_sample) {
        tWarning() << "Todo::setRecurrance is not for samples.";
        return;
    }
    if (recurrence)
        recurrence->todos->removeAll(this);
    recurrence = rule;
    if (rule) {
        rule->todos->append(this);
        recurrence_id = rule->recurrence_id == UnsetId ? -1 : rule->recurrence_id;
    }
    modified();
}

bool Todo::save()
{
    error_text.clear();
    if (recurrence_id == -1 && recurrence && recurrence->recurrence_id != UnsetId)
        recurrence_id = recurrence->recurrence_id;
    if (recurrence_id < -1) {
        setInvalidIdError("recurrence_id", recurrence_id);
        return false;
    }
    return persistNow();
}

void Todo::bindColumns(QSqlQuery& query) const
{
    query.bindValue(QStringLiteral(":start_date"), dateValue(start_date));
    query.bindValue(QStringLiteral(":end_date"), dateValue(end_date));
    query.bindValue(QStringLiteral(":time_zone"), time_zone);
    query.bindValue(QStringLiteral(":last_mod_date"), dateValue(last_mod_date));
    query.bindValue(QStringLiteral(":creation_date"), dateValue(creation_date));
    query.bindValue(QStringLiteral(":status"), status);
    query.bindValue(QStringLiteral(":is_done"), is_done);
    query.bindValue(QStringLiteral(":note"), note);
    query.bindValue(QStringLiteral(":format_string"), format_string);
    query.bindValue(QStringLiteral(":is_deleted"), is_deleted);
    query.bindValue(QStringLiteral(":recurrence_id"), recurrence_id);
    query.bindValue(QStringLiteral(":is_sample"), is_sample);
}

bool Todo::databaseInsert()
{
    if (!runInsert(insertStatement, [this](QSqlQuery& query) { bindColumns(query); }, todo_id))
        return false;
    // Children linked while the task had no row can be written now.
    for (Alarm* alarm : qAsConst(*alarms))
        alarm->todo_id = todo_id;
    for (Binary* binary : qAsConst(*binaries))
        binary->todo_id = todo_id;
    for (Field* field : qAsConst(*fields))
        field->todo_id = todo_id;
    return true;
}

bool Todo::databaseUpdate()
{
    return runUpdate(updateStatement, [this](QSqlQuery& query) {
        bindColumns(query);
        query.bindValue(QStringLiteral(":todo_id"), todo_id);
    });
}

bool Todo::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":todo_id"), todo_id);
}

void Todo::removeReferences()
{
    removed_alarms->append(*alarms);
    removed_binaries->append(*binaries);
    removed_fields->append(*fields);
    const QList<Alarm*> liveAlarms = *alarms;
    for (Alarm* alarm : liveAlarms)
        alarm->setIsDeleted(true);
    const QList<Binary*> liveBinaries = *binaries;
    for (Binary* binary : liveBinaries)
        binary->setIsDeleted(true);
    const QList<Field*> liveFields = *fields;
    for (Field* field : liveFields)
        field->setIsDeleted(true);
    if (recurrence) {
        removed_recurrence = recurrence;
        if (is_sample)
            recurrence->setIsDeleted(true); // the rule goes with its sample
        else
            setRecurrence(nullptr); // recurrence_id stays for an undelete
    }
    emit setDeleted(this);
}

void Todo::recreateReferences()
{
    const QList<Alarm*> alarmsBack = *removed_alarms;
    removed_alarms->clear();
    for (Alarm* alarm : alarmsBack)
        alarm->setIsDeleted(false);
    const QList<Binary*> binariesBack = *removed_binaries;
    removed_binaries->clear();
    for (Binary* binary : binariesBack)
        binary->setIsDeleted(false);
    const QList<Field*> fieldsBack = *removed_fields;
    removed_fields->clear();
    for (Field* field : fieldsBack)
        field->setIsDeleted(false);
    if (removed_recurrence) {
        Recurrence* rule = removed_recurrence;
        removed_recurrence = nullptr;
        if (is_sample)
            rule->setIsDeleted(false);
        else
            setRecurrence(rule);
    }
    emit setUndeleted(this);
}

} // namespace Tavix
