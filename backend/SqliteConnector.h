#ifndef TAVIX_SQLITECONNECTOR_H
#define TAVIX_SQLITECONNECTOR_H

#include "DatabaseConnector.h"

namespace Tavix {

// The connector on Qt's SQLite driver.
class SqliteConnector : public DatabaseConnector
{
    Q_OBJECT

public:
    // The default connection "tavix_db" on the user's database; stops the process on failure.
    SqliteConnector();
    // A connection of the given name on the given file; failures leave it closed.
    SqliteConnector(const QString& databasePath, const QString& connectionName);
    ~SqliteConnector() override;

    bool createConnection() override;
    bool closeConnection() override;
    bool initializeDatabase() override;
    bool deleteDatabase() override;

    QString queryErrorText() const;

private:
    bool runSetupScript(const QString& script);
};

} // namespace Tavix

#endif
