#include "DatabaseQuery.h"

#include "Alarm.h"
#include "Binary.h"
#include "DatabaseConnector.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "SharedTexts.h"
#include "SqliteConnector.h"
#include "LoadArena.h"
#include "StoredText.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iterator>

#include <sqlite3.h>

namespace Tavix {

namespace {

// Statements of the table loads.
const QString loadTodoStatement = QStringLiteral(
    "SELECT todo_id,start_date,end_date,time_zone,last_mod_date,creation_date,status,is_done,note,format_string "
    ",recurrence_id,is_sample FROM TODO_PROJECT WHERE is_deleted=:is_deleted AND is_sample=:is_sample "
    "ORDER BY todo_id ASC;");
const QString loadRecurrenceStatement = QStringLiteral(
    "SELECT recurrence_id,sample_id,last_mod_date,is_active,repeats,repeats_every,repeats_on,range_start,range_end,"
    "instancing_date FROM RECURRENCE WHERE is_deleted=:is_deleted ORDER BY recurrence_id ASC;");
const QString loadFieldTypeStatement = QStringLiteral(
    "SELECT field_type_id,last_mod_date,name FROM FIELD_TYPE WHERE is_deleted=:is_deleted ORDER BY field_type_id ASC;");
const QString loadFieldStatement = QStringLiteral(
    "SELECT field_id,todo_id,field_type_id,last_mod_date,value,db_id,contact_id FROM FIELD "
    "WHERE is_deleted=:is_deleted ORDER BY field_id ASC;");
const QString loadBinaryStatement = QStringLiteral(
    "SELECT binary_id,todo_id,last_mod_date,note,type,size FROM BINARY WHERE is_deleted=:is_deleted "
    "ORDER BY binary_id ASC;");
const QString loadAlarmStatement = QStringLiteral(
    "SELECT alarm_id,todo_id,last_mod_date,alarm_time,is_active,snooze,snooze_interval FROM ALARM "
    "WHERE is_deleted=:is_deleted ORDER BY alarm_id ASC;");

// Statements of the lookups; they also select is_deleted.
const QString todoColumns = QStringLiteral(
    "SELECT todo_id,start_date,end_date,time_zone,last_mod_date,creation_date,status,is_done,note,format_string,"
    "is_deleted,recurrence_id,is_sample FROM TODO_PROJECT ");
const QString todoByIdStatement = todoColumns + QStringLiteral("WHERE todo_id=:todo_id AND is_sample=:is_sample ;");
const QString sampleByIdStatement = todoColumns + QStringLiteral("WHERE todo_id=:sample_id AND is_sample=:is_sample ;");
const QString recurrenceColumns = QStringLiteral(
    "SELECT recurrence_id,sample_id,last_mod_date,is_active,repeats,repeats_every,repeats_on,range_start,range_end,"
    "instancing_date,is_deleted FROM RECURRENCE ");
const QString fieldTypeColumns = QStringLiteral("SELECT field_type_id,last_mod_date,name,is_deleted FROM FIELD_TYPE ");
const QString fieldColumns = QStringLiteral(
    "SELECT field_id,todo_id,field_type_id,last_mod_date,value,db_id,contact_id,is_deleted FROM FIELD ");
const QString binaryColumns = QStringLiteral("SELECT binary_id,todo_id,last_mod_date,note,type,size,is_deleted FROM BINARY ");
const QString alarmColumns = QStringLiteral(
    "SELECT alarm_id,todo_id,last_mod_date,alarm_time,is_active,snooze,snooze_interval,is_deleted FROM ALARM ");
// Compared with IS, which also matches two NULLs: a task without a format string or note
// (stored as NULL) must still find itself.
const QString similarTodoStatement = QStringLiteral(
    "SELECT todo_id FROM TODO_PROJECT WHERE start_date IS :start_date AND end_date IS :end_date "
    "AND time_zone IS :time_zone AND creation_date IS :creation_date AND status IS :status AND is_done IS :is_done "
    "AND note IS :note AND format_string IS :format_string AND is_deleted IS :is_deleted "
    "AND recurrence_id IS :recurrence_id AND is_sample IS :is_sample;");

// The current row of a statement, read through the positions of its columns, which are
// resolved by name once per statement (the loads and the lookups select them in different
// orders).
template<typename Table>
class Row
{
public:
    // With texts, equal texts of the rows share one string.
    explicit Row(const QSqlQuery& query, SharedTexts* texts = nullptr)
        : m_query(query)
        , m_texts(texts)
    {
        const QSqlRecord record = query.record();
        for (size_t i = 0; i < std::size(Table::names); ++i)
            m_at[i] = record.indexOf(QLatin1String(Table::names[i]));
    }

