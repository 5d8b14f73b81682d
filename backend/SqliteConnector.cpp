#include "SqliteConnector.h"

#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace Tavix {

// How long a statement waits for another connection's write lock before it fails.
static const char* const BusyTimeoutOption = "QSQLITE_BUSY_TIMEOUT=2000";

SqliteConnector::SqliteConnector()
{
    connection_name = QStringLiteral("tavix_db");
    QDir home(Paths::homeDir());
    if (!home.exists(QStringLiteral(".tavix")))
        home.mkdir(QStringLiteral(".tavix"));
    database_path = Paths::databaseFile();
    if (!createConnection())
        qFatal("Database connection can't be established!");
    if (!initializeDatabase())
        qFatal("Database can't be initialized!");
}

SqliteConnector::SqliteConnector(const QString& databasePath, const QString& connectionName)
{
    database_path = databasePath;
    connection_name = connectionName;
    createConnection();
    initializeDatabase();
}

SqliteConnector::~SqliteConnector()
{
    closeConnection();
}

bool SqliteConnector::createConnection()
{
    if (database && database->isOpen()) {
        tWarning() << "Database connection already opened";
        return true;
    }
    if (QSqlDatabase::contains(connection_name)) {
        // A connection left registered by an earlier failed open of this name.
        delete sql_query;
        sql_query = nullptr;
        delete database;
        database = nullptr;
        QSqlDatabase::removeDatabase(connection_name);
    }
    if (!database)
        database = new QSqlDatabase();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        tError() << "QSQLITE driver does not exists!";
        return false;
    }
    *database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
    database->setDatabaseName(database_path);
    database->setConnectOptions(QString::fromLatin1(BusyTimeoutOption));
    if (!database->open()) {
        tError() << "Cannot open database, unable to establish a database connection.\n";
        delete database;
        database = nullptr;
        sql_query = nullptr;
        return false;
    }
    sql_query = new QSqlQuery(*database);
    return true;
}

bool SqliteConnector::closeConnection()
{
    if (!database) {
        tWarning() << "Database connection already closed";
        return false;
    }
    if (!database->isOpen())
        return false;
    sql_query->exec(QStringLiteral("VACUUM"));
    delete sql_query;
    sql_query = nullptr;
    database->close();
    delete database;
    database = nullptr;
    QSqlDatabase::removeDatabase(connection_name);
    return true;
}

bool SqliteConnector::initializeDatabase()
{
    if (!database || !sql_query)
        return false;
    if (database->tables(QSql::Tables).size() == 7)
        return true;

    QFile file(Paths::databaseSetupScript());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tError() << "Database initialization file cannot be opened!";
        return false;
    }
    const QByteArray bytes = file.readAll();
    return runSetupScript(QString::fromLatin1(bytes.constData()));
}

bool SqliteConnector::runSetupScript(const QString& script)
{
    const QStringList pieces = script.split(QStringLiteral("##"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    startTransaction();
    for (const QString& piece : pieces) {
        // Qt 5's driver fails on an empty statement without an error text: skip blank pieces.
        if (piece.trimmed().isEmpty())
            continue;
        if (!sql_query->exec(piece)) {
            tError() << "Query execution failed:" << sql_query->lastQuery() << "\n" << queryErrorText();
            tError() << "Initialization failed!";
            rollbackTransaction();
            return false;
        }
    }
    sql_query->finish();
    if (!endTransaction()) {
        tError() << "Initialization failed!" << database->lastError().text();
        rollbackTransaction();
        return false;
    }
    return true;
}

bool SqliteConnector::deleteDatabase()
{
    closeConnection();
    if (!QFile::exists(database_path))
        return false;
    if (QFile::remove(database_path)) {
        tInfo() << "Database file deleted.";
        return true;
    }
    tError() << "Database file cannot be deleted.";
    return false;
}

QString SqliteConnector::queryErrorText() const
{
    return sql_query ? sql_query->lastError().text() : QString();
}

} // namespace Tavix
