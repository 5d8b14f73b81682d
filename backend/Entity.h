#ifndef TAVIX_ENTITY_H
#define TAVIX_ENTITY_H

#include "RareText.h"
#include "StoreLink.h"
#include "StoredRow.h"
#include "TavixTypes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstddef>
#include <functional>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace Tavix {

class DatabaseConnector;
class Pool;
class StoredColumns;

// Base of every stored record: change tracking, the last error, and the connector
// through which the record writes its own row.
class Entity : public QObject
{
    Q_OBJECT

public:
    explicit Entity(QObject* parent = nullptr);
    ~Entity() override;

    // The records of a load take their memory from its arena (LoadArena), the others from
    // the heap.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* record);

    // Why the last statement of this record failed, where the writer must act on it
    // apart from other errors: RowMissing, an UPDATE found no row (another program deleted
    // it); DatabaseBusy, another connection holds the database and the attempt should end;
    // Unwritable, the record can never be written as it is (a value larger than the store
    // holds) and must not stay queued.
    enum WriteFailure : quint8 { NoWriteFailure, RowMissing, DatabaseBusy, Unwritable };

    QDateTime last_mod_date;

    // The connector through which the record writes; null when it has none or that
    // connector no longer exists.
    DatabaseConnector* connector() const { return store_link ? store_link->connector() : nullptr; }

    // Takes the current column values as those of the stored row, so that the next UPDATE
    // writes only what changes from here on. The row loaders call it for every record they
    // build; a record without remembered values writes every column.
    void rememberStoredValues();

    // Whether the record is freed together with everything it links to (its pool's
    // teardown or reload): its destructor then unlinks and marks nothing.
    bool isReleasedWithStore() const { return released_with_store; }

    // The connector's shared statement, asked for at each use so that a record never
    // holds a statement that a closed connector has freed.
    QSqlQuery* sqlQuery() const;
    // The connector's query of the record statement run last (see prepareAndRun).
    QSqlQuery* recordQuery() const;

    // Deletes or undeletes the record with its cascade. A record whose delete was written
    // stays deleted: its row is gone, and what it kept for an undelete may be too.
    void setIsDeleted(bool deleted);
    // Whether the record's delete reached the store (or, never written, needs no row
    // removed): nothing brings it back any more.
    bool isDeleteWritten() const { return is_deleted && marked_for_removal && synchronized; }
    // Once its delete is written: clears the links that the record and the records deleted
    // with it kept for an undelete, adding the members to remove from RareValues. Each
    // kind names its own; a record that keeps none does nothing.
    virtual void clearUndeleteLinks(std::vector<const void*>& members);
    bool remove();
    void setDatabaseConnector(DatabaseConnector* connector);
    QDateTime lastModificationDate(TimeSpec spec) const;
    QString parseTimeZone(const QDateTime& dateTime) const;
    bool checkDbCommand();

    // The zone text ("+02:00") of an offset from UTC in seconds.
    static QString zoneText(int offsetSeconds);

    // The offset in seconds of a zone text: the sign at position 0 ("-" or anything else
    // for plus) applies to the hours at positions 1-2 and the minutes at positions 4-5; a
    // part that is missing or not a number counts 0. No zone rules are consulted.
    static int zoneOffset(const QString& zone);

    // The device's offset from UTC at the given instant, in whole minutes as its zone
    // text would give it.
    static int deviceOffset(const QDateTime& instant);

    // The zone text of the device's current local time. Cached per minute (offsets change
    // only on whole minutes), so that records made by the thousand do not each pay for a
    // local-time conversion.
    static QString currentZoneText();

public slots:
    virtual bool save() = 0;
    virtual bool databaseInsert() = 0;
    virtual bool databaseUpdate() = 0;
    virtual bool databaseDelete() = 0;
    virtual void modified();
    virtual void removeReferences() = 0;
    virtual void recreateReferences() = 0;

signals:
    void persist(Tavix::Entity& entity);
    void setUnsynchronized(Tavix::Entity* entity);
    void setDeleted(Tavix::Entity* entity);
    void setUndeleted(Tavix::Entity* entity);

protected:
    using Binder = std::function<void(QSqlQuery&)>;