    int integer(int column) const { return value(column).toInt(); }
    bool flag(int column) const { return value(column).toBool(); }
    QString text(int column) const
    {
        QString text = value(column).toString();
        if (StoredText::mayDiffer(text)) {
            text = StoredText::exact(m_query, Table::table, Table::names[0], value(0).toInt(), Table::names[column],
                                     text);
        }
        return m_texts ? m_texts->shared(text) : text;
    }
    // Read by hand as UTC, in the stored form or the driver's ISO form; NULL, empty or
    // unreadable text gives an invalid date-time. The text is dropped once read, so it
    // does not go through the shared texts.
    QDateTime date(int column) const { return DateText::parse(value(column).toString()); }

private:
    QVariant value(int column) const { return m_query.value(m_at[column]); }

    const QSqlQuery& m_query;
    SharedTexts* m_texts;
    int m_at[std::size(Table::names)];
};

// The current row of a statement stepped through SQLite's own interface, read as Row
// reads the driver's values: a column of the type the store writes is read straight from
// SQLite; any other is made into the value the driver would make and converted as Row
// converts it. Column positions are resolved by name once per statement.
template<typename Table>
class DirectRow
{
public:
    DirectRow(sqlite3_stmt* statement, const QSqlQuery& query, QSql::NumericalPrecisionPolicy precision,
              SharedTexts* texts)
        : m_statement(statement)
        , m_query(query)
        , m_precision(precision)
        , m_texts(texts)
    {
        const int columns = sqlite3_column_count(statement);
        for (size_t i = 0; i < std::size(Table::names); ++i) {
            m_at[i] = -1;
            for (int c = 0; c < columns; ++c) {
                if (qstricmp(sqlite3_column_name(statement, c), Table::names[i]) == 0) {
                    m_at[i] = c;
                    break;
                }
            }
        }
    }

    int integer(int column) const
    {
        const int at = m_at[column];
        switch (type(at)) {
        case SQLITE_INTEGER: return int(sqlite3_column_int64(m_statement, at));
        case SQLITE_NULL: return 0;
        default: return driverValue(at).toInt();
        }
    }
    bool flag(int column) const
    {
        const int at = m_at[column];
        switch (type(at)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(m_statement, at) != 0;
        case SQLITE_NULL: return false;
        default: return driverValue(at).toBool();
        }
    }
    QString text(int column) const
    {
        const int at = m_at[column];
        QString text;
        const int columnType = type(at);
        if (columnType == SQLITE_TEXT) {
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, at));
            const int size = sqlite3_column_bytes(m_statement, at);
            // ASCII reads the same in every encoding; other text takes the driver's way.
            text = isAscii(bytes, size) ? QString::fromLatin1(bytes, size) : driverText(at);
        } else if (columnType != SQLITE_NULL) {
            // NULL stays the null text, as the driver's value would give it.
            text = driverValue(at).toString();
        }
        if (StoredText::mayDiffer(text)) {
            text = StoredText::exact(m_query, Table::table, Table::names[0], integer(0), Table::names[column],
                                     text);
        }
        return m_texts ? m_texts->shared(text) : text;
    }
    QDateTime date(int column) const
    {
        const int at = m_at[column];
        const int columnType = type(at);
        if (columnType == SQLITE_TEXT) {
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, at));
            return DateText::parse(bytes, sqlite3_column_bytes(m_statement, at));
        }
        // NULL, a task without that date, is common and reads as no date at all.
        if (columnType == SQLITE_NULL)
            return QDateTime();
        return DateText::parse(driverValue(at).toString());
    }

