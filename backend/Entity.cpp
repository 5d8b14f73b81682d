/*
 * Keeps a record in step with its database row. A change goes through modified(), which drops the
 * synchronized flag and tells the pool and listeners; persistNow() later hands the record to the
 * persist signal and its connector. The INSERT, UPDATE and DELETE helpers all run through
 * prepareAndRun(), and checkDbCommand() turns a failure into error_text and write_failure. A
 * successful INSERT or UPDATE leaves its values in stored_row, which the next UPDATE compares
 * against to find the columns to write.
 */
#include "Entity.h"
#include "StoreFullNotice.h"

#include "Clock.h"
#include "DatabaseConnector.h"
#include "DateText.h"
#include "LoadArena.h"
#include "Pool.h"
#include "SqliteConnector.h"
#include "StoredColumns.h"
#include "TavixLog.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtCore/private/qobject_p.h>

#include <limits>

namespace Tavix {

namespace {

// The private data that Qt keeps for every object, taken from the same memory as the
// records: a load makes it once per record, and from the heap it would be hundreds of
// thousands of small blocks and their page faults. Qt frees it through its virtual
// destructor, which finds this class's delete.
class RecordPrivate : public QObjectPrivate
{
public:
    static void* operator new(std::size_t bytes) { return LoadArena::allocateRecord(bytes); }
    static void operator delete(void* data) { LoadArena::releaseRecord(data); }
};

} // namespace

// QObject takes ownership of the private data passed here and deletes it in its own destructor, so
// it must be a fresh object for each record.
Entity::Entity(QObject* parent)
    : QObject(*new RecordPrivate, parent)
{
}

Entity::~Entity()
{
    // The pool lists records by plain pointer, so it has to hear of the destruction; a record
    // without a pool, or whose pool is already gone, has nobody to tell.
    if (Pool* pool = ownerPool())
        pool->entityDestroyed(this);
}

void* Entity::operator new(std::size_t bytes)
{
    return LoadArena::allocateRecord(bytes);
}

void Entity::operator delete(void* record)
{
    LoadArena::releaseRecord(record);
}

QSqlQuery* Entity::sqlQuery() const
{
    DatabaseConnector* target = connector();
    return target ? target->getQSqlQuery() : nullptr;
}

QSqlQuery* Entity::recordQuery() const
{
    DatabaseConnector* target = connector();
    return target ? target->recordQuery() : nullptr;
}

// Only the step from synchronized to changed is announced: further edits before the next write
// find the flag already cleared and just move the date. A new record is not announced here at all.
// The flag is cleared last, so listeners still see it set.
void Entity::modified()
{
    last_mod_date = Clock::currentDateTimeUtc();
    if (synchronized && !is_new) {
        if (Pool* pool = ownerPool())
            pool->setUnsynchronized(this);
        emit setUnsynchronized(this);
    }
    synchronized = false;
}

void Entity::announceDeleted()
{
    if (Pool* pool = ownerPool())
        pool->setDeleted(this);
    emit setDeleted(this);
}

void Entity::announceUndeleted()
{
    if (Pool* pool = ownerPool())
        pool->setUndeleted(this);
    emit setUndeleted(this);
}

bool Entity::linksOnlyReleased() const
{
    return true;
}

void Entity::clearUndeleteLinks(std::vector<const void*>&)
{
}

// Listeners of the signal run before the connector writes. The connector is looked up after the
// signal, so a listener that changes or closes it is respected.
void Entity::persistThroughConnector()
{
    emit persist(*this);
    if (DatabaseConnector* target = connector())
        target->persist(*this);
}

// The cascade runs only when the flag really flips, so deleting twice does not remove the
// references twice. modified() comes first and clears synchronized; without that,
// isDeleteWritten() could already be true for a delete that has not reached the store.
void Entity::setIsDeleted(bool deleted)
{
    if (!deleted && isDeleteWritten()) {
        tWarning() << "A record whose delete is written stays deleted:" << metaObject()->className() << rowId();
        return;
    }
    const bool old = is_deleted;
    is_deleted = deleted;
    modified();
    if (!old && deleted) {
        removeReferences();
        marked_for_removal = true;
    } else if (old && deleted) {
        // A record loaded as deleted gets is_deleted from initRecord() without the removal mark;
        // deleting it again adds the mark and leaves its references alone.
        marked_for_removal = true;
    } else if (old && !deleted) {
        recreateReferences();
        marked_for_removal = false;
    }
}

bool Entity::remove()
{
    // A new record has no row to remove, so nothing is marked or sent.
    if (is_new)
        return false;
    marked_for_removal = true;
    persistThroughConnector();
    synchronized = true;
    return true;
}

void Entity::setDatabaseConnector(DatabaseConnector* newConnector)
{
    // A link holds the pool and the connector as a pair, so changing one half means asking for the
    // link of the new pair while carrying the other half over.
    if (newConnector != connector())
        store_link = StoreLink::to(ownerPool(), newConnector);
}

void Entity::setOwnerPool(Pool* pool)
{
    if (pool != ownerPool())
        store_link = StoreLink::to(pool, connector());
}

QDateTime Entity::lastModificationDate(TimeSpec spec) const
{
    return unzonedDate(last_mod_date, spec, "last_mod_date", true);
}

QDateTime Entity::unzonedDate(const QDateTime& value, TimeSpec spec, const char* column, bool error)
{
    if (spec == Utc)
        return value;
    if (spec == Stored) {
        const QString message = QStringLiteral("Stored should not be in use with %1, local time returned").arg(QLatin1String(column));
        (error ? tError() : tWarning()) << message.toUtf8().constData();
    }
    return value.toLocalTime();
}

// The sign comes from the whole offset, because the hours lose it when they are 0: -1800 gives
// hours 0 and minutes -30, written "-00:30". For -5400 the hours are -1 and the minutes -90 + 60 =
// -30, written "-01:30".
QString Entity::zoneText(int offsetSeconds)
{
    const int hours = offsetSeconds / 3600;
    const int minutes = offsetSeconds / 60 - 60 * hours;
    QString text = offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
    text += QStringLiteral("%1:%2").arg(qAbs(hours), 2, 10, QLatin1Char('0')).arg(qAbs(minutes), 2, 10, QLatin1Char('0'));
    return text;
}

// Both places must be digits, or the pair counts 0. A zone without the leading zero, "+5:30",
// therefore reads as 0: positions 1-2 hold "5:" and the text ends before position 5.
static int twoDigits(const QString& text, int at)
{
    if (text.size() < at + 2)
        return 0;
    const ushort high = text.at(at).unicode();
    const ushort low = text.at(at + 1).unicode();
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return 0;
    return (high - '0') * 10 + (low - '0');
}

int Entity::zoneOffset(const QString& zone)
{
    const int sign = !zone.isEmpty() && zone.at(0) == QLatin1Char('-') ? -1 : 1;
    // For "-05:30" this is -(5 * 3600 + 30 * 60) = -19800; the sign covers the minutes as well.
    return sign * (twoDigits(zone, 1) * 3600 + twoDigits(zone, 4) * 60);
}

int Entity::deviceOffset(const QDateTime& instant)
{
    if (!instant.isValid())
        return 0;
    return instant.toLocalTime().offsetFromUtc() / 60 * 60;
}

QString Entity::currentZoneText()
{
    // The mutex guards the three cached values together, as records may be made on several
    // threads. TZ is part of the key so that a changed zone takes effect at once and not only with
    // the next minute.
    static QMutex mutex;
    static qint64 cachedMinute = std::numeric_limits<qint64>::min();
    static QByteArray cachedTz;
    static QString cachedText;

    const qint64 minute = Clock::currentDateTimeUtc().toSecsSinceEpoch() / 60;
    const QByteArray tz = qgetenv("TZ");
    QMutexLocker locker(&mutex);
    if (minute != cachedMinute || tz != cachedTz) {
        cachedText = zoneText(deviceOffset(QDateTime::fromSecsSinceEpoch(minute * 60, Qt::UTC)));
        cachedMinute = minute;
        cachedTz = tz;
    }
    return cachedText;
}

// Changing the spec to UTC keeps the clock reading and moves the instant, so the difference is the
// offset. For 12:00 at +02:00, t1 is 10:00 UTC and t2 is 12:00 UTC: 7200 seconds, "+02:00". An
// invalid date-time gives "+00:00".
QString Entity::parseTimeZone(const QDateTime& dateTime) const
{
    if (!dateTime.isValid())
        return zoneText(0);
    QDateTime copy = dateTime;
    const qint64 t1 = copy.toSecsSinceEpoch();
    copy.setTimeSpec(Qt::UTC);
    const qint64 t2 = copy.toSecsSinceEpoch();
    return zoneText(int(t2 - t1));
}

static QString boundValueText(const QVariant& value)
{
    // A blob is logged by its size: a failed attachment write must not dump its bytes.
    if (value.type() == QVariant::ByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    return value.toString();
}

// Judges the statement run last by the query's error. The order of the checks matters: a busy
// database and a full store return before the detailed log, which would otherwise repeat for every
// waiting record. error_text is set before them, so those failures carry their reason too.
bool Entity::checkDbCommand()
{
    QSqlQuery* query = recordQuery();
    if (!query)
        return false;
    const QSqlError error = query->lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    error_text = error.text();
    if (SqliteConnector::isLockedError(error)) {
        // Another connection holds the database: the writer ends its attempt at once and
        // reports it once for all its records.
        write_failure = DatabaseBusy;
        return false;
    }
    // A full disk is one failure for every record, told and logged as one.
    if (StoreFullNotice::refused(error))
        return false;
    // SQLITE_TOOBIG: a value beyond the store's length limit fails the same way every time.
    if (error.nativeErrorCode() == QLatin1String("18"))
        write_failure = Unwritable;
    tError() << "Error occured while modifying the database: ";
    tError() << error.text();
    tError() << (query->executedQuery().isEmpty() ? query->lastQuery() : query->executedQuery());
    const QMap<QString, QVariant> bound = query->boundValues();
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        tError() << it.key().toUtf8().constData() << ": " << boundValueText(it.value()).toUtf8().constData();
    return false;
}

QVariant Entity::dateValue(const QDateTime& dateTime)
{
    return DateText::format(dateTime);
}

StoredRow Entity::storedRowOfColumns() const
{
    return StoredRow(columnValues());
}

void Entity::rememberStoredValues()
{
    stored_row = storedRowOfColumns();
}

void Entity::rememberStoredValue(int column)
{
    // Without remembered values there is no row to amend, and the record stays one whose next
    // UPDATE writes every column.
    if (column < stored_row.size())
        stored_row.set(column, columnValues().at(column));
}

QSqlQuery* Entity::readyQuery()
{
    // Cleared before each statement, so that a failure left from an earlier attempt is not taken
    // for the result of this one.
    write_failure = NoWriteFailure;
    QSqlQuery* query = recordQuery();
    if (!query) {
        tError() << "QSqlQuery not initialized!";
        error_text = QStringLiteral("QSqlQuery not initialized!");
    }
    return query;
}

bool Entity::prepareAndRun(const QString& statement, const Binder& bind)
{
    QSqlQuery* query = readyQuery();
    if (!query)
        return false;
    // A statement that does not prepare is reported with the driver's own reason, not
    // with the binding error that running it anyway would leave.
    DatabaseConnector* target = connector();
    // Preparing may make another query the connector's current one, so the pointer is fetched
    // again before binding. The check below runs even when preparing failed, since it is what
    // records the error.
    if (target->prepareRecordStatement(statement)) {
        query = target->recordQuery();
        if (bind)
            bind(*query);
        query->exec();
    }
    const bool ok = checkDbCommand();
    // Dropped only after checkDbCommand(), which still reads the error, the SQL text and the bound
    // values from the query.
    if (!ok)
        target->forgetRecordStatement();
    return ok;
}

namespace {

const QString lastModPlaceholder = QStringLiteral(":last_mod_date");

} // namespace

void Entity::letGoOfBoundBytes(QSqlQuery& query, const StoredColumns& columns)
{
    // The statement stays prepared for the next record: it must not keep this one's
    // bytes (an attachment's) alive until then.
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.kind(column) == StoredColumns::Blob)
            query.bindValue(columns.placeholder(column), QVariant());
    }
}

