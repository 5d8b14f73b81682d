/*
 * Keeps a task's row, its links to alarms, attachments, fields and a recurrence rule, and builds
 * the title shown for it. Dates are held as instants in UTC; the setters and getters translate
 * them through the offset of the task's own zone. A delete moves the live children and the rule
 * into the removed_ members, and an undelete takes them back from there, so both sides must treat
 * the same links. The title comes from format_string, whose placeholders are filled with field
 * values or with the text of readableDate().
 */
#include "Todo.h"

#include "Alarm.h"
#include "Binary.h"
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "FormatWords.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoredColumns.h"
#include "StoredRow.h"
#include "TaskDateIndex.h"
#include "TavixLog.h"

#include <QHash>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace Tavix {

namespace {

// The id goes in as NULL, which leaves it to the database; databaseInsert() then passes the new
// one on to the children.
const QString insertStatement = QStringLiteral(
    "INSERT INTO TODO_PROJECT (todo_id,start_date,end_date,time_zone,last_mod_date,creation_date,status,is_done,note,"
    "format_string,is_deleted,recurrence_id,is_sample) VALUES (NULL, :start_date,:end_date,:time_zone,:last_mod_date,"
    ":creation_date,:status,:is_done,:note,:format_string,:is_deleted,:recurrence_id,:is_sample);");
const QString deleteStatement = QStringLiteral("DELETE FROM TODO_PROJECT WHERE todo_id=:todo_id ;");

// The "no date" of a task: 1990-01-01 00:00 on the task's own clock.
const QDateTime noDateWallTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);

// Destroys the children of a list from a copy: each may take itself off the list on its
// way out.
template<typename T>
void freeChildren(ChildList<T>& children)
{
    const QList<T*> snapshot = *children;
    for (T* item : snapshot)
        delete item;
    // An item that did not take itself off would stay in the list as a dangling pointer.
    children->clear();
}

} // namespace

Todo::Todo(DatabaseConnector* connector)
{
    setDatabaseConnector(connector);
    // Set before the dates, which are computed from its offset: in a zone two hours ahead of UTC
    // the stored start is 1989-12-31 22:00.
    time_zone = currentZoneText();
    // The wall time 1990-01-01 00:00 of the task's zone, computed without local-time rules.
    start_date = noDateWallTime.addSecs(-zoneOffset(time_zone));
    end_date = start_date;
    last_mod_date = Clock::currentDateTimeUtc();
    creation_date = Clock::currentDateTimeUtc();
    note = QStringLiteral("Something to do");
    is_deleted = false;
}

// The unnamed parameters are accepted and dropped. In the body, last_mod_date and is_deleted mean
// the parameters, which hide the members; initRecord() receives them.
Todo::Todo(DatabaseConnector* connector, int todo_id, int, int, int recurrence_id, QDateTime start_date,
           QDateTime end_date, QString time_zone, QDateTime last_mod_date, QDateTime creation_date, int status, bool,
           bool, bool is_done, bool, bool is_sample, QString note, QString format_string, bool is_deleted)
    : todo_id(todo_id)
    , status(status)
    , recurrence_id(recurrence_id)
    , is_done(is_done)
    , is_sample(is_sample)
    , start_date(start_date.toUTC())
    , end_date(end_date.toUTC())
    , time_zone(time_zone)
    , creation_date(creation_date.toUTC())
    , note(note)
    , format_string(format_string)
{
    initRecord(connector, last_mod_date, is_deleted);
}

Todo::~Todo()
{
    // Freed with the whole store: the children and rules go in the same sweep.
    if (isReleasedWithStore())
        return;
    // The alarms, attachments and fields deleted with it are its own, and go with it as
    // they are.
    freeChildren(removed_alarms);
    // The removed_ lists are emptied before the task is brought back below, so that
    // recreateReferences() finds no child there to revive.
    freeChildren(removed_binaries);
    freeChildren(removed_fields);
    if (!isDeleteWritten()) {
        // Brought back for a moment, so that its live children are destroyed with it and
        // its rule lets go of it.
        setIsDeleted(false);
        // Freed while they are still in the live lists: a delete would move them to the removed_
        // lists, which are not freed a second time.
        freeChildren(alarms);
        freeChildren(binaries);
        freeChildren(fields);
        if (is_sample && recurrence)
            recurrence->setSample(nullptr);
        setIsDeleted(true);
    }
    // A deleted rule may still remember this task for its undelete.
    for (Recurrence* rule : qAsConst(held_by))
        rule->forgetHeldTask(this);
    held_by.clear();
}