private:
    // A column the statement does not select reads as NULL, as the driver's value would.
    int type(int at) const { return at < 0 ? SQLITE_NULL : sqlite3_column_type(m_statement, at); }

    static bool isAscii(const char* bytes, int size)
    {
        for (int i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return false;
        }
        return true;
    }

    QString driverText(int at) const
    {
        const void* text = sqlite3_column_text16(m_statement, at);
        return QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(m_statement, at) / int(sizeof(QChar)));
    }

    // The value the SQLite driver makes of a column.
    QVariant driverValue(int at) const
    {
        switch (type(at)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, at)),
                              sqlite3_column_bytes(m_statement, at));
        case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_statement, at));
        case SQLITE_FLOAT:
            switch (m_precision) {
            case QSql::LowPrecisionInt32: return sqlite3_column_int(m_statement, at);
            case QSql::LowPrecisionInt64: return qlonglong(sqlite3_column_int64(m_statement, at));
            default: return sqlite3_column_double(m_statement, at);
            }
        case SQLITE_NULL: return QVariant(QVariant::String);
        default: return driverText(at);
        }
    }

    sqlite3_stmt* m_statement;
    const QSqlQuery& m_query;
    QSql::NumericalPrecisionPolicy m_precision;
    SharedTexts* m_texts;
    int m_at[std::size(Table::names)];
};

// A statement of SQLite's own, finalized when it goes.
class DirectStatement
{
public:
    DirectStatement() = default;
    ~DirectStatement() { sqlite3_finalize(m_statement); }
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    sqlite3_stmt** out() { return &m_statement; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// The SQLite connection under a database of the SQLite driver; null for any other.
sqlite3* sqliteHandle(const QSqlDatabase* database)
{
    const QSqlDriver* driver = database && database->isOpen() ? database->driver() : nullptr;
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// How the rows of one table become records: the column names (the first two are always the
// id and is_deleted, which the table loads do not select), and build(), which makes a
// fresh, unlinked record of the current row.
//
// A fresh record has no task, sample or children and its last_mod_date is taken from the
// row at the end, so plain columns are assigned directly: the modified() stamps that a
// writer would add are replaced by the stored date and tell nobody. The stored dates are
// UTC and go in unchanged, as the records' date setters keep a UTC value when nothing is
// linked.
template<typename Record>
struct Rows;

enum CommonColumn { Id = 0, IsDeleted = 1 };

// A record made by its every-column constructor, which reads no clock and links nothing:
// a deleted row also counts as marked for removal, as the delete cascade of a record
// without links would leave it.
template<typename Record>
Record* loaded(Record* record)
{
    record->marked_for_removal = record->is_deleted;
    return record;
}

template<>
struct Rows<Todo>
{
    enum { StartDate = 2, EndDate, TimeZone, LastModDate, CreationDate, Status, IsDone, Note, FormatString,
           RecurrenceId, IsSample };
    static constexpr const char* table = "TODO_PROJECT";
    static constexpr const char* names[] = {"todo_id", "is_deleted", "start_date", "end_date", "time_zone",
                                            "last_mod_date", "creation_date", "status", "is_done", "note",
                                            "format_string", "recurrence_id", "is_sample"};

    template<typename R>
    static Todo* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        // The stored note wins over the text the format string would give.
        auto* todo = new Todo(connector, row.integer(Id), 0, 0, row.integer(RecurrenceId), row.date(StartDate),
                              row.date(EndDate), row.text(TimeZone), row.date(LastModDate), row.date(CreationDate),
                              row.integer(Status), false, false, row.flag(IsDone), false, row.flag(IsSample),
                              row.text(Note), row.text(FormatString), deleted);
        return loaded(todo);
    }
};

template<>
struct Rows<Recurrence>
{
    enum { SampleId = 2, LastModDate, IsActive, RepeatsKind, RepeatsEvery, RepeatsOn, RangeStart, RangeEnd,
           InstancingDate };
    static constexpr const char* table = "RECURRENCE";
    static constexpr const char* names[] = {"recurrence_id", "is_deleted", "sample_id", "last_mod_date",
                                            "is_active", "repeats", "repeats_every", "repeats_on",
                                            "range_start", "range_end", "instancing_date"};

    template<typename R>
    static Recurrence* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        const QDateTime lastModified = row.date(LastModDate);
        const QDateTime rangeStart = row.date(RangeStart);
        const QDateTime rangeEnd = row.date(RangeEnd);
        const QDateTime instancing = row.date(InstancingDate);
        auto* rule = new Recurrence(connector);
        rule->recurrence_id = row.integer(Id);
        rule->sample_id = row.integer(SampleId);
        rule->is_active = row.flag(IsActive);
        // The rule's own writers keep repeats_on valid for the kind: a pattern that does
        // not fit loads empty.
        rule->setRepeats(Repeats(row.integer(RepeatsKind)));
        rule->repeats_every = row.integer(RepeatsEvery);
        rule->setRepeatsOn(row.text(RepeatsOn));
        rule->range_start = rangeStart;
        rule->range_end = rangeEnd;
        rule->instancing_date = instancing;
        rule->setIsDeleted(deleted);
        rule->last_mod_date = lastModified;
        return rule;
    }
};

template<>
struct Rows<FieldType>
{
    enum { LastModDate = 2, Name };
    static constexpr const char* table = "FIELD_TYPE";
    static constexpr const char* names[] = {"field_type_id", "is_deleted", "last_mod_date", "name"};