bool Entity::runInsert(const QString& statement, int& id)
{
    DatabaseConnector* target = connector();
    QSqlDatabase* database = target ? target->getQSqlDatabase() : nullptr;
    if (!database || !sqlQuery()) {
        tError() << "QSqlQuery not initialized!";
        error_text = QStringLiteral("QSqlQuery not initialized!");
        return false;
    }
    if (!database->driver() || !database->driver()->hasFeature(QSqlDriver::LastInsertId)) {
        const char* message = "Error occured with insert command, current Sql Driver do not have lastInsertId support";
        tError() << message;
        error_text = QString::fromLatin1(message);
        return false;
    }
    // The date is stamped and the values are taken once, before binding. The same snapshot becomes
    // stored_row on success, so it holds exactly what was sent.
    last_mod_date = Clock::currentDateTimeUtc();
    const StoredColumns& columns = storedColumns();
    const QVector<QVariant> values = columnValues();
    const bool ok = prepareAndRun(statement, [&](QSqlQuery& query) {
        for (int column = 0; column < columns.size(); ++column)
            query.bindValue(columns.placeholder(column), columns.boundValue(column, values.at(column)));
        query.bindValue(lastModPlaceholder, dateValue(last_mod_date));
    });
    QSqlQuery* query = recordQuery();
    // The new id has to be read while the query is still active, before finish() resets it.
    if (ok)
        id = query->lastInsertId().toInt();
    query->finish();
    letGoOfBoundBytes(*query, columns);
    if (!ok)
        return false;
    is_new = false;
    stored_row = StoredRow(values);
    return true;
}

