#include "DatabaseQuery.h"

#include "Alarm.h"
#include "Binary.h"
#include "DatabaseConnector.h"
#include "DateText.h"
#include "Field.h"
#include "FieldType.h"
#include "Recurrence.h"
#include "SharedTexts.h"
#include "LoadArena.h"
#include "StoredText.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iterator>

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

    static Todo* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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

    static Recurrence* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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

    static FieldType* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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

    static Field* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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
    static Binary* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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

    static Alarm* build(const Row<Rows>& row, DatabaseConnector* connector, bool deleted)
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

template<typename Record>
bool DatabaseQuery::readRows(QSqlQuery* query, QList<Record*>* out, const bool* deletedFlag, bool skipZeroId,
                             const char* errorMessage)
{
    SharedTexts texts;
    const LoadArena arena;
    const Row<Rows<Record>> row(*query, &texts);
    QList<Record*> rows;
    while (query->next()) {
        if (skipZeroId && row.integer(Id) == 0)
            continue;
        const bool deleted = deletedFlag ? *deletedFlag : row.flag(IsDeleted);
        Record* record = Rows<Record>::build(row, connector, deleted);
        // What the row holds: a later UPDATE writes only what changes from here.
        record->rememberStoredValues();
        rows.append(record);
    }
    // A step that fails part-way also ends the loop: a partial list must not pass for the
    // whole table, or the rows left out would count as gone.
    if (hasError(*query)) {
        reportError(*query, errorMessage);
        qDeleteAll(rows);
        return false;
    }
    // The list grew by doubling; the records stay for the store's life, the list at its size.
    if (out->isEmpty()) {
        out->reserve(rows.size());
        for (Record* record : qAsConst(rows))
            out->append(record);
    } else {
        out->append(rows);
    }
    return true;
}

template<typename Record>
bool DatabaseQuery::select(QList<Record*>* out, const QString& statement, Bindings bindings, const bool* deletedFlag,
                           bool skipZeroId, const char* errorMessage)
{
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