    template<typename R>
    static FieldType* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        const QDateTime lastModified = row.date(LastModDate);
        auto* type = new FieldType(connector);
        type->field_type_id = row.integer(Id);
        type->name = row.text(Name);
        type->setIsDeleted(deleted);
        type->last_mod_date = lastModified;
        return type;
    }
};

template<>
struct Rows<Field>
{
    enum { TodoId = 2, FieldTypeId, LastModDate, Value, DbId, ContactId };
    static constexpr const char* table = "FIELD";
    static constexpr const char* names[] = {"field_id", "is_deleted", "todo_id", "field_type_id", "last_mod_date",
                                            "value", "db_id", "contact_id"};

    template<typename R>
    static Field* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        return loaded(new Field(connector, row.integer(Id), row.integer(TodoId), row.integer(FieldTypeId),
                                row.date(LastModDate), row.text(Value), row.text(DbId), row.text(ContactId),
                                deleted));
    }
};

template<>
struct Rows<Binary>
{
    enum { TodoId = 2, LastModDate, Note, Type, Size };
    static constexpr const char* table = "BINARY";
    static constexpr const char* names[] = {"binary_id", "is_deleted", "todo_id", "last_mod_date", "note", "type",
                                            "size"};

    // The bytes are not selected: they are read on demand.
    template<typename R>
    static Binary* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        return loaded(new Binary(connector, row.integer(Id), row.integer(TodoId), row.date(LastModDate),
                                 row.text(Note), BinaryType(row.integer(Type)), row.integer(Size), nullptr,
                                 deleted));
    }
};

template<>
struct Rows<Alarm>
{
    enum { TodoId = 2, LastModDate, AlarmTime, IsActive, Snooze, SnoozeInterval };
    static constexpr const char* table = "ALARM";
    static constexpr const char* names[] = {"alarm_id", "is_deleted", "todo_id", "last_mod_date", "alarm_time",
                                            "is_active", "snooze", "snooze_interval"};

    template<typename R>
    static Alarm* build(const R& row, DatabaseConnector* connector, bool deleted)
    {
        return loaded(new Alarm(connector, row.integer(Id), row.integer(TodoId), row.date(LastModDate),
                                row.date(AlarmTime), row.flag(IsActive), row.integer(Snooze),
                                row.integer(SnoozeInterval), deleted));
    }
};

bool hasError(const QSqlQuery& query)
{
    return query.lastError().type() != QSqlError::NoError;
}

} // namespace

DatabaseQuery::DatabaseQuery(DatabaseConnector* connector)
    : connector(connector)
{
}

DatabaseQuery::~DatabaseQuery() = default;

QSqlQuery* DatabaseQuery::run(const QString& statement, Bindings bindings, const char* errorMessage)
{
    // Asked for at each call: a connector that remade its connection holds a new statement.
    QSqlQuery* query = connector ? connector->getQSqlQuery() : nullptr;
    if (!query) {
        tError() << "QSqlQuery not initialized!";
        return nullptr;
    }
    // Every read here passes once over its rows.
    query->setForwardOnly(true);
    // A statement that does not prepare (a missing table) is reported with the driver's
    // own reason, not with the binding error that executing it anyway would leave.
    if (!query->prepare(statement)) {
        reportError(*query, errorMessage);
        return nullptr;
    }
    for (const auto& binding : bindings)
        query->bindValue(QLatin1String(binding.first), binding.second);
    query->exec();
    if (hasError(*query)) {
        reportError(*query, errorMessage);
        return nullptr;
    }
    return query;
}

