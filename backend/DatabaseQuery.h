#ifndef TAVIX_DATABASEQUERY_H
#define TAVIX_DATABASEQUERY_H

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class QSqlQuery;

namespace Tavix {

class Alarm;
class Binary;
class DatabaseConnector;
class Field;
class FieldType;
class Recurrence;
class Todo;

// The read side of the task store: runs the SELECT statements that turn rows back into
// records, on the shared statement of one connector. Every record it builds is new to the
// caller, unlinked (parent ids are plain numbers) and owned by the caller.
//
// The table loads append the rows whose is_deleted equals the flag, in ascending id order,
// and leave the records new and unsynchronized; the lookups by id hand back a record that
// stands for its stored row (not new, synchronized). A statement that fails, also part-way
// through its rows, logs three ERROR lines and leaves the caller's list or out-parameter as
// it was.
//
// One connector serves one call at a time, on one thread; the loader must not outlive its
// connector.
class DatabaseQuery : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseQuery(DatabaseConnector* connector);
    ~DatabaseQuery() override;

    // The second argument is neither read nor written; callers pass null.
    bool loadTodos(QList<Todo*>* todos, Todo** unused, bool deleted);
    bool loadSamples(QList<Todo*>* samples, bool deleted);
    bool loadRecurrences(QList<Recurrence*>* recurrences, bool deleted);
    bool loadFieldTypes(QList<FieldType*>* fieldTypes, bool deleted);
    bool loadFields(QList<Field*>* fields, bool deleted);
    bool loadBinaries(QList<Binary*>* binaries, bool deleted);
    bool loadAlarms(QList<Alarm*>* alarms, bool deleted);

    // One record by its id, soft-deleted rows included. The out-parameter is written only
    // when a record is built; a missing row gives a WARNING line and false.
    bool getTodoById(Todo** todo, int id);
    bool getSampleById(Todo** sample, int id);
    bool getRecurrenceById(Recurrence** recurrence, int id);
    bool getFieldTypeById(FieldType** fieldType, int id);
    bool getFieldById(Field** field, int id);
    bool getBinaryById(Binary** binary, int id);
    bool getAlarmById(Alarm** alarm, int id);

    // Every row that names the parent, appended as new records; false only on an error.
    bool selectRecurrenceBySampleId(QList<Recurrence*>* recurrences, int sampleId);
    bool selectFieldByTodoId(QList<Field*>* fields, int todoId);
    bool selectBinaryByTodoId(QList<Binary*>* binaries, int todoId);
    bool selectAlarmByTodoId(QList<Alarm*>* alarms, int todoId);

    // The ids of the stored tasks equal to the given one in every column but the id and
    // the modification date (dates to the millisecond); empty on an error.
    QList<int> selectSimilarTodoIds(Todo* todo);

private:
    using Bindings = std::initializer_list<std::pair<const char*, QVariant>>;

    // Prepares (forward-only), binds and runs a statement; null after logging the error.
    QSqlQuery* run(const QString& statement, Bindings bindings, const char* errorMessage);
    // The three ERROR lines of a failed statement.
    static void reportError(const QSqlQuery& query, const char* errorMessage);

    // Reads every row of the statement that run() left; appends only when all rows were read.
    // The records of the rows that next() steps to, read through row (one of the driver's
    // values or of SQLite's own statement).
    template<typename Record, typename RowReader, typename Next>
    QList<Record*> buildRows(const RowReader& row, Next next, const bool* deletedFlag, bool skipZeroId);
    template<typename Record>
    bool readRows(QSqlQuery* query, QList<Record*>* out, const bool* deletedFlag, bool skipZeroId,
                  const char* errorMessage);
    // Reads the rows as readRows() does, but stepping the statement through SQLite's own
    // interface on the connector's connection, without the driver's value for every column.
    // False, with the list as it was, when the connection is not SQLite's or the statement
    // fails (result: SQLite's code of the failure): the caller then reads through the driver.
    template<typename Record>
    bool readDirect(QList<Record*>* out, const QString& statement, Bindings bindings, const bool* deletedFlag,
                    bool skipZeroId, int* result);
    template<typename Record>
    static void appendRows(QList<Record*>* out, const QList<Record*>& rows);
    template<typename Record>
    bool select(QList<Record*>* out, const QString& statement, Bindings bindings, const bool* deletedFlag,
                bool skipZeroId, const char* errorMessage);
    template<typename Record>
    bool getById(Record** out, const QString& statement, Bindings bindings, bool skipZeroId,
                 const char* missingMessage, const char* errorMessage);

    DatabaseConnector* connector;
};

} // namespace Tavix

#endif