// A null link counts as released and so does an empty list; a single child or rule outside the
// release is enough for false.
bool Todo::linksOnlyReleased() const
{
    const auto released = [](const Entity* record) { return !record || record->isReleasedWithStore(); };
    if (!released(recurrence) || !released(removed_recurrence))
        return false;
    if (!std::all_of(held_by.cbegin(), held_by.cend(), released))
        return false;
    return std::all_of(alarms->cbegin(), alarms->cend(), released)
        && std::all_of(removed_alarms->cbegin(), removed_alarms->cend(), released)
        && std::all_of(binaries->cbegin(), binaries->cend(), released)
        && std::all_of(removed_binaries->cbegin(), removed_binaries->cend(), released)
        && std::all_of(fields->cbegin(), fields->cend(), released)
        && std::all_of(removed_fields->cbegin(), removed_fields->cend(), released);
}

// Lets go of the rule kept for an undelete, then goes down into the removed children. A child
// whose own delete is not written yet keeps its links, and the removed_ lists themselves stay
// filled.
void Todo::clearUndeleteLinks(std::vector<const void*>& members)
{
    removed_recurrence.clearInto(members);
    const auto clearChildren = [&members](const auto& children) {
        for (Entity* child : *children) {
            if (child->isDeleteWritten())
                child->clearUndeleteLinks(members);
        }
    };
    clearChildren(removed_alarms);
    clearChildren(removed_binaries);
    clearChildren(removed_fields);
    // The lists that the delete emptied still hold their blocks until cleared.
    if (alarms->isEmpty())
        alarms->clear();
    if (binaries->isEmpty())
        binaries->clear();
    if (fields->isEmpty())
        fields->clear();
}

QDateTime Todo::toStoredTime(const QDateTime& value) const
{
    // A UTC value is taken as an instant and not shifted, so a wall time must not come in with
    // that label. With any other label only the date and time fields count: 10:00 in a task zone
    // two hours ahead is stored as 08:00 UTC.
    if (value.timeSpec() == Qt::UTC)
        return value;
    // The fields are read even when the device's zone has no such local time (a
    // daylight-saving gap): they are a wall time of the task's zone, not of the device's.
    if (!value.date().isValid())
        return QDateTime();
    return QDateTime(value.date(), value.time(), Qt::UTC).addSecs(-zoneOffset(time_zone));
}

// The reverse of toStoredTime(): 08:00 UTC in a zone two hours ahead reads 10:00. The result is
// labelled local whatever the device's zone is, so a setter given it back reads the same fields as
// a wall time of the task.
QDateTime Todo::toDisplayTime(const QDateTime& value) const
{
    if (!value.isValid())
        return value;
    const QDateTime wall = value.toUTC().addSecs(zoneOffset(time_zone));
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

// Stored needs an owner, whose zone it uses; without one it warns and falls through to the
// device's local time.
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
    // Without this the date index would go on finding the task at its old start.
    TaskDateIndex::changed();
    modified();
}

// No order is enforced between the two dates: readableDate() reports an end that lies before the
// start, and the date index keeps such a task aside.
void Todo::setEndDate(const QDateTime& value)
{
    end_date = toStoredTime(value);
    TaskDateIndex::changed();
    modified();
}