void DatabaseQuery::reportError(const QSqlQuery& query, const char* errorMessage)
{
    tError() << errorMessage;
    tError() << query.lastError().text();
    tError() << query.executedQuery();
}

template<typename Record, typename RowReader, typename Next>
QList<Record*> DatabaseQuery::buildRows(const RowReader& row, Next next, const bool* deletedFlag, bool skipZeroId)
{
    QList<Record*> rows;
    while (next()) {
        if (skipZeroId && row.integer(Id) == 0)
            continue;
        const bool deleted = deletedFlag ? *deletedFlag : row.flag(IsDeleted);
        Record* record = Rows<Record>::build(row, connector, deleted);
        // What the row holds: a later UPDATE writes only what changes from here.
        record->rememberStoredValues();
        rows.append(record);
    }
    return rows;
}

template<typename Record>
bool DatabaseQuery::readRows(QSqlQuery* query, QList<Record*>* out, const bool* deletedFlag, bool skipZeroId,
                             const char* errorMessage)
{
    SharedTexts texts;
    const LoadArena arena;
    const Row<Rows<Record>> row(*query, &texts);
    QList<Record*> rows = buildRows<Record>(row, [query] { return query->next(); }, deletedFlag, skipZeroId);
    // A step that fails part-way also ends the loop: a partial list must not pass for the
    // whole table, or the rows left out would count as gone.
    if (hasError(*query)) {
        reportError(*query, errorMessage);
        qDeleteAll(rows);
        return false;
    }
    appendRows(out, rows);
    return true;
}

template<typename Record>
void DatabaseQuery::appendRows(QList<Record*>* out, const QList<Record*>& rows)
{
    // The list grew by doubling; the records stay for the store's life, the list at its size.
    if (out->isEmpty()) {
        out->reserve(rows.size());
        for (Record* record : rows)
            out->append(record);
    } else {
        out->append(rows);
    }
}

template<typename Record>
bool DatabaseQuery::readDirect(QList<Record*>* out, const QString& statement, Bindings bindings,
                               const bool* deletedFlag, bool skipZeroId, int* result)
{
    QSqlQuery* query = connector ? connector->getQSqlQuery() : nullptr;
    sqlite3* database = query ? sqliteHandle(connector->getQSqlDatabase()) : nullptr;
    if (!database)
        return false;
    // The shared statement's last read ends here, as the next statement on it would end it.
    query->finish();
    DirectStatement direct;
    const QByteArray sql = statement.toUtf8();
    const char* tail = nullptr;
    *result = sqlite3_prepare_v2(database, sql.constData(), sql.size() + 1, direct.out(), &tail);
    if (*result != SQLITE_OK || !direct.get() || (tail && !QByteArray(tail).trimmed().isEmpty()))
        return false;
    for (const auto& binding : bindings) {
        const int index = sqlite3_bind_parameter_index(direct.get(), binding.first);
        const int type = binding.second.userType();
        if (index <= 0 || (type != QMetaType::Int && type != QMetaType::Bool)
            || sqlite3_bind_int(direct.get(), index, binding.second.toInt()) != SQLITE_OK)
            return false;
    }
    if (sqlite3_bind_parameter_count(direct.get()) != int(bindings.size()))
        return false;

    SharedTexts texts;
    const LoadArena arena;
    const DirectRow<Rows<Record>> row(direct.get(), *query, query->numericalPrecisionPolicy(), &texts);
    int step = SQLITE_ROW;
    QList<Record*> rows = buildRows<Record>(
        row, [&direct, &step] { return (step = sqlite3_step(direct.get())) == SQLITE_ROW; }, deletedFlag, skipZeroId);
    if (step != SQLITE_DONE) {
        *result = step;
        qDeleteAll(rows);
        return false;
    }
    appendRows(out, rows);
    return true;
}

