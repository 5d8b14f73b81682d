#ifndef TAVIX_FIELD_H
#define TAVIX_FIELD_H

#include "Entity.h"
#include "RarePointer.h"

namespace Tavix {

class FieldType;
class Todo;

// One typed value of a task, a row of FIELD. It belongs to a task and to a field type.
class Field : public Entity
{
    Q_OBJECT

public:
    explicit Field(DatabaseConnector* connector);
    Field(DatabaseConnector* connector, int field_id, int todo_id, int field_type_id, QDateTime last_mod_date,
          QString value, QString db_id, QString contact_id, bool is_deleted);
    ~Field() override;

    int field_id = UnsetId;
    int todo_id = UnsetId;
    int field_type_id = UnsetId;
    // The task and field type that the record's deletion unlinked it from, for its
    // undelete; beside the ids, where they fill the bytes before the value.
    RarePointer<Todo> removed_todo;
    RarePointer<FieldType> removed_field_type;
    // A text carried with the value, and a contact field's reference to its contact:
    // empty in the fields of every other type, so kept out of the record.
    RareText db_id;
    RareText contact_id;
    QString value;
    FieldType* field_type = nullptr;
    Todo* todo = nullptr;

    void setValue(const QString& text) { value = text; modified(); }
    void setDbId(const QString& text) { db_id = text; modified(); }
    void setContactId(const QString& text) { contact_id = text; modified(); }

    void setFieldType(FieldType* type);
    void setTodo(Todo* task);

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