// Keeps the wall-clock times and moves the instants. From one hour ahead of UTC to three, delta is
// -7200 seconds: a start at 10:00 goes from 09:00 UTC to 07:00 UTC and still reads 10:00. Alarms
// move along, and so does the rule when this task is its sample; other tasks of a rule leave it
// alone. Between zones of equal offset only the name changes.
void Todo::setTimeZone(const QString& zone)
{
    const int delta = zoneOffset(time_zone) - zoneOffset(zone);
    // One copy serves both loops, so the alarms that were moved are exactly those marked as
    // modified afterwards.
    const QList<Alarm*> movedAlarms = *alarms;
    Recurrence* movedRule = is_sample ? recurrence : nullptr;
    if (delta != 0) {
        start_date = start_date.addSecs(delta);
        end_date = end_date.addSecs(delta);
        TaskDateIndex::changed();
        for (Alarm* alarm : movedAlarms)
            alarm->alarm_time = alarm->alarm_time.addSecs(delta);
        if (movedRule) {
            movedRule->range_start = movedRule->range_start.addSecs(delta);
            movedRule->range_end = movedRule->range_end.addSecs(delta);
            movedRule->instancing_date = movedRule->instancing_date.addSecs(delta);
        }
    }
    // The new zone is set once every instant has moved and before the first modified(), so that
    // nothing is marked while the zone and the times disagree.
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

// Linking is left to the child's setTodo() and removal to its setIsDeleted(); the lists are not
// touched here. Attachments and fields work the same way. The pointer must not be null.
void Todo::addAlarm(Alarm* alarm)
{
    alarm->setTodo(this);
}

void Todo::removeAlarm(Alarm* alarm)
{
    alarm->setIsDeleted(true);
}

// Goes by the is_active flag alone; the time of the alarm is not looked at.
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

// Asks each attachment to free its data without deleting the attachment. The copy keeps the loop
// steady should a call change the list.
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

// The id of the linked type wins; the field's own field_type_id counts only while no type is
// linked.
QList<Field*> Todo::fieldByTypeId(int typeId) const
{
    return fieldsWhere([typeId](const Field* field) {
        return (field->field_type ? field->field_type->field_type_id : field->field_type_id) == typeId;
    });
}

QList<Field*> Todo::fieldByType(const FieldType* type) const
{
    // A null type would otherwise match every field that has no type linked.
    if (!type)
        return {};
    return fieldsWhere([type](const Field* field) { return field->field_type == type; });
}

QList<Field*> Todo::fieldByTypeName(const QString& name) const
{
    return fieldsWhere([&name](const Field* field) { return field->field_type && field->field_type->name == name; });
}

// Moves the task from its old rule's list to the new one's; setting the same rule again leaves it
// there once, at the end. A null rule unlinks but keeps recurrence_id, which removeReferences()
// relies on.
void Todo::setRecurrence(Recurrence* rule)
{
    if (is_sample) {
        tWarning() << "Todo::setRecurrance is not for samples.";
        return;
    }
    if (recurrence)
        recurrence->todos->removeOne(this);
    recurrence = rule;
    if (rule) {
        rule->todos->append(this);
        // A rule without a row gives -1 for now, since save() refuses anything lower and UnsetId
        // is INT_MIN. Once the rule has an id, say 7, the next save() copies it.
        recurrence_id = rule->recurrence_id == UnsetId ? -1 : rule->recurrence_id;
    }
    modified();
}

bool Todo::save()
{
    error_text.clear();
    // The rule may have got its row after it was linked; its id is picked up here, before the
    // check and the write.
    if (recurrence_id == -1 && recurrence && recurrence->recurrence_id != UnsetId)
        recurrence_id = recurrence->recurrence_id;
    if (recurrence_id < -1) {
        setInvalidIdError("recurrence_id", recurrence_id);
        return false;
    }
    return persistNow();
}

const StoredColumns& Todo::storedColumns() const
{
    // The insert also fills last_mod_date, which is not among these columns.
    static const StoredColumns columns("TODO_PROJECT", "todo_id",
        {{"start_date", StoredColumns::Date}, {"end_date", StoredColumns::Date}, {"time_zone", StoredColumns::Plain},
         {"creation_date", StoredColumns::Date}, {"status", StoredColumns::Plain}, {"is_done", StoredColumns::Plain},
         {"note", StoredColumns::Plain}, {"format_string", StoredColumns::Plain},
         {"is_deleted", StoredColumns::Plain}, {"recurrence_id", StoredColumns::Plain},
         {"is_sample", StoredColumns::Plain}});
    return columns;
}

// Hands over the values in the order of storedColumns(), one for one. Both forms of the row are
// made through here, so they cannot differ in order; a new column must take the same place in both
// lists.
template<typename Make>
auto Todo::withColumnValues(Make make) const
{
    return make(start_date, end_date, time_zone, creation_date, status, is_done, note, format_string,
             is_deleted, recurrence_id, is_sample);
}

QVector<QVariant> Todo::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow Todo::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int Todo::rowId() const
{
    return todo_id;
}

// When the insert fails the children keep the ids they had. On success they are only told the new
// id, not written.
bool Todo::databaseInsert()
{
    if (!runInsert(insertStatement, todo_id))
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
    return runUpdate();
}

bool Todo::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":todo_id"), todo_id);
}