bool Entity::runUpdate()
{
    last_mod_date = Clock::currentDateTimeUtc();
    const StoredColumns& columns = storedColumns();
    const QVector<QVariant> values = columnValues();
    // Only what this program changed is written, so that it never puts its older copy of
    // a column over another program's newer value.
    const bool known = stored_row.size() == values.size();
    quint32 changed = 0;
    for (int column = 0; column < columns.size(); ++column) {
        // Bytes that are not held are not known to differ: they stay as stored.
        if (columns.kind(column) == StoredColumns::Blob && values.at(column).toByteArray().isEmpty())
            continue;
        if (!known || stored_row.differs(column, values.at(column)))
            changed |= 1u << column;
    }
    bool ok = prepareAndRun(columns.updateStatement(changed), [&](QSqlQuery& query) {
        query.bindValue(columns.idPlaceholder(), rowId());
        for (int column = 0; column < columns.size(); ++column) {
            if (changed & (1u << column))
                query.bindValue(columns.placeholder(column), columns.boundValue(column, values.at(column)));
        }
        query.bindValue(lastModPlaceholder, dateValue(last_mod_date));
    });
    QSqlQuery* query = recordQuery();
    // SQLite counts the rows that match, even when the new values equal the old, so 0 means that
    // the id has no row. The count is read before finish() below.
    if (ok && query->numRowsAffected() == 0 && !marked_for_removal) {
        write_failure = RowMissing;
        error_text = QStringLiteral("No row of %1 has %2 %3: another program deleted it")
                         .arg(columns.table(), columns.idColumn())
                         .arg(rowId());
        tError() << error_text.text();
        ok = false;
    }
    if (query) {
        query->finish();
        letGoOfBoundBytes(*query, columns);
    }
    // After a failure the old stored values stay, so the next attempt finds the same columns
    // changed and sends them again.
    if (ok)
        stored_row = StoredRow(values);
    return ok;
}

