#include "SqliteConnector.h"

#include "PathLog.h"
#include "Paths.h"
#include "StoreFileLayer.h"
#include "StoreSideFiles.h"
#include "TavixLog.h"
#include "UserFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

namespace Tavix {

namespace {

// How long a statement waits for another connection's write lock before it fails.
const char* const BusyTimeoutOption = "QSQLITE_BUSY_TIMEOUT=2000";
// The six tables of the set-up script and the sequence table that SQLite adds.
const char* const SchemaTables[] = {"TODO_PROJECT", "ALARM", "BINARY", "FIELD", "FIELD_TYPE", "RECURRENCE",
                                    "sqlite_sequence"};
const int SchemaTableCount = int(std::size(SchemaTables));
// The pause between two tries of a locked file, beyond the driver's own busy wait (which
// some lock answers skip).
const unsigned long LockRetryPauseMs = 50;

// SQLite's primary result codes, as the driver reports them in nativeErrorCode().
enum SqliteCode { Busy = 5, Locked = 6, Corrupt = 11, NotADatabase = 26 };

std::atomic<int> s_lockWaitLimit{10000};

bool isSchemaTable(const QString& name)
{
    return std::any_of(std::begin(SchemaTables), std::end(SchemaTables), [&name](const char* ours) {
        return name.compare(QLatin1String(ours), Qt::CaseInsensitive) == 0;
    });
}

int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary one in their low byte.
    return ok ? code & 0xff : -1;
}

QString seconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 1);
}

} // namespace

SqliteConnector::SqliteConnector()
{
    connection_name = QStringLiteral("tavix_db");
    QDir home(Paths::homeDir());
    if (!home.exists(QStringLiteral(".tavix")))
        home.mkdir(QStringLiteral(".tavix"));
    database_path = Paths::databaseFile();
    // A file that cannot be used is logged by these steps and leaves the connector not
    // ready; the pool that owns it then refuses to start.
    if (createConnection())
        initializeDatabase();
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
    // One that a follow or a refused file left closed has nothing to close.
    if (database)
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
        forgetRecordStatements();
        delete sql_query;
        sql_query = nullptr;
        delete database;
        database = nullptr;
        QSqlDatabase::removeDatabase(connection_name);
    }
    if (!database)
        database = new QSqlDatabase();
    foreign = false;
    looked_node = FileNode::at(database_path);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        tError() << "QSQLITE driver does not exists!";
        failure_text = QStringLiteral("The SQLite driver is missing");
        return false;
    }
    // SQLite would read a pipe at the path until a writer comes, or write another user's file.
    QString problem;
    if (isFilePath() && !UserFile::isUsable(database_path, &problem, std::numeric_limits<qint64>::max())) {
        tError().noquote() << QStringLiteral("The database file %1 is not opened: %2.").arg(database_path, problem);
        failure_text = QStringLiteral("The database file %1 cannot be opened: %2").arg(quotedPath(), problem);
        return false;
    }
    // Nor may SQLite meet such a thing at its journal's or log's path (logged once).
    side_file_refused = false;
    if (isFilePath() && !StoreSideFiles::vet(database_path, &problem)) {
        side_file_refused = true;
        failure_text = QStringLiteral("The database file %1 cannot be opened: %2").arg(quotedPath(), problem);
        return false;
    }
    // And whatever takes such a place while the store is open fails its statement at once.
    StoreFileLayer::install();
    *database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
    database->setDatabaseName(database_path);
    database->setConnectOptions(QString::fromLatin1(BusyTimeoutOption));
    busy_timeout = BusyTimeoutMs;
    if (!database->open()) {
        tError() << "Cannot open database, unable to establish a database connection.\n";
        failure_text = QStringLiteral("The database file %1 cannot be opened: %2")
                           .arg(quotedPath(), database->lastError().text());
        delete database;
        database = nullptr;
        sql_query = nullptr;
        return false;
    }
    sql_query = new QSqlQuery(*database);
    opened_node = FileNode::at(database_path);
    return true;
}