    // The shared shape of the three statements. runInsert() stamps last_mod_date, binds
    // every column of storedColumns() and last_mod_date, runs the statement, and on success
    // reads the new row id into id and clears is_new; a failed INSERT leaves the record new
    // so that the next write inserts it again.
    bool runInsert(const QString& statement, int& id);
    // The UPDATE of the columns that differ from the stored row, and last_mod_date. An
    // UPDATE that changes no row fails with RowMissing, unless the record is on its way to
    // being deleted: then the row is gone as it should be.
    bool runUpdate();
    bool runDelete(const QString& statement, const QString& idPlaceholder, int id);
    // Binds null to the byte columns of a statement that was run.
    static void letGoOfBoundBytes(QSqlQuery& query, const StoredColumns& columns);

    // The record's table and columns, its values in the same order and its row id.
    virtual const StoredColumns& storedColumns() const = 0;
    virtual QVector<QVariant> columnValues() const = 0;
    // The same values kept as a stored row; the records make it without a QVariant each.
    virtual StoredRow storedRowOfColumns() const;
    virtual int rowId() const = 0;

    // Takes one column's current value as stored (bytes loaded from the row).
    void rememberStoredValue(int column);

    // The parent-id check of save(): takes the linked parent's id when this record's is
    // unset; fails with the standard message when it stays unset or no parent is linked.
    bool checkParentId(int& id, const Entity* parent, int parentId, const char* column);

    // The common start of every record constructor: the connector, the modification
    // time (kept in UTC) and the soft-delete flag, set without the delete cascade.
    void initRecord(DatabaseConnector* connector, const QDateTime& lastModified, bool deleted);

    // The common end of save(): emits persist and marks the record synchronized.
    bool persistNow();

    // Tells the pool and every listener that the record left or rejoined the live records.
    void announceDeleted();
    void announceUndeleted();

    // Whether every record this one links to is freed together with it. Each kind names
    // its own links; a record that links to nothing says yes.
    virtual bool linksOnlyReleased() const;

    // The refusal of save() for a parent id that is unset or has no parent linked.
    void setInvalidIdError(const char* column, int id);

    // A date without a zone of its own in the asked form: Stored is not meaningful for it,
    // logs that (ERROR or WARNING) and gives local time like Local.
    static QDateTime unzonedDate(const QDateTime& value, TimeSpec spec, const char* column, bool error);

    // Binding helpers in the stored encodings.
    static QVariant dateValue(const QDateTime& dateTime);

private:
    friend class Pool;
    friend class Query;
    friend class WriteBackup;
    friend class DeletedRows;

    // Hands the record to its persist() connector, where the connector still exists.
    void persistThroughConnector();

    bool prepareAndRun(const QString& statement, const Binder& bind);
    QSqlQuery* readyQuery();

    // The column values last written to or read from the row; empty when not known.
    StoredRow stored_row;

    // The pool that lists the record and the connector that writes it. Guarded pointers,
    // not signal connections: a store holds hundreds of thousands of records.
    StoreLink::Pointer store_link;
    Pool* ownerPool() const { return store_link ? store_link->pool() : nullptr; }
    void setOwnerPool(Pool* pool);

public:
    // The small members last, side by side: a store holds hundreds of thousands of
    // records, and every padding byte counts as often. A record kind's own flags fill the
    // bytes left after them.
    bool is_new = true;
    bool marked_for_removal = false;
    bool synchronized = false;
    bool is_deleted = false;
    WriteFailure write_failure = NoWriteFailure;
    // The last save or SQL error of this record; emptied at the start of every save().
    RareText error_text;

private:
    // Kept beside the flags above, in the same word.
    bool released_with_store = false;
};

} // namespace Tavix

#endif