template<typename Record>
bool DatabaseQuery::select(QList<Record*>* out, const QString& statement, Bindings bindings, const bool* deletedFlag,
                           bool skipZeroId, const char* errorMessage)
{
    // Straight from SQLite where the connection allows it; the driver's way otherwise, and
    // also after a failure, which it then reports as every failed statement is reported.
    int directResult = SQLITE_OK;
    if (readDirect(out, statement, bindings, deletedFlag, skipZeroId, &directResult))
        return true;
    // After another connection's lock the statement has waited its time already: the
    // driver's run reports the lock at once instead of waiting a second time.
    const int primary = directResult & 0xff;
    const bool waited = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    const SqliteConnector::BusyWait noSecondWait(waited ? qobject_cast<SqliteConnector*>(connector) : nullptr, 0);
    QSqlQuery* query = run(statement, bindings, errorMessage);
    return query && readRows(query, out, deletedFlag, skipZeroId, errorMessage);
}

template<typename Record>
bool DatabaseQuery::getById(Record** out, const QString& statement, Bindings bindings, bool skipZeroId,
                            const char* missingMessage, const char* errorMessage)
{
    QSqlQuery* query = run(statement, bindings, errorMessage);
    if (!query)
        return false;
    const Row<Rows<Record>> row(*query);
    const bool found = query->next();
    if (hasError(*query)) {
        reportError(*query, errorMessage);
        return false;
    }
    // A row whose id reads 0 is no record of its own, as in the table loads.
    const bool usable = found && !(skipZeroId && row.integer(Id) == 0);
    if (usable && out) {
        Record* record = Rows<Record>::build(row, connector, row.flag(IsDeleted));
        // The record stands for its stored row.
        record->rememberStoredValues();
        record->synchronized = true;
        record->is_new = false;
        *out = record;
    }
    // Further rows are not read: end the read, which would otherwise keep other
    // connections from writing until this connector runs its next statement.
    query->finish();
    if (!usable)
        tWarning() << missingMessage;
    return usable;
}

bool DatabaseQuery::loadTodos(QList<Todo*>* todos, Todo** /*unused*/, bool deleted)
{
    return select(todos, loadTodoStatement, {{":is_deleted", deleted}, {":is_sample", false}}, &deleted, true,
                  "Error occured while loading todos from the database:");
}

bool DatabaseQuery::loadSamples(QList<Todo*>* samples, bool deleted)
{
    return select(samples, loadTodoStatement, {{":is_deleted", deleted}, {":is_sample", true}}, &deleted, true,
                  "Error occured while loading samples from the database:");
}

bool DatabaseQuery::loadRecurrences(QList<Recurrence*>* recurrences, bool deleted)
{
    return select(recurrences, loadRecurrenceStatement, {{":is_deleted", deleted}}, &deleted, false,
                  "Error occured while loading recurrences from the database:");
}

bool DatabaseQuery::loadFieldTypes(QList<FieldType*>* fieldTypes, bool deleted)
{
    return select(fieldTypes, loadFieldTypeStatement, {{":is_deleted", deleted}}, &deleted, false,
                  "Error occured while loading field types from the database:");
}

bool DatabaseQuery::loadFields(QList<Field*>* fields, bool deleted)
{
    return select(fields, loadFieldStatement, {{":is_deleted", deleted}}, &deleted, false,
                  "Error occured while loading fields from the database:");
}

bool DatabaseQuery::loadBinaries(QList<Binary*>* binaries, bool deleted)
{
    return select(binaries, loadBinaryStatement, {{":is_deleted", deleted}}, &deleted, false,
                  "Error occured while loading binaries from the database:");
}

bool DatabaseQuery::loadAlarms(QList<Alarm*>* alarms, bool deleted)
{
    return select(alarms, loadAlarmStatement, {{":is_deleted", deleted}}, &deleted, false,
                  "Error occured while loading alarms from the database:");
}

bool DatabaseQuery::getTodoById(Todo** todo, int id)
{
    return getById(todo, todoByIdStatement, {{":todo_id", id}, {":is_sample", false}}, false,
                   "No such todo in the database.", "Error occured while loading todo by id from the database:");
}

