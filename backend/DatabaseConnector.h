#ifndef TAVIX_DATABASECONNECTOR_H
#define TAVIX_DATABASECONNECTOR_H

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
    // Prepares a record's statement on the shared query, unless it is the one the query
    // holds prepared already (records of a kind write one after another with the same
    // statement). False with the driver's error on the query when it does not prepare.
    // Forgets the statement prepared last, so that the next use prepares it afresh: a
    // statement that failed may have been finalized by the driver (a value that could not
    // be bound leaves it unusable for every later record).
    void forgetRecordStatement() { prepared_query = nullptr; }
    bool prepareRecordStatement(const QString& statement);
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
    QSqlQuery* prepared_query = nullptr;
    QSqlError write_transaction_error;
    QString prepared_statement;
};

} // namespace Tavix

#endif
