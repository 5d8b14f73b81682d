#ifndef TAVIX_FIELDTYPE_H
#define TAVIX_FIELDTYPE_H

#include "Entity.h"

#include <QList>

namespace Tavix {

class Field;

// A named kind of task value, a row of FIELD_TYPE. The ids 0 to 3 have fixed roles.
class FieldType : public Entity
{
    Q_OBJECT

public:
    enum FixedId { ActionId = 0, ContactId = 1, WhenId = 2, PlaceId = 3 };

    explicit FieldType(DatabaseConnector* connector);
    FieldType(DatabaseConnector* connector, int field_type_id, QDateTime last_mod_date, QString name, bool is_deleted);
    ~FieldType() override;

    int field_type_id = UnsetId;
    QString name;
    QList<Field*>* fields;
    QList<Field*>* removed_fields;

    void setName(const QString& text) { name = text; modified(); }
    void addField(Field* field);
    void removeField(Field* field);

protected:
    bool linksOnlyReleased() const override;

public slots:
    bool save() override;
    bool databaseInsert() override;
    bool databaseUpdate() override;
    bool databaseDelete() override;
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
