#include "Recurrence.h"

#include "Clock.h"
#include "StoredColumns.h"
#include "StoredRow.h"
#include "Todo.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Tavix {

namespace {

// The placeholders are the columns of storedColumns() plus :last_mod_date, so a new column has to
// be added here, there and in withColumnValues().
const QString insertStatement = QStringLiteral(
    "INSERT INTO RECURRENCE (recurrence_id,sample_id,last_mod_date,is_active, repeats, repeats_every,repeats_on,"
    "range_start,range_end,instancing_date,is_deleted) VALUES (NULL, :sample_id, :last_mod_date, :is_active, :repeats, "
    ":repeats_every, :repeats_on, :range_start, :range_end, :instancing_date, :is_deleted);");
const QString deleteStatement = QStringLiteral("DELETE FROM RECURRENCE WHERE recurrence_id=:recurrence_id ;");

// Flags of only "0" and "1" with at least one "1".
bool isFlagSet(QStringView flags)
{
    // Stays false for an empty text.
    bool any = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('1'))
            any = true;
        else if (c != QLatin1Char('0'))
            return false;
    }
    return any;
}

bool checkMonthly(const QString& on)
{
    if (on.isEmpty())
        return false;
    // A leading 0 selects the form with 28 further flags, of which at least one must be set.
    if (on.at(0) == QLatin1Char('0'))
        return on.size() == 29 && isFlagSet(on);
    if (on.at(0) != QLatin1Char('1') || on.size() != 14)
        return false;
    // One of first..fourth or last week, on the flagged weekdays (position 6 not examined).
    const QStringView weeks = QStringView(on).mid(1, 5);
    // "10100001000000" passes here: weeks "01000", position 6 "0", weekdays "1000000".
    // "10000010000000" has no week flagged and passes as the last day below.
    const QStringView weekdays = QStringView(on).mid(7, 7);
    if (weeks.count(QLatin1Char('1')) == 1 && weeks.count(QLatin1Char('0')) == 4 && isFlagSet(weekdays))
        return true;
    // The last day of the month, with no weekday flagged (positions 1 to 5 not examined).
    return on.at(6) == QLatin1Char('1') && weekdays == QLatin1String("0000000");
}

} // namespace

// range_end copies the member range_start, which therefore has to be declared before it.
Recurrence::Recurrence(DatabaseConnector* connector)
    : repeats_on(QLatin1String(""))
    , range_start(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)
    , range_end(range_start)
    , instancing_date(QDate(2010, 6, 1), QTime(0, 0), Qt::UTC)
    , todos(new QList<Todo*>)
    , removed_todos(new QList<Todo*>)
{
    initRecord(connector, Clock::currentDateTimeUtc(), false);
}

Recurrence::Recurrence(DatabaseConnector* connector, int recurrence_id, int sample_id, QDateTime last_mod_date,
                       bool is_active, Repeats repeats, int repeats_every, QString repeats_on, QDateTime range_start,
                       QDateTime range_end, QDateTime instancing_date, bool is_deleted)
    : recurrence_id(recurrence_id)
    , sample_id(sample_id)
    , is_active(is_active)
    , repeats(repeats)
    , repeats_every(repeats_every)
    , repeats_on(repeats_on)
    , range_start(range_start.toUTC())
    , range_end(range_end.toUTC())
    , instancing_date(instancing_date.toUTC())
    , todos(new QList<Todo*>)
    , removed_todos(new QList<Todo*>)
{
    initRecord(connector, last_mod_date, is_deleted);
}

Recurrence::~Recurrence()
{
    // Once released with the store, the rule frees just its two lists and follows no link to a
    // task.
    if (isReleasedWithStore()) {
        delete todos;
        delete removed_todos;
        return;
    }
    setIsDeleted(false);
    const QList<Todo*> instances = *todos;
    for (Todo* task : instances)
        task->setRecurrence(nullptr);
    todos->clear();
    if (sample)
        setSample(nullptr);
    setIsDeleted(true);
    // Nothing should be left here, but never leave a task pointing back at a dead rule.
    for (Todo* task : qAsConst(*removed_todos))
        task->held_by.removeAll(this);
    if (removed_sample)
        removed_sample->held_by.removeAll(this);
    delete todos;
    delete removed_todos;
}