qint64 SqliteConnector::changesByOthers() const
{
    if (!database || !database->isOpen())
        return -1;
    QSqlQuery pragma(*database);
    if (!pragma.exec(QStringLiteral("PRAGMA data_version")) || !pragma.next())
        return -1;
    return pragma.value(0).toLongLong();
}

bool SqliteConnector::isFileReplaced() const
{
    const FileNode now = FileNode::at(database_path);
    if (!now.isValid())
        return false;
    if (database && database->isOpen())
        return opened_node.isValid() && now != opened_node;
    return looked_node.isValid() ? now != looked_node : true;
}

bool SqliteConnector::openFileIsQuiet()
{
    // A transaction of this connection still open on it is not over.
    sqlite3* connection = nativeHandle();
    if (connection && !sqlite3_get_autocommit(connection))
        return false;
    // The write lock, asked for without waiting and given back at once: a writer of the
    // file holds it for as long as its journal or log may be played back. A file that
    // cannot be read any more has nothing to play into another.
    const BusyWait noWait(this, 0);
    QSqlQuery probe(*database);
    if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return !isLockedError(probe.lastError());
    probe.exec(QStringLiteral("ROLLBACK"));
    return true;
}

SqliteConnector::Follow SqliteConnector::followReplacedFile()
{
    if (database && database->isOpen()) {
        if (!openFileIsQuiet()) {
            failure_text = QStringLiteral("another program is still writing the former task store");
            return Follow::Waiting;
        }
        // Closed first, so that the former file's log goes into the former file and is
        // removed with its last connection, as far as SQLite does that for a file renamed
        // over (it leaves the log where it is).
        const FileNode log = FileNode::at(database_path + QStringLiteral("-wal"));
        if (log.isValid())
            former_log = log;
        const bool vacuum = vacuum_on_close;
        vacuum_on_close = false;
        closeConnection();
        vacuum_on_close = vacuum;
    }
    // The former file's log, once no program keeps it: nobody will ever write it back.
    if (former_log.isValid() && FileNode::at(database_path + QStringLiteral("-wal")) == former_log) {
        if (StoreSideFiles::logInUse(database_path)) {
            failure_text = QStringLiteral("another program still has the former task store open");
            looked_node = FileNode::at(database_path);
            return Follow::Waiting;
        }
        const QString aside = StoreSideFiles::setAsideLog(database_path);
        if (!aside.isEmpty())
            tWarning().noquote() << QStringLiteral("The write-ahead log of the replaced task store was moved to %1.").arg(aside);
    }
    former_log = FileNode();
    // SQLite would take these for the new file's own and read or play them into it.
    const QString left = StoreSideFiles::leftover(database_path);
    if (!left.isEmpty()) {
        failure_text = left;
        looked_node = FileNode::at(database_path);
        return Follow::Waiting;
    }
    if (createConnection() && initializeDatabase())
        return Follow::Followed;
    // Nothing holds a file it cannot use.
    const QString why = failure_text;
    if (database && database->isOpen())
        closeConnection();
    failure_text = why;
    return Follow::Refused;
}

