#ifndef TAVIX_BINARY_H
#define TAVIX_BINARY_H

#include "Entity.h"
#include "RarePointer.h"

#include <QByteArray>

namespace Tavix {

class Todo;

// One attachment of a task, a row of BINARY. Its bytes are read on demand.
class Binary : public Entity
{
    Q_OBJECT

public:
    // The most bytes an attachment may hold: the store's limit on one value (SQLite's
    // default of 1,000,000,000 bytes), less room for the rest of the row.
    static constexpr qint64 MaximumDataBytes = 1000000000 - 1024 * 1024;

    explicit Binary(DatabaseConnector* connector);
    // Takes ownership of data (a new empty buffer when null).
    Binary(DatabaseConnector* connector, int binary_id, int todo_id, QDateTime last_mod_date, QString note,
           BinaryType type, int size, QByteArray* data, bool is_deleted);
    ~Binary() override;

    int binary_id = UnsetId;
    int todo_id = UnsetId;
    QString note;
    BinaryType type = NoType;
    int size = 0;
    QByteArray* data = nullptr; // owned; null once freed
    Todo* todo = nullptr;
    // The task that the record's deletion unlinked it from, for its undelete.
    RarePointer<Todo> removed_todo;

    void setTodo(Todo* task);

    // Reads the blob of the row into data; emits loadBinaryDataFinished() on every path.
    void loadBinaryData();
    // Gives back the memory of the bytes of a saved record. Refused (the bytes stay) while
    // the record has no row or holds bytes that its last write has not stored.
    void freeBinaryData();

signals:
    void loadBinaryDataFinished();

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
    enum { DataColumn = 4 };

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