// True when no link leads to a record that is still in use; a null sample and empty lists count as
// released.
bool Recurrence::linksOnlyReleased() const
{
    const auto released = [](const Entity* record) { return !record || record->isReleasedWithStore(); };
    return released(sample) && released(removed_sample) && std::all_of(todos->cbegin(), todos->cend(), released)
        && std::all_of(removed_todos->cbegin(), removed_todos->cend(), released);
}

void Recurrence::addTodo(Todo* task)
{
    task->setRecurrence(this);
}

// Marks the task deleted instead of cutting its link here.
void Recurrence::removeTodo(Todo* task)
{
    task->setIsDeleted(true);
}

// Replaces the sample and cuts the old one's link back. With KeepWallTime the range bounds move so
// that they show the same clock time in the new zone; otherwise they keep their instant.
void Recurrence::setSample(Todo* newSample, LinkMode mode)
{
    const bool shift = mode == KeepWallTime;
    QString oldStartZone;
    QString oldEndZone;
    if (sample) {
        sample->recurrence = nullptr;
        sample->recurrence_id = -1;
        oldStartZone = oldEndZone = sample->time_zone;
    } else if (shift) {
        // Without a sample the device's offset stands in, taken for each bound separately because
        // daylight saving can differ between the two dates.
        oldStartZone = zoneText(deviceOffset(range_start));
        oldEndZone = zoneText(deviceOffset(range_end));
    }
    QString newStartZone;
    QString newEndZone;
    if (newSample) {
        // A task is the sample of one rule at a time, so its former rule lets go first. Passing
        // the current sample again does not get here, as its link was cleared above.
        if (Recurrence* other = newSample->recurrence) {
            other->setSample(nullptr);
            // Needed because setSample(nullptr) leaves sample_id as it was, which lets a deleted
            // rule still name its sample.
            other->sample_id = UnsetId;
        }
        sample = newSample;
        sample_id = newSample->todo_id;
        newSample->recurrence_id = recurrence_id == UnsetId ? -1 : recurrence_id;
        newSample->recurrence = this;
        newStartZone = newEndZone = newSample->time_zone;
    } else {
        sample = nullptr;
        if (shift) {
            newStartZone = zoneText(deviceOffset(range_start));
            newEndZone = zoneText(deviceOffset(range_end));
        }
    }
    // With offsets of 3600 s before and 7200 s after, 08:00 UTC moves by -3600 s to 07:00 UTC, and
    // both read 09:00 in their zone.
    if (shift && oldStartZone != newStartZone)
        range_start = range_start.addSecs(zoneOffset(oldStartZone) - zoneOffset(newStartZone));
    if (shift && oldEndZone != newEndZone)
        range_end = range_end.addSecs(zoneOffset(oldEndZone) - zoneOffset(newEndZone));
    modified();
}

void Recurrence::setRangeStart(const QDateTime& value)
{
    // A sample converts the value by its own rules; without one it is simply turned into UTC.
    range_start = sample ? sample->toStoredTime(value) : value.toUTC();
}

void Recurrence::setRangeEnd(const QDateTime& value)
{
    range_end = sample ? sample->toStoredTime(value) : value.toUTC();
}

QDateTime Recurrence::rangeStart(TimeSpec spec) const
{
    return Todo::zonedDate(sample, range_start, spec);
}

QDateTime Recurrence::rangeEnd(TimeSpec spec) const
{
    return Todo::zonedDate(sample, range_end, spec);
}

QDateTime Recurrence::instancingDate(TimeSpec spec) const
{
    return unzonedDate(instancing_date, spec, "instancing_date", false);
}

bool Recurrence::checkRepeats() const
{
    switch (repeats) {
    case NoRepeat:
    case Daily:
    case Yearly:
        return repeats_on.isEmpty();
    case Weekly:
        return repeats_on.size() == 7 && isFlagSet(repeats_on);
    case Monthly:
        return checkMonthly(repeats_on);
    }
    // Reached when repeats holds a number outside the enum.
    return false;
}

void Recurrence::setActive(bool active)
{
    is_active = active;
    modified();
}

void Recurrence::setRepeatsEvery(int every)
{
    repeats_every = every;
    modified();
}

// Keeps repeats_on only if it fits the new kind: a weekly "0100000" is emptied on a change to
// Daily. Call this before setRepeatsOn(), which checks its text against the current kind.
void Recurrence::setRepeats(Repeats kind)
{
    repeats = kind;
    if (!checkRepeats())
        repeats_on = QLatin1String("");
    modified();
}