SqliteConnector::SideFiles SqliteConnector::checkSideFiles(bool mayRenew)
{
    if (renew_pending && !(database && database->isOpen()))
        return mayRenew ? renewConnection(FileNode()) : SideFiles::Taken;
    // Another file in the store's place is the follow's to open, with its own checks.
    if (!database || !database->isOpen() || !isFilePath() || isFileReplaced())
        return SideFiles::Sound;
    // Logged once while it stands there, in the line of a statement that met it.
    bool refused = false;
    for (const QString& path : StoreSideFiles::paths(database_path)) {
        const QString kind = refused ? QString() : StoreSideFiles::nodeAt(path);
        StoreFileLayer::tell(path, kind);
        if (!kind.isEmpty()) {
            refused = side_file_refused = true;
            failure_text = QStringLiteral("The database file %1 is not used while %2 is at %3").arg(quotedPath(), kind, path);
        }
    }
    if (refused)
        return SideFiles::Refused;
    if (side_file_refused) {
        side_file_refused = false;
        failure_text.clear();
    }
    const FileNode log = FileNode::at(database_path + QStringLiteral("-wal"));
    const FileNode index = FileNode::at(database_path + QStringLiteral("-shm"));
    if ((held_log.isValid() && log != held_log) || (held_index.isValid() && index != held_index))
        return mayRenew ? renewConnection(log) : SideFiles::Taken;
    // A store another program has put in WAL mode since the connection opened it.
    held_log = log;
    held_index = index;
    return SideFiles::Sound;
}

SqliteConnector::SideFiles SqliteConnector::renewConnection(const FileNode& log)
{
    if (database && database->isOpen()) {
        tWarning().noquote() << QStringLiteral("The write-ahead log or its index beside the task store %1 is not the "
                                               "one the store was opened with; the store is opened again.")
                                    .arg(quotedPath());
        if (sqlite3* connection = nativeHandle()) {
            // Frames that only the log it had open holds go into the store file, as long as
            // no other program began a log of its own at the path: the shared index then
            // still describes this one. A log that stayed at its path keeps its own frames.
            const QString logPath = database_path + QStringLiteral("-wal");
            if (log != held_log && (!log.isValid() || QFileInfo(logPath).size() == 0))
                sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            // Nor does the close checkpoint or remove what stands at the paths now.
            sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        }
        const bool vacuum = vacuum_on_close;
        vacuum_on_close = false;
        closeConnection();
        vacuum_on_close = vacuum;
    }
    renew_pending = true;
    if (!createConnection() || !initializeDatabase()) {
        const QString why = failure_text;
        if (database && database->isOpen())
            closeConnection();
        failure_text = why;
        return SideFiles::Failed;
    }
    renew_pending = false;
    return SideFiles::Renewed;
}

void SqliteConnector::setBusyTimeout(int milliseconds)
{
    if (milliseconds == busy_timeout || !database || !database->isOpen())
        return;
    QSqlQuery pragma(*database);
    if (pragma.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds)))
        busy_timeout = milliseconds;
}

SqliteConnector::BusyWait::BusyWait(SqliteConnector* connector, int milliseconds)
    : connector(connector)
{
    if (connector && milliseconds != connector->busy_timeout) {
        previous = connector->busy_timeout;
        connector->setBusyTimeout(milliseconds);
        changed = true;
    }
}

SqliteConnector::BusyWait::~BusyWait()
{
    if (changed)
        connector->setBusyTimeout(previous);
}

bool SqliteConnector::closeConnection()
{
    forgetRecordStatements();
    if (!database) {
        tWarning() << "Database connection already closed";
        return false;
    }
    if (!database->isOpen())
        return false;
    // Only a file that was found sound is compacted: a damaged, locked or foreign file is
    // left byte for byte as it was.
    if (schema_ready && vacuum_on_close)
        sql_query->exec(QStringLiteral("VACUUM"));
    schema_ready = false;
    opened_node = FileNode();
    held_log = held_index = FileNode();
    delete sql_query;
    sql_query = nullptr;
    database->close();
    delete database;
    database = nullptr;
    QSqlDatabase::removeDatabase(connection_name);
    return true;
}

bool SqliteConnector::isReady() const
{
    return schema_ready && database && database->isOpen() && sql_query;
}

