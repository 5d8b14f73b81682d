#ifndef TAVIX_DATABASECONNECTOR_H
#define TAVIX_DATABASECONNECTOR_H

#include <QHash>
#include <QObject>
#include <QSqlError>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace Tavix {

class Entity;

// One named connection to the database file, its shared statement, and the
// transactions around the pool's bulk reads and writes.
class DatabaseConnector : public QObject
{
    Q_OBJECT

public:
    DatabaseConnector();
    ~DatabaseConnector() override;

    QSqlQuery* getQSqlQuery() const { return sql_query; }
    // Makes a record's statement the current one, on a query of its own that stays
    // prepared: a write of many records of several kinds in turn (a task, its fields, its
    // alarms) prepares each statement once. False with the driver's error on
    // recordQuery() when it does not prepare.
    bool prepareRecordStatement(const QString& statement);
    // The query of the current record statement; the shared query when there is none.
    QSqlQuery* recordQuery() const { return record_query ? record_query : sql_query; }
    // Forgets the current record statement, so that its next use prepares it afresh: a
    // statement that failed may have been finalized by the driver (a value that could not
    // be bound leaves it unusable for every later record).
    void forgetRecordStatement();
    // Forgets every record statement; before the connection closes.
    void forgetRecordStatements();
    QSqlDatabase* getQSqlDatabase() const { return database; }

    bool startTransaction();
    // Starts a transaction that holds the file's write lock from its first statement on, so
    // that a busy file is waited for once, here, within the busy time-out, and two writers
    // never meet half-way (where SQLite answers "busy" at once without waiting). False
    // with writeTransactionError() when the lock could not be had.
    bool startWriteTransaction();
    QSqlError writeTransactionError() const { return write_transaction_error; }
    bool endTransaction();
    bool rollbackTransaction();
    QSqlError queryError() const;
    QSqlError databaseError() const;

    const QString& connectionName() const { return connection_name; }
    const QString& databasePath() const { return database_path; }

public slots:
    virtual bool createConnection() = 0;
    virtual bool closeConnection() = 0;
    virtual bool initializeDatabase() = 0;
    virtual bool deleteDatabase() = 0;

    bool persist(Tavix::Entity& entity);

protected:
    QString connection_name;
    QString database_path;
    QSqlDatabase* database = nullptr;
    QSqlQuery* sql_query = nullptr;

private:
    // More statements than records have kinds and changes have shapes: kept ones are
    // dropped all at once beyond this.
    static constexpr int MostRecordStatements = 64;

    QHash<QString, QSqlQuery*> record_statements;
    QSqlQuery* record_query = nullptr;
    QSqlError write_transaction_error;
};

} // namespace Tavix

#endif
