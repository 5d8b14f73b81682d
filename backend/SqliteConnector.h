#ifndef TAVIX_SQLITECONNECTOR_H
#define TAVIX_SQLITECONNECTOR_H

#include "DatabaseConnector.h"
#include "FileNode.h"

#include <functional>

struct sqlite3;

namespace Tavix {

// The connector on Qt's SQLite driver.
//
// Before it sets a file up the connector tells apart a file it may use (the schema in
// place, or an empty file that gets the schema), a file that another program holds
// locked (tried again until the lock wait limit) and a file that is damaged or is no
// database (reported and left exactly as it is). Nothing here stops the process: a
// connector that cannot use its file stays not ready (isReady()) and says why
// (failureText()).
class SqliteConnector : public DatabaseConnector
{
    Q_OBJECT

public:
    // The default connection "tavix_db" on the user's database.
    SqliteConnector();
    // A connection of the given name on the given file; failures leave it not ready.
    SqliteConnector(const QString& databasePath, const QString& connectionName);
    ~SqliteConnector() override;

    bool createConnection() override;
    bool closeConnection() override;
    bool initializeDatabase() override;
    bool deleteDatabase() override;

    QString queryErrorText() const;

    // Whether the connection is open on a file whose schema is in place.
    bool isReady() const;
    // Why the file cannot be used, naming it; empty while nothing failed.
    const QString& failureText() const { return failure_text; }
    // Whether the file was refused for holding tables of another program.
    bool isForeign() const { return foreign; }
    // Whether the last open was refused for what stands at a side file's path (the journal,
    // the write-ahead log or its index; see StoreSideFiles).
    bool sideFileRefused() const { return side_file_refused; }

    // Whether another file stands at the connection's path than the one it opened (a store
    // put in its place by rename): the connection still reads and writes the former one.
    // For a connection that is closed (a file it refused, or one it let go of), whether
    // another file stands there than the one it last looked at. False while nothing is there.
    bool isFileReplaced() const;

    // The steps of going over to the file that stands at the path now.
    enum class Follow {
        // The new file is open and ready.
        Followed,
        // Something of the former file could still be read into the new one: another
        // program (or a transaction of this one) writes the former file, or its journal or
        // log stands at the path. Nothing is opened; failureText() says what is waited for.
        Waiting,
        // The new file cannot be used (not a Tavix store, damaged, no database, a pipe):
        // it is left as it is and the connection stays closed; failureText() says why.
        Refused
    };
    // Lets go of the former file once nothing of it can be read into the new one, then
    // opens the new one. The former file is not compacted.
    Follow followReplacedFile();
    // The file the connection opened; invalid while none is open.
    const FileNode& openedNode() const { return opened_node; }

    // What stands at the paths of the open store's journal, log and index (looked at, never
    // opened).
    enum class SideFiles {
        // Nothing, or the files the connection works with: statements may run.
        Sound,
        // Something that is no file of the user's (see StoreSideFiles): no statement may run
        // while it stands, or SQLite would meet it; failureText() names it (logged once).
        Refused,
        // The log or index that the connection had open was taken from its path (a pipe or
        // another file put there), and nothing odd stands there now. The connection kept
        // working on the one it had, which no other connection finds, while every new one
        // met the shared index's frames in a log that lacks them ("disk I/O error"). So it
        // was made anew, after putting what only its own log held into the store file.
        Renewed,
        // Making it anew failed; the connection is closed, failureText() says why, and the
        // next check tries again.
        Failed,
        // It must be made anew, which only the thread that made it may do (mayRenew false).
        Taken
    };
    SideFiles checkSideFiles(bool mayRenew = true);

    // Whether closing an open, ready connection compacts the file (VACUUM). On by default;
    // a store that must leave its file as it found it turns it off.
    void setVacuumOnClose(bool vacuum) { vacuum_on_close = vacuum; }

    // Runs attempt again while it fails because another program holds the file locked
    // (attempt sets its argument then), until the lock wait limit has passed. Logs one
    // WARNING when it first has to wait and an ERROR naming the file when it gives up.
    // Returns the last attempt's result.
    bool retryWhileLocked(const std::function<bool(bool& locked)>& attempt);

    // Whether a driver error means that another connection holds the file locked.
    static bool isLockedError(const QSqlError& error);
    // Whether it means that the file is no database or its pages are damaged.
    static bool isDamagedError(const QSqlError& error);

    // How long a statement waits for another connection's write lock, unless a BusyWait
    // says otherwise.
    static constexpr int BusyTimeoutMs = 2000;
    // Sets how long statements wait for another connection's write lock (open connection only).
    void setBusyTimeout(int milliseconds);
    // Whether the last write attempt of the pool ended on another connection's lock.
    bool lastWriteWasBusy() const { return last_write_busy; }
    void setLastWriteBusy(bool busy) { last_write_busy = busy; }

    // Another busy time-out for the life of the object, then the one before again (so that
    // waits nest).
    class BusyWait
    {
    public:
        BusyWait(SqliteConnector* connector, int milliseconds);
        ~BusyWait();
        BusyWait(const BusyWait&) = delete;
        BusyWait& operator=(const BusyWait&) = delete;

    private:
        SqliteConnector* connector;
        int previous = BusyTimeoutMs;
        bool changed = false;
    };

    // A count that moves whenever another connection commits to the file (this process's
    // others included): the same value twice means nobody else wrote in between. -1 when
    // the connection cannot say.
    qint64 changesByOthers() const;

    // How long in all retryWhileLocked() keeps trying a locked file, in milliseconds.
    static int lockWaitLimit();
    static void setLockWaitLimit(int milliseconds);

private:
    enum class SetUp { Ready, Locked, Failed };

    SetUp setUpOnce();
    // Whether no other connection (nor a transaction of this one) writes the open file.
    bool openFileIsQuiet();
    // The tables and views of the file, read so that a lock or a damaged file is told
    // apart from a file without tables.
    SetUp readTableNames(QStringList* names);
    // Whether the file holds a table or view that is neither the store's nor the set-up
    // script's (scriptNames, read from it by scriptTables()).
    static bool isForeignSchema(const QStringList& names, const QStringList& scriptNames);
    static QStringList scriptTables(const QString& script);
    static bool isComplete(const QStringList& names);
    SetUp refuseForeign(const QStringList& names);
    SetUp runSetupScript(const QString& script);
    SetUp failedStatement(const QSqlError& error, const char* what);
    QString quotedPath() const;
    bool isFilePath() const;
    // The driver's SQLite connection; null while none is open.
    sqlite3* nativeHandle() const;
    // Closes the connection on a log or index no longer at their paths, without the
    // checkpoint of a close, and opens the store again.
    SideFiles renewConnection(const FileNode& log);

    QString failure_text;
    bool schema_ready = false;
    bool vacuum_on_close = true;
    bool last_write_busy = false;
    bool side_file_refused = false;
    bool foreign = false;
    FileNode opened_node;
    // What stood at the path when the connector last opened it or tried to.
    FileNode looked_node;
    // The write-ahead log of a file let go of by a follow, while it may still be at the path.
    FileNode former_log;
    // The log and index beside the open file that the connection works with, once seen.
    FileNode held_log;
    FileNode held_index;
    bool renew_pending = false;
    int busy_timeout = BusyTimeoutMs;
};

} // namespace Tavix

#endif