// Tries the text in place, since checkRepeats() reads the member. A rejected text is rolled back
// and the rule is not marked modified.
bool Recurrence::setRepeatsOn(const QString& text)
{
    const QString previous = repeats_on;
    repeats_on = text;
    if (checkRepeats()) {
        modified();
        return true;
    }
    repeats_on = previous;
    return false;
}

void Recurrence::setInstancingDate(const QDateTime& value)
{
    instancing_date = value.toUTC();
    modified();
}

// A change to the rule also counts as a change to its sample, unless the sample's number is 0.
void Recurrence::modified()
{
    Entity::modified();
    if (sample && sample->todo_id != 0)
        sample->modified();
}

void Recurrence::removeReferences()
{
    const QList<Todo*> instances = *todos;
    // Remembered before the links are cut, so that recreateReferences() can restore them.
    removed_todos->append(instances);
    for (Todo* task : instances) {
        // Keeps one entry per rule, even for a task that is already held.
        if (!task->held_by.contains(this))
            task->held_by.append(this);
        task->setRecurrence(nullptr); // stays a task of its own, recurrence_id kept
    }
    if (sample) {
        Todo* former = sample;
        removed_sample = former;
        if (!former->held_by.contains(this))
            former->held_by.append(this);
        // Deleted while still linked; setSample() cuts the link afterwards.
        former->setIsDeleted(true);
        // The range keeps its instant while the rule is deleted; an undelete relinks it.
        setSample(nullptr, KeepInstant);
    }
    announceDeleted();
}

// Reverses removeReferences(). The remembered links are emptied before the tasks are linked again,
// so no task is both held and live.
void Recurrence::recreateReferences()
{
    const QList<Todo*> instances = *removed_todos;
    removed_todos->clear();
    for (Todo* task : instances) {
        task->held_by.removeAll(this);
        task->setRecurrence(this);
    }
    if (removed_sample) {
        Todo* former = removed_sample;
        removed_sample = nullptr;
        former->held_by.removeAll(this);
        // The range was not shifted on deletion, so shifting it here would move the rule's times.
        setSample(former, KeepInstant);
        former->setIsDeleted(false);
    }
    announceUndeleted();
}

// Drops a task from the remembered links, so that a later undelete does not reach for it.
void Recurrence::forgetHeldTask(Todo* task)
{
    removed_todos->removeAll(task);
    if (removed_sample == task)
        removed_sample = nullptr;
}

bool Recurrence::save()
{
    error_text.clear();
    // A failed check of the sample's number returns before anything is written.
    if (!checkParentId(sample_id, sample, sample ? sample->todo_id : UnsetId, "sample_id"))
        return false;
    return persistNow();
}

const StoredColumns& Recurrence::storedColumns() const
{
    // Every date goes in the one stored text form, so the column never mixes formats.
    static const StoredColumns columns("RECURRENCE", "recurrence_id",
        {{"sample_id", StoredColumns::Plain}, {"is_active", StoredColumns::Plain}, {"repeats", StoredColumns::Plain},
         {"repeats_every", StoredColumns::Plain}, {"repeats_on", StoredColumns::Plain},
         {"range_start", StoredColumns::Date}, {"range_end", StoredColumns::Date},
         {"instancing_date", StoredColumns::Date}, {"is_deleted", StoredColumns::Plain}});
    return columns;
}

// The one place that sets the order of the values, which must match the column list in
// storedColumns(). Both columnValues() and storedRowOfColumns() go through it and so cannot differ
// in order.
template<typename Make>
auto Recurrence::withColumnValues(Make make) const
{
    return make(sample_id, is_active, int(repeats), repeats_every, repeats_on, range_start, range_end,
             instancing_date, is_deleted);
}

QVector<QVariant> Recurrence::columnValues() const
{
    return withColumnValues(StoredColumns::Values());
}

StoredRow Recurrence::storedRowOfColumns() const
{
    return withColumnValues(StoredRow::Of());
}

int Recurrence::rowId() const
{
    return recurrence_id;
}

bool Recurrence::databaseInsert()
{
    return runInsert(insertStatement, recurrence_id);
}

bool Recurrence::databaseUpdate()
{
    return runUpdate();
}

bool Recurrence::databaseDelete()
{
    return runDelete(deleteStatement, QStringLiteral(":recurrence_id"), recurrence_id);
}

} // namespace Tavix