// The children are noted in the removed_ lists before any is deleted, since a child may take
// itself off the live list as it goes. For the same reason each loop walks a copy.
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
        // setRecurrence() turns samples away, so a sample keeps its link and deletes the rule
        // instead.
        if (is_sample)
            recurrence->setIsDeleted(true); // the rule goes with its sample
        else
            setRecurrence(nullptr); // recurrence_id stays for an undelete
    }
    announceDeleted();
}

// Each removed_ list is copied and cleared before its children come back, so that none of them is
// still noted as removed while it links itself again. The rule follows last: a sample revives it,
// any other task joins its list again through setRecurrence(), which also refreshes recurrence_id.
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
    announceUndeleted();
}

} // namespace Tavix

namespace Tavix {

namespace {

// The field type a placeholder's number names; a number too long for an int counts as
// type 0, as a failed conversion gives.
int placeholderType(const QStringRef& number)
{
    const bool negative = number.startsWith(QLatin1Char('-'));
    qint64 value = 0;
    for (int i = negative ? 1 : 0; i < number.size(); ++i) {
        // Expects only digits after the optional minus, as nothing here checks them.
        value = value * 10 + (number.at(i).unicode() - '0');
        // Tested after each digit, so value cannot overflow however long the number is. A negative
        // number may go one further, to 2147483648, because INT_MIN fits an int.
        if (value > qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0))
            return 0;
    }
    return int(negative ? -value : value);
}

} // namespace

// Goes through the format word by word, split at single blanks. The first placeholder of a type
// takes the first field of that type, the second takes the second, and so on; type -1 stands for
// the date. With the type 3 fields "milk" and "bread", three placeholders of type 3 give "milk
// bread" and a trailing blank, as a placeholder without a field adds nothing.
QString Todo::readableFormatString() const
{
    if (format_string.isEmpty())
        return QString();
    const auto typeOf = [](const Field* field) {
        return field->field_type ? field->field_type->field_type_id : field->field_type_id;
    };
    // Only an estimate that saves reallocations; the title still grows when a date needs more.
    int room = format_string.size();
    for (const Field* field : qAsConst(*fields))
        room += field->value.size();
    QString title;
    title.reserve(room + 48);
    // How many fields of each type the title took so far.
    QVarLengthArray<QPair<int, int>, 8> used;
    int from = 0;
    while (true) {
        const int blank = format_string.indexOf(QLatin1Char(' '), from);
        // A length of -1 takes the rest of the text, for the last word.
        const QStringRef word = format_string.midRef(from, blank < 0 ? -1 : blank - from);
        QStringRef number;
        if (!FormatWords::findPlaceholder(word, &number)) {
            FormatWords::appendText(title, word);
        } else {
            const int type = placeholderType(number);
            if (type == -1) {
                title += readableDate();
            } else {
                auto taken = std::find_if(used.begin(), used.end(), [type](const auto& u) { return u.first == type; });
                if (taken == used.end()) {
                    used.append(qMakePair(type, 0));
                    taken = used.end() - 1;
                }
                // Counts up even when no field is left, so further placeholders of the type stay
                // empty too.
                int skip = taken->second++;
                for (const Field* field : qAsConst(*fields)) {
                    // The type is tested first, so skip goes down only on fields of this type. For
                    // the second placeholder it starts at 1: the first match lowers it to 0 and is
                    // passed over, the next one is taken.
                    if (typeOf(field) == type && skip-- == 0) {
                        title += field->value;
                        break;
                    }
                }
            }
        }
        if (blank < 0)
            break;
        title += QLatin1Char(' ');
        from = blank + 1;
    }
    return title;
}

