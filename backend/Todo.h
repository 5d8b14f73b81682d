#ifndef TAVIX_TODO_H
#define TAVIX_TODO_H

#include "ChildList.h"
#include "Entity.h"
#include "RarePointer.h"

#include <QList>

namespace Tavix {

class Alarm;
class Binary;
class Field;
class FieldType;
class Recurrence;

// One task of the user, a row of TODO_PROJECT. With is_sample set it is the template
// task of a recurrence. Its dates are held in UTC and shown in its own zone (time_zone).
class Todo : public Entity
{
    Q_OBJECT

public:
    explicit Todo(DatabaseConnector* connector);
    // Every column given; the ignored arguments carry no meaning. The record still counts
    // as new, so a save inserts a row of its own.
    Todo(DatabaseConnector* connector, int todo_id, int, int, int recurrence_id, QDateTime start_date,
         QDateTime end_date, QString time_zone, QDateTime last_mod_date, QDateTime creation_date, int status,
         bool, bool, bool is_done, bool, bool is_sample, QString note, QString format_string, bool is_deleted);
    ~Todo() override;

    int todo_id = UnsetId;
    int status = 0;
    int recurrence_id = -1;
    bool is_done = false;
    bool is_sample = false;
    // The rule that the record's deletion unlinked it from, for its undelete; beside the
    // flags, where it fills the bytes before the dates.
    RarePointer<Recurrence> removed_recurrence;
    QDateTime start_date;
    QDateTime end_date;
    QString time_zone;
    QDateTime creation_date;
    QString note;
    QString format_string;
    ChildList<Alarm> alarms;
    ChildList<Alarm> removed_alarms;
    ChildList<Binary> binaries;
    ChildList<Binary> removed_binaries;
    ChildList<Field> fields;
    ChildList<Field> removed_fields;
    Recurrence* recurrence = nullptr;

    // Zone conversions by the fixed offset of time_zone (no daylight-saving rules).
    // A wall time of the task's zone to the stored UTC value; a UTC value passes unchanged.
    QDateTime toStoredTime(const QDateTime& value) const;
    // A stored UTC value to the wall time of the task's zone, labelled local time.
    QDateTime toDisplayTime(const QDateTime& value) const;

    // A stored UTC value of a record that belongs to owner (its alarm time, its range) in
    // the asked form. Without an owner Stored logs that it has no zone and gives local time.
    static QDateTime zonedDate(const Todo* owner, const QDateTime& value, TimeSpec spec);

    QDateTime startDate(TimeSpec spec) const;
    QDateTime endDate(TimeSpec spec) const;
    QDateTime creationDate(TimeSpec spec) const;
    void setStartDate(const QDateTime& value);
    void setEndDate(const QDateTime& value);
    // Changes the zone keeping every wall time: start, end, the live alarms and, for a
    // sample, its recurrence's range and instancing date move by the change of offset.
    // Moved alarms and the recurrence are marked modified so that the move is written.
    void setTimeZone(const QString& zone);

    void addAlarm(Alarm* alarm);
    void removeAlarm(Alarm* alarm);
    bool isAlarmTimeActive() const;

    void addBinary(Binary* binary);
    void removeBinary(Binary* binary);
    void freeBinaries();

    void addField(Field* field);
    void removeField(Field* field);
    // The live fields of a type, in the order they were linked.
    QList<Field*> fieldByTypeId(int typeId) const;
    QList<Field*> fieldByType(const FieldType* type) const;
    QList<Field*> fieldByTypeName(const QString& name) const;

    // Makes this task an instance of the rule (null: none); not for samples.
    void setRecurrence(Recurrence* rule);

    // The title: format_string with each placeholder word replaced by a field value
    // ("%N%": the next field of type N) or by the date text ("%-1%").
    QString readableFormatString() const;
    // A short text of the start-to-end span relative to now ("Today 10:00 - 12:00",
    // "Next week", "Mar 20."), followed by the task's zone when it is not the device's.
    QString readableDate() const;

    bool linksOnlyReleased() const override;
    // Its own link to its rule, and those of the alarms, attachments and fields deleted
    // with it whose deletes are written; their lists that emptied give back their memory.
    void clearUndeleteLinks(std::vector<const void*>& members) override;

public slots:
    bool save() override;
    bool databaseInsert() override;
    bool databaseUpdate() override;
    bool databaseDelete() override;
    void removeReferences() override;
    void recreateReferences() override;

private:
    friend class Recurrence;

    const StoredColumns& storedColumns() const override;
    QVector<QVariant> columnValues() const override;
    StoredRow storedRowOfColumns() const override;
    // Hands the column values, in column order, to make.
    template<typename Make>
    auto withColumnValues(Make make) const;
    int rowId() const override;
    QList<Field*> fieldsWhere(const std::function<bool(const Field*)>& match) const;

    // Rules whose removed lists name this task, so that a destroyed task can leave them.
    QList<Recurrence*> held_by;

};

} // namespace Tavix

#endif