// Unlike an UPDATE, a DELETE that matches no row succeeds: the row is gone either way.
bool Entity::runDelete(const QString& statement, const QString& idPlaceholder, int id)
{
    const bool ok = prepareAndRun(statement, [&](QSqlQuery& query) { query.bindValue(idPlaceholder, id); });
    if (QSqlQuery* query = recordQuery())
        query->finish();
    return ok;
}

bool Entity::checkParentId(int& id, const Entity* parent, int parentId, const char* column)
{
    // A record deleted before it ever had a row has nothing to write (see persist).
    if (is_new && marked_for_removal)
        return true;
    // A child made under a parent that had no row yet picks up the id here, once the parent has
    // been inserted. An id that is already set is kept.
    if (id == UnsetId && parent && parentId != UnsetId)
        id = parentId;
    // A deleted record may have been unlinked from its parent, so for it a set id is enough.
    const bool ok = id != UnsetId && (parent || is_deleted);
    if (!ok)
        setInvalidIdError(column, id);
    return ok;
}

void Entity::setInvalidIdError(const char* column, int id)
{
    error_text = QStringLiteral("Invalid %1 (%2), save can't be performed yet!").arg(QLatin1String(column)).arg(id);
}

void Entity::initRecord(DatabaseConnector* newConnector, const QDateTime& lastModified, bool deleted)
{
    setDatabaseConnector(newConnector);
    last_mod_date = lastModified.toUTC();
    is_deleted = deleted;
}

bool Entity::persistNow()
{
    // The flag is set after the hand-over, so persist listeners see the state from before it.
    persistThroughConnector();
    synchronized = true;
    return true;
}

} // namespace Tavix
