#ifndef TAVIX_ALARM_H
#define TAVIX_ALARM_H

#include "Entity.h"
#include "RarePointer.h"

namespace Tavix {

class Todo;

// One reminder of a task, a row of ALARM. The time is held in UTC and shown and edited
// as a wall time of the task's zone.
class Alarm : public Entity
{
    Q_OBJECT

public:
    explicit Alarm(DatabaseConnector* connector);
    Alarm(DatabaseConnector* connector, int alarm_id, int todo_id, QDateTime last_mod_date, QDateTime alarm_time,
          bool is_active, int snooze, int snooze_interval, bool is_deleted);
    ~Alarm() override;

    // First, so that it takes a byte the record's flags leave free.
    bool is_active = false;
    // The task that the record's deletion unlinked it from, for its undelete.
    RarePointer<Todo> removed_todo;
    int alarm_id = UnsetId;
    int todo_id = UnsetId;
    int snooze = 0;
    int snooze_interval = 5;
    QDateTime alarm_time;
    Todo* todo = nullptr;

    // A UTC value is stored as it is; any other value is a wall time of the task's zone
    // (of the device's zone without a task). Marks nothing modified.
    void setAlarmTime(const QDateTime& value);
    QDateTime alarmTime(TimeSpec spec) const;

    // Links the alarm to a task (null: unlinks it). With KeepWallTime the stored time
    // moves so that its wall time stays the same in the new zone; the row loader's
    // linking passes KeepInstant, since a loaded alarm already holds its instant.
    void setTodo(Todo* task, LinkMode mode = KeepWallTime);

protected:
    bool linksOnlyReleased() const override;
    void clearUndeleteLinks(std::vector<const void*>& members) override;

public slots:
    bool save() override;
    bool databaseInsert() override;
    bool databaseUpdate() override;
    bool databaseDelete() override;
    void modified() override;
    void removeReferences() override;
    void recreateReferences() override;

private:
    const StoredColumns& storedColumns() const override;
    QVector<QVariant> columnValues() const override;
    StoredRow storedRowOfColumns() const override;
    // Hands the column values, in column order, to make.
    template<typename Make>
    auto withColumnValues(Make make) const;
    int rowId() const override;
};

} // namespace Tavix

#endif