bool DatabaseQuery::getSampleById(Todo** sample, int id)
{
    return getById(sample, sampleByIdStatement, {{":sample_id", id}, {":is_sample", true}}, true,
                   "No such sample in the database.", "Error occured while loading sample by id from the database:");
}

bool DatabaseQuery::getRecurrenceById(Recurrence** recurrence, int id)
{
    return getById(recurrence, recurrenceColumns + QStringLiteral("WHERE recurrence_id=:recurrence_id;"),
                   {{":recurrence_id", id}}, false, "No such recurrence in the database.",
                   "Error occured while loading recurrence by id from the database:");
}

bool DatabaseQuery::getFieldTypeById(FieldType** fieldType, int id)
{
    return getById(fieldType, fieldTypeColumns + QStringLiteral("WHERE field_type_id=:field_type_id;"),
                   {{":field_type_id", id}}, false, "No such fieldType in the database.",
                   "Error occured while loading field type by id from the database:");
}

bool DatabaseQuery::getFieldById(Field** field, int id)
{
    return getById(field, fieldColumns + QStringLiteral("WHERE field_id=:field_id;"), {{":field_id", id}}, false,
                   "No such field in the database.", "Error occured while loading field by id from the database:");
}

bool DatabaseQuery::getBinaryById(Binary** binary, int id)
{
    return getById(binary, binaryColumns + QStringLiteral("WHERE binary_id=:binary_id;"), {{":binary_id", id}},
                   false, "No such binary in the database.",
                   "Error occured while loading binary by id from the database:");
}

bool DatabaseQuery::getAlarmById(Alarm** alarm, int id)
{
    return getById(alarm, alarmColumns + QStringLiteral("WHERE alarm_id=:alarm_id;"), {{":alarm_id", id}}, false,
                   "No such alarm in the database.", "Error occured while loading alarm by id from the database:");
}

bool DatabaseQuery::selectRecurrenceBySampleId(QList<Recurrence*>* recurrences, int sampleId)
{
    return select(recurrences, recurrenceColumns + QStringLiteral("WHERE sample_id=:sample_id;"),
                  {{":sample_id", sampleId}}, nullptr, false,
                  "Error occured while loading recurrences by todo id from the database:");
}

bool DatabaseQuery::selectFieldByTodoId(QList<Field*>* fields, int todoId)
{
    return select(fields, fieldColumns + QStringLiteral("WHERE todo_id=:todo_id;"), {{":todo_id", todoId}}, nullptr,
                  false, "Error occured while loading fields by todo id from the database:");
}

bool DatabaseQuery::selectBinaryByTodoId(QList<Binary*>* binaries, int todoId)
{
    return select(binaries, binaryColumns + QStringLiteral("WHERE todo_id=:todo_id;"), {{":todo_id", todoId}},
                  nullptr, false, "Error occured while loading binaries by todo id from the database:");
}

bool DatabaseQuery::selectAlarmByTodoId(QList<Alarm*>* alarms, int todoId)
{
    return select(alarms, alarmColumns + QStringLiteral("WHERE todo_id=:todo_id;"), {{":todo_id", todoId}}, nullptr,
                  false, "Error occured while loading alarms by todo id from the database:");
}

QList<int> DatabaseQuery::selectSimilarTodoIds(Todo* todo)
{
    const char* const errorMessage = "Error occured while loading todos from the database:";
    QSqlQuery* query = run(similarTodoStatement,
                           {{":start_date", DateText::format(todo->startDate(Utc))},
                            {":time_zone", todo->time_zone},
                            {":end_date", DateText::format(todo->endDate(Utc))},
                            {":creation_date", DateText::format(todo->creationDate(Utc))},
                            {":status", todo->status},
                            {":is_done", todo->is_done},
                            {":note", todo->note},
                            {":format_string", todo->format_string},
                            {":is_deleted", todo->is_deleted},
                            {":recurrence_id", todo->recurrence_id},
                            {":is_sample", todo->is_sample}},
                           errorMessage);
    QList<int> ids;
    if (!query)
        return ids;
    while (query->next())
        ids.append(query->value(0).toInt());
    if (hasError(*query)) {
        reportError(*query, errorMessage);
        return QList<int>();
    }
    return ids;
}

} // namespace Tavix