namespace {

// Wall-clock values are compared as they read: a copy tagged UTC compares and counts
// days without any zone conversion.
QDateTime wall(const QDateTime& value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

// The wall time at an instant in a zone of the given offset, tagged UTC.
QDateTime wallInZone(const QDateTime& instant, int offsetSeconds)
{
    if (!instant.isValid())
        return wall(instant);
    const QDateTime utc = instant.timeSpec() == Qt::UTC ? instant : instant.toUTC();
    return utc.addSecs(offsetSeconds);
}

bool isMidnight(const QTime& value)
{
    // Seconds are ignored here and in isDayEnd(): 23:59:00 and 23:59:59 both end a day. A span
    // that ends at 00:00 of the next day is not a whole day.
    return value.hour() == 0 && value.minute() == 0;
}

bool isDayEnd(const QTime& value)
{
    return value.hour() == 23 && value.minute() == 59;
}

// "HH:mm", as QTime::toString() writes it, without going through the locale: every task
// title shows one or two of these.
QString timeText(const QTime& value)
{
    // The hour and minute of an invalid time are -1, which would not give digits.
    if (!value.isValid())
        return QString();
    const int hour = value.hour();
    const int minute = value.minute();
    const QChar digits[5] = {QLatin1Char(char('0' + hour / 10)), QLatin1Char(char('0' + hour % 10)), QLatin1Char(':'),
                             QLatin1Char(char('0' + minute / 10)), QLatin1Char(char('0' + minute % 10))};
    return QString(digits, 5);
}

bool sameMonth(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

// Tries the shortest wording first: a whole month, week or day by name, then a single moment, then
// start and end with a dash. Each later form is used only while text is still empty. Day words
// such as "Today" are relative to the device's clock, while the dates are those of the task's
// zone.
QString Todo::readableDate() const
{
    // Every wall time is computed from its instant and a fixed offset, labelled UTC: the
    // task's own zone for its dates, the device's current one (cached per minute) for now.
    // No local-time conversion is needed, which costs a zone look-up per call.
    const int offset = zoneOffset(time_zone);
    const QDateTime s = wallInZone(start_date, offset);
    const QDateTime e = wallInZone(end_date, offset);
    const QString deviceZone = currentZoneText();
    const QDateTime now = wallInZone(Clock::currentDateTimeUtc(), zoneOffset(deviceZone));

    if (e < s)
        return tr("Wrong dates");

    // The dates and times of the three, read once: each read of a date works out the
    // calendar from the instant again.
    const QDate sd = s.date();
    const QDate ed = e.date();
    const QDate nd = now.date();
    const QTime st = s.time();
    const QTime et = e.time();

    auto yearPrefix = [&](const QDate& x) {
        return x.year() != nd.year() ? QString::number(x.year()) + QLatin1Char(' ') : QString();
    };
    // The relative word of a day, with its trailing blank, or an empty text.
    auto relativeDay = [&](const QDate& x) {
        // Counted from the day to today, so a past day is positive: yesterday gives 1.
        const qint64 days = x.daysTo(nd);
        if (days == 1)
            return tr("Yesterday ");
        if (days == 0)
            return tr("Today ");
        if (nd.daysTo(x) == 1)
            return tr("Tomorrow ");
        return QString();
    };
    auto dayWord = [&](const QDate& x) {
        const QString word = relativeDay(x);
        return word.isEmpty() ? yearPrefix(x) + Pool::localizedShortDate(x) + QStringLiteral(". ") : word;
    };

    QString text;
    if (isMidnight(st) && isDayEnd(et)) {
        // Only the first to the last day of a month fits: 1 to 30 April is 29 days apart, one less
        // than the month has. The same month of two different years is far too long to match.
        if (sd.month() == ed.month() && sd.daysTo(ed) == sd.daysInMonth() - 1) {
            // addMonths() falls back to the last day of a shorter month, so from 31 January the
            // next month is still February.
            if (sameMonth(sd, nd))
                text = tr("This month");
            else if (sameMonth(sd, nd.addMonths(1)))
                text = tr("Next month");
            else if (sameMonth(sd, nd.addMonths(-1)))
                text = tr("Last month");
            else
                text = yearPrefix(sd) + Pool::localizedLongMonthName(sd.month());
        } else if (sd.dayOfWeek() == 1 && ed.dayOfWeek() == 7 && sd.daysTo(ed) == 6) {
            // Next week is tested by moving the span back seven days and asking whether it then
            // holds the present moment; last week moves it forward.
            if (s < now && now < e)
                text = tr("This week");
            else if (s.addDays(-7) < now && now < e.addDays(-7))
                text = tr("Next week");
            else if (s.addDays(7) < now && now < e.addDays(7))
                text = tr("Last week");
            else
                text = yearPrefix(sd) + QStringLiteral("Week ") + QString::number(sd.weekNumber());
        } else if (sd.daysTo(ed) == 0) {
            // These words carry no trailing blank, unlike those of relativeDay(), because no time
            // follows them.
            if (sd.daysTo(nd) == 1)
                text = tr("Yesterday");
            else if (sd.daysTo(nd) == 0)
                text = tr("Today");
            else if (nd.daysTo(sd) == 1)
                text = tr("Tomorrow");
            else
                text = yearPrefix(sd) + Pool::localizedShortDate(sd) + QStringLiteral(".");
        }
    }

    // Start and end in the same minute make one moment, shown once, as in "Today 10:00".
    if (text.isEmpty() && sd == ed && st.hour() == et.hour() && st.minute() == et.minute())
        text = dayWord(sd) + timeText(st);

    if (text.isEmpty()) {
        // Spans with no name of their own end up here, among them whole days that make up neither
        // a month, a week nor a single day.
        text = dayWord(sd);
        if (!isMidnight(st))
            text += timeText(st);
        text += QStringLiteral(" - ");
        if (sd.daysTo(ed) != 0) {
            QString end = relativeDay(ed);
            if (end.isEmpty()) {
                // The end is measured against the start, not today: what the two share is left
                // out. From the 3rd to the 5th of one month, the end reads just "5. " unless it
                // has a relative word.
                if (ed.year() == sd.year()) {
                    end = ed.month() == sd.month() ? QString::number(ed.day()) + QStringLiteral(". ")
                                                   : Pool::localizedShortDate(ed) + QStringLiteral(". ");
                } else {
                    end = QString::number(ed.year()) + QLatin1Char(' ') + Pool::localizedShortDate(ed)
                          + QStringLiteral(". ");
                }
            }
            text += end;
        } else if (isDayEnd(et)) {
            // An end at 23:59 prints no time, so the day is named again; otherwise nothing would
            // follow the dash.
            const QString end = relativeDay(ed);
            text += end.isEmpty() ? QString::number(ed.day()) + QStringLiteral(". ") : end;
        }
        // On a single day only the time follows the dash, as in "Today 10:00 - 12:00".
        if (!isDayEnd(et))
            text += timeText(et);
    }

    // The zone names are compared, not their offsets, so a zone with the device's offset but
    // another name is still shown.
    if (time_zone != deviceZone)
        text += QLatin1Char(' ') + time_zone;
    if (text.isEmpty())
        text = QStringLiteral("ERROR - Wrong dates!");
    return text;
}

} // namespace Tavix
