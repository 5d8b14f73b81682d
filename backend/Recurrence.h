#ifndef TAVIX_RECURRENCE_H
#define TAVIX_RECURRENCE_H

#include "Entity.h"

#include <QList>

namespace Tavix {

class Todo;

// The repeat rule of a recurring task, a row of RECURRENCE. It belongs to a sample task
// and lists its instances. Its range stands for wall times of the sample's zone (of the
// device's while it has no sample). Writers change the columns through the setters below,
// which keep repeats_on valid for repeats and mark the rule modified.
class Recurrence : public Entity
{
    Q_OBJECT

public:
    explicit Recurrence(DatabaseConnector* connector);
    Recurrence(DatabaseConnector* connector, int recurrence_id, int sample_id, QDateTime last_mod_date, bool is_active,
               Repeats repeats, int repeats_every, QString repeats_on, QDateTime range_start, QDateTime range_end,
               QDateTime instancing_date, bool is_deleted);
    ~Recurrence() override;

    int recurrence_id = UnsetId;
    int sample_id = UnsetId;
    bool is_active = false;
    Repeats repeats = NoRepeat;
    int repeats_every = 0;
    QString repeats_on;
    QDateTime range_start;
    QDateTime range_end;
    QDateTime instancing_date;
    Todo* sample = nullptr;
    Todo* removed_sample = nullptr;
    QList<Todo*>* todos;
    QList<Todo*>* removed_todos;

    void addTodo(Todo* task);
    void removeTodo(Todo* task);

    // Links a sample (null: unlinks the current one). With KeepWallTime the range moves so
    // that its wall times stay the same in the new zone (the device's without a sample);
    // the row loader's linking passes KeepInstant, since a loaded range is already right.
    void setSample(Todo* newSample, LinkMode mode = KeepWallTime);

    void setRangeStart(const QDateTime& value);
    void setRangeEnd(const QDateTime& value);
    QDateTime rangeStart(TimeSpec spec) const;
    QDateTime rangeEnd(TimeSpec spec) const;
    QDateTime instancingDate(TimeSpec spec) const;

    // True when repeats_on is valid for repeats; changes nothing.
    bool checkRepeats() const;

    // The writing rules: each writes its member and calls modified() when the rule allows.
    void setActive(bool active);
    void setRepeatsEvery(int every);
    // Empties repeats_on when it does not fit the new kind.
    void setRepeats(Repeats kind);
    // Takes the text only when it fits repeats; otherwise keeps the previous one and
    // returns false.
    bool setRepeatsOn(const QString& text);
    void setInstancingDate(const QDateTime& value);

protected:
    bool linksOnlyReleased() const override;

public slots:
    bool save() override;
    bool databaseInsert() override;
    bool databaseUpdate() override;
    bool databaseDelete() override;
    void modified() override;
    void removeReferences() override;
    void recreateReferences() override;

private:
    friend class Todo;

    const StoredColumns& storedColumns() const override;
    QVector<QVariant> columnValues() const override;
    StoredRow storedRowOfColumns() const override;
    // Hands the column values, in column order, to make.
    template<typename Make>
    auto withColumnValues(Make make) const;
    int rowId() const override;
    void forgetHeldTask(Todo* task);
};

} // namespace Tavix

#endif