bool SqliteConnector::initializeDatabase()
{
    schema_ready = false;
    if (!database || !sql_query) {
        if (failure_text.isEmpty())
            failure_text = QStringLiteral("The database file %1 is not open").arg(quotedPath());
        return false;
    }
    schema_ready = retryWhileLocked([this](bool& locked) {
        const SetUp state = setUpOnce();
        locked = state == SetUp::Locked;
        return state == SetUp::Ready;
    });
    // The log and index SQLite opened with the file's first read (none in rollback mode).
    if (schema_ready && isFilePath()) {
        held_log = FileNode::at(database_path + QStringLiteral("-wal"));
        held_index = FileNode::at(database_path + QStringLiteral("-shm"));
    }
    return schema_ready;
}

SqliteConnector::SetUp SqliteConnector::setUpOnce()
{
    QStringList names;
    const SetUp state = readTableNames(&names);
    if (state != SetUp::Ready)
        return state;
    if (isComplete(names) && !isForeignSchema(names, QStringList()))
        return state;

    QFile file(Paths::databaseSetupScript());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tError() << "Database initialization file cannot be opened!";
        failure_text = QStringLiteral("The set-up script %1 cannot be opened").arg(file.fileName());
        return SetUp::Failed;
    }
    const QByteArray bytes = file.readAll();
    const QString script = QString::fromLatin1(bytes.constData());
    if (isForeignSchema(names, scriptTables(script)))
        return refuseForeign(names);
    return runSetupScript(script);
}

QStringList SqliteConnector::scriptTables(const QString& script)
{
    static const QRegularExpression create(
        QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\"`\\[]?([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto match = create.globalMatch(script); match.hasNext();)
        names.append(match.next().captured(1));
    return names;
}

SqliteConnector::SetUp SqliteConnector::readTableNames(QStringList* names)
{
    names->clear();
    if (!sql_query->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')")))
        return failedStatement(sql_query->lastError(), "cannot be read");
    while (sql_query->next())
        names->append(sql_query->value(0).toString());
    const QSqlError error = sql_query->lastError();
    sql_query->finish();
    if (error.type() != QSqlError::NoError)
        return failedStatement(error, "cannot be read");
    return SetUp::Ready;
}

bool SqliteConnector::isForeignSchema(const QStringList& names, const QStringList& scriptNames)
{
    // An empty file becomes a store, and one that has some of the store's tables only is
    // completed. A store with every table of its own is the user's even where something
    // added tables beside them (left alone). Any other table or view makes it another
    // program's file. SQLite's own tables (ANALYZE's statistics) belong to any file.
    const bool others = std::any_of(names.cbegin(), names.cend(), [&scriptNames](const QString& name) {
        return !isSchemaTable(name) && !scriptNames.contains(name, Qt::CaseInsensitive)
            && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
    });
    const auto ownTables = std::count_if(names.cbegin(), names.cend(), [](const QString& name) {
        return isSchemaTable(name) && name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) != 0;
    });
    return others && ownTables < SchemaTableCount - 1;
}

bool SqliteConnector::isComplete(const QStringList& names)
{
    return std::count_if(names.cbegin(), names.cend(), isSchemaTable) == SchemaTableCount;
}

SqliteConnector::SetUp SqliteConnector::refuseForeign(const QStringList& names)
{
    foreign = true;
    QStringList shown = names;
    shown.sort();
    failure_text = QStringLiteral("The file %1 is not a Tavix task store: it holds tables of another program (%2); "
                                  "it is left as it is")
                       .arg(quotedPath(), shown.mid(0, 3).join(QStringLiteral(", "))
                                              + (shown.size() > 3 ? QStringLiteral(", …") : QString()));
    // Told once while it stands there, however often it is tried.
    static PathLog reported;
    if (reported.firstTime(database_path, failure_text))
        tError().noquote() << failure_text + QLatin1Char('.');
    return SetUp::Failed;
}

SqliteConnector::SetUp SqliteConnector::runSetupScript(const QString& script)
{
    // The write lock is taken before the tables are read again, so that two programs
    // starting on one empty file set it up once.
    if (!sql_query->exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failedStatement(sql_query->lastError(), "cannot be set up");
    QStringList names;
    SetUp state = readTableNames(&names);
    if (state == SetUp::Ready && isForeignSchema(names, scriptTables(script))) {
        rollbackTransaction();
        return refuseForeign(names);
    }
    if (state != SetUp::Ready || isComplete(names)) {
        state == SetUp::Ready ? endTransaction() : rollbackTransaction();
        return state;
    }

    const QStringList pieces = script.split(QStringLiteral("##"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& piece : pieces) {
        // Qt 5's driver fails on an empty statement without an error text: skip blank pieces.
        if (piece.trimmed().isEmpty())
            continue;
        if (!sql_query->exec(piece)) {
            const QSqlError error = sql_query->lastError();
            rollbackTransaction();
            if (isLockedError(error) || isDamagedError(error))
                return failedStatement(error, "cannot be set up");
            tError() << "Query execution failed:" << sql_query->lastQuery() << "\n" << error.text();
            tError() << "Initialization failed!";
            failure_text = QStringLiteral("The database file %1 cannot be set up: %2").arg(quotedPath(), error.text());
            return SetUp::Failed;
        }
    }
    sql_query->finish();
    if (!endTransaction()) {
        const QSqlError error = database->lastError();
        rollbackTransaction();
        if (isLockedError(error) || isDamagedError(error))
            return failedStatement(error, "cannot be set up");
        tError() << "Initialization failed!" << error.text();
        failure_text = QStringLiteral("The database file %1 cannot be set up: %2").arg(quotedPath(), error.text());
        return SetUp::Failed;
    }
    return SetUp::Ready;
}

SqliteConnector::SetUp SqliteConnector::failedStatement(const QSqlError& error, const char* what)
{
    if (isLockedError(error))
        return SetUp::Locked;
    if (isDamagedError(error)) {
        failure_text = QStringLiteral("The database file %1 is damaged or is not a database (%2); it is left as it is")
                           .arg(quotedPath(), error.text());
    } else {
        failure_text = QStringLiteral("The database file %1 %2: %3").arg(quotedPath(), QLatin1String(what), error.text());
    }
    tError().noquote() << failure_text + QLatin1Char('.');
    return SetUp::Failed;
}

bool SqliteConnector::retryWhileLocked(const std::function<bool(bool& locked)>& attempt)
{
    failure_text.clear();
    QElapsedTimer waited;
    waited.start();
    for (bool warned = false;; warned = true) {
        bool locked = false;
        if (attempt(locked))
            return true;
        if (!locked)
            return false;
        const int limit = lockWaitLimit();
        if (waited.elapsed() >= limit) {
            failure_text = QStringLiteral("The database file %1 stayed locked by another program for %2 s")
                               .arg(quotedPath(), seconds(waited.elapsed()));
            tError().noquote() << failure_text + QStringLiteral("; giving up.");
            return false;
        }
        if (!warned) {
            tWarning().noquote() << "The database file" << quotedPath()
                                 << "is locked by another program; waiting up to" << seconds(limit) << "s.";
        }
        QThread::msleep(LockRetryPauseMs);
    }
}

bool SqliteConnector::isLockedError(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == Busy || code == Locked;
}

bool SqliteConnector::isDamagedError(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == Corrupt || code == NotADatabase;
}

int SqliteConnector::lockWaitLimit()
{
    return s_lockWaitLimit.load();
}

void SqliteConnector::setLockWaitLimit(int milliseconds)
{
    s_lockWaitLimit.store(milliseconds);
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

sqlite3* SqliteConnector::nativeHandle() const
{
    const QVariant handle = database && database->isOpen() ? database->driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool SqliteConnector::isFilePath() const
{
    return database_path != QLatin1String(":memory:") && !database_path.startsWith(QLatin1String("file:"));
}

QString SqliteConnector::quotedPath() const
{
    return QLatin1Char('"') + QDir::toNativeSeparators(database_path) + QLatin1Char('"');
}

} // namespace Tavix
