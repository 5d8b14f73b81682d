/*
 * Drives SqliteConnector against database files in a temporary folder: new, empty, damaged,
 * locked, and shared by two connections. Tests swap the set-up script through useScript, then
 * judge the outcome from the file itself, through a connection or a byte comparison of their own,
 * and from the captured log. The script folder and the lock wait limit are static settings that
 * outlast a connector, so cleanup puts them back after each test. Inner scopes destroy a connector
 * early where the effects of its close are to be checked.
 */
#include "LogCapture.h"
#include "Paths.h"
#include "SqliteConnector.h"
#include "StoreFileFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavix;

class SqliteConnectorTest : public QObject
{
    Q_OBJECT

private:
    // Serves both as the share folder of useScript and as the home of most test databases. It
    // lives as long as the test object, so a file made by one test is still there in the next, and
    // tests need file names of their own.
    QTemporaryDir m_share;

    // Points the set-up script at a file of the given content for one test.
    void useScript(const QByteArray& content)
    {
        QDir(m_share.path()).mkpath(QStringLiteral("tavix-backend/db"));
        QFile file(m_share.filePath(QStringLiteral("tavix-backend/db/tavix_lite_db.sql")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // The content is flushed when file goes out of scope on return, so a connector built after
        // this call reads the whole script.
        Paths::setShareDirOverride(m_share.path());
    }

    static QStringList tablesOf(const QString& path)
    {
        QStringList tables;
        {
            // The handle lives in this block alone, because Qt warns that a connection is still in
            // use when removeDatabase runs while a QSqlDatabase for it exists.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(path);
            db.open();
            tables = db.tables(QSql::Tables);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        // Sorting goes by character code, so upper-case names come before sqlite_sequence;
        // expected lists have to be written in that order.
        tables.sort();
        return tables;
    }

    // Only builds the path. A file already there stays, so a test that uses a name again removes
    // or overwrites the file first.
    QString freshPath(const char* name) { return m_share.filePath(QString::fromLatin1(name)); }

private slots:
    void cleanup()
    {
        Paths::setShareDirOverride(QString());
        // The lock test sets this limit to 0; left so, a later connector would give up on a file
        // that is locked for just a moment.
        SqliteConnector::setLockWaitLimit(10000);
    }

    void shouldCreateUserDatabaseWithSevenTables()
    {
        const QString path = QDir::homePath() + QStringLiteral("/.tavix/tavix_db.sqlite");
        // Stops the test before a connector opens a store that already lies in the home folder;
        // the checks below count on a newly made one.
        QVERIFY(!QFile::exists(path));
        {
            SqliteConnector connector;
            QCOMPARE(connector.connectionName(), QStringLiteral("tavix_db"));
            QCOMPARE(connector.databasePath(), path);
            QSqlQuery* q = connector.getQSqlQuery();
            QVERIFY(q->exec(QStringLiteral("SELECT name FROM FIELD_TYPE WHERE field_type_id IN (0, 2) ORDER BY field_type_id")));
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toString(), QStringLiteral("<action>"));
            QVERIFY(q->next());
            QCOMPARE(q->value(0).toString(), QStringLiteral("<when>"));
        }
        QVERIFY(QFile::exists(path));
        // The seventh name, sqlite_sequence, is SQLite's own table, made once a table uses
        // AUTOINCREMENT; the set-up has to account for the other six.
        QCOMPARE(tablesOf(path), (QStringList{QStringLiteral("ALARM"), QStringLiteral("BINARY"), QStringLiteral("FIELD"),
                                              QStringLiteral("FIELD_TYPE"), QStringLiteral("RECURRENCE"),
                                              QStringLiteral("TODO_PROJECT"), QStringLiteral("sqlite_sequence")}));

        // With the schema in place the script is not read again, even when it is gone.
        useScript(QByteArray());
        // useScript is called for its override alone: with the file removed again, the share
        // folder holds no script to fall back on.
        QFile::remove(Paths::databaseSetupScript());
        LogCapture log;
        SqliteConnector again(path, QStringLiteral("again"));
        QVERIFY(again.getQSqlQuery());
        QVERIFY(again.initializeDatabase());
        QVERIFY(!log.contains(QStringLiteral("cannot be opened")));
    }

    void shouldReportMissingScript()
    {
        useScript(QByteArray());
        QFile::remove(Paths::databaseSetupScript());
        LogCapture log;
        SqliteConnector connector(freshPath("missing.sqlite"), QStringLiteral("missing"));
        QVERIFY(!connector.initializeDatabase());
        QVERIFY(log.contains(QStringLiteral("[ERROR ] Database initialization file cannot be opened!")));
    }

    void shouldRunScriptPieces_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("ok");
        // Split at each ##, this script ends in a piece that is one line break, which must not
        // count as a failed statement.
        QTest::newRow("ends with separator and line break")
            << QByteArray("CREATE TABLE IF NOT EXISTS A (x INTEGER PRIMARY KEY AUTOINCREMENT);\n##\n"
                          "CREATE TABLE IF NOT EXISTS B (y);\n##\n") << true;
        // Splits into four pieces: the statement, an empty one, two spaces with a line break, and
        // an empty one. Only the first holds anything to run.
        QTest::newRow("empty pieces between separators") << QByteArray("CREATE TABLE IF NOT EXISTS A (x);####  \n##") << true;
        // The first piece is valid by itself, so table A can show later whether the failure of the
        // second piece undid it.
        QTest::newRow("bad statement") << QByteArray("CREATE TABLE A (x);\n##\nCREATE TABLE (broken;\n##\n") << false;
    }

    void shouldRunScriptPieces()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, ok);
        useScript(script);
        // The file is named after the data row, as in "bad statement", so a table A made by
        // another row cannot satisfy the check below.
        const QString path = freshPath(QTest::currentDataTag());
        QFile::remove(path);
        LogCapture log;
        SqliteConnector connector(path, QStringLiteral("pieces"));
        QCOMPARE(connector.initializeDatabase(), ok);
        if (ok) {
            QVERIFY(tablesOf(path).contains(QStringLiteral("A")));
            return;
        }
        QVERIFY(log.contains(QStringLiteral("Query execution failed:")));
        QVERIFY(log.contains(QStringLiteral("CREATE TABLE (broken;")));
        QVERIFY(log.contains(QStringLiteral("Initialization failed!")));
        // The failed set-up leaves no transaction open: another connection writes at once.
        {
            // The connector is still alive here. SQLite lets one connection write at a time, so a
            // transaction it had kept open would make the CREATE below fail.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE C (z)")), qPrintable(q.lastError().text()));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The first piece had already made A, so its absence shows that both pieces ran in one
        // transaction.
        QVERIFY(!tablesOf(path).contains(QStringLiteral("A"))); // rolled back
    }

    void shouldFailToOpenUnreachableFile()
    {
        // Made outside the block so that it also hears what the connector logs while it is
        // destroyed.
        LogCapture log;
        {
            // SQLite creates a missing file but not a missing folder, so this open fails.
            SqliteConnector connector(QStringLiteral("/nonexistent-folder/x/db.sqlite"), QStringLiteral("unreachable"));
            QVERIFY(!connector.getQSqlDatabase());
            QVERIFY(!connector.getQSqlQuery());
            QVERIFY(!connector.initializeDatabase());
            QVERIFY(log.contains(QStringLiteral("Cannot open database, unable to establish a database connection.")));
        }
        // A connector that never opened goes without a word.
        QVERIFY(!log.contains(QStringLiteral("Database connection already closed")));
        // The name is free again for a working connector.
        SqliteConnector working(freshPath("working.sqlite"), QStringLiteral("unreachable"));
        QVERIFY(working.getQSqlQuery());
    }

    void shouldSetUpEmptyFile()
    {
        const QString path = freshPath("empty.sqlite");
        // To SQLite a file of zero bytes is a valid database without tables, so it is set up like
        // a missing one and not reported as damaged.
        QVERIFY(StoreFiles::write(path, QByteArray()));
        SqliteConnector connector(path, QStringLiteral("empty"));
        QVERIFY(connector.isReady());
        QVERIFY(connector.failureText().isEmpty());
        QCOMPARE(tablesOf(path).size(), 7);
    }

    void shouldLeaveDamagedFileAsItIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray sound = StoreFiles::soundDatabase(1000);
        QTest::newRow("garbage bytes") << StoreFiles::garbage(8192);
        // These 20 bytes are shorter than the 100-byte header of an SQLite file.
        QTest::newRow("a line of text") << QByteArray("not a task database\n");
        // The header survives the cut, but the pages of the second half are gone, so a check of
        // the header alone would not notice the damage.
        QTest::newRow("database cut in half") << sound.left(sound.size() / 2);
        // Exactly the 100-byte header remains, with none of the content that follows it on the
        // first page.
        QTest::newRow("database cut after its header") << sound.left(100);
    }

    void shouldLeaveDamagedFileAsItIs()
    {
        QFETCH(QByteArray, bytes);
        const QString path = freshPath("damaged.sqlite");
        QVERIFY(StoreFiles::write(path, bytes));
        LogCapture log;
        {
            SqliteConnector connector(path, QStringLiteral("damaged"));
            QVERIFY(!connector.isReady());
            QVERIFY(connector.failureText().contains(QLatin1Char('"') + path + QStringLiteral("\" is damaged or is not a database")));
        }
        // Neither the set-up script nor the compaction of the close reached the file.
        QCOMPARE(StoreFiles::read(path), bytes);
        // Both isReady and failureText were asked about the failure, yet it may be logged only
        // once.
        QCOMPARE(log.count(QStringLiteral("is damaged or is not a database")), 1);
        QVERIFY(log.contains(QStringLiteral("[ERROR ] The database file \"") + path));
        QVERIFY(!log.contains(QStringLiteral("Query execution failed:")));
    }

    void shouldGiveUpOnFileLockedBeyondTheLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("sound database") << StoreFiles::soundDatabase(10);
        QTest::newRow("empty file") << QByteArray();
    }

    void shouldGiveUpOnFileLockedBeyondTheLimit()
    {
        QFETCH(QByteArray, bytes);
        const QString path = freshPath("locked.sqlite");
        QVERIFY(StoreFiles::write(path, bytes));
        // Taken before the connector opens and released after it is destroyed, so its opening and
        // its closing both meet the lock.
        StoreFiles::ExclusiveLock lock(path);
        QVERIFY(lock.held());
        // With no waiting allowed, the connector gives up at once and the test does not sit
        // through the usual limit.
        SqliteConnector::setLockWaitLimit(0);
        LogCapture log;
        {
            SqliteConnector connector(path, QStringLiteral("locked"));
            QVERIFY(!connector.isReady());
            QVERIFY(connector.failureText().contains(QStringLiteral("stayed locked by another program")));
        }
        lock.release();
        // A lock is no empty file: nothing was set up, nothing compacted.
        QCOMPARE(StoreFiles::read(path), bytes);
        QVERIFY(log.contains(QStringLiteral("[ERROR ] The database file \"") + path + QStringLiteral("\" stayed locked")));
        QVERIFY(!log.contains(QStringLiteral("Initialization failed!")));
    }

    void shouldDeleteDatabaseFile()
    {
        const QString path = freshPath("deleted.sqlite");
        SqliteConnector connector(path, QStringLiteral("deleted"));
        QVERIFY(QFile::exists(path));
        LogCapture log;
        QVERIFY(connector.deleteDatabase());
        QVERIFY(!QFile::exists(path));
        QVERIFY(log.contains(QStringLiteral("[INFO ] Database file deleted.")));
        // Drops the message of the first call, so the last check sees only what the second call
        // logs.
        log.clear();
        QVERIFY(!connector.deleteDatabase()); // already closed and gone
        QVERIFY(!log.contains(QStringLiteral("Database file")));
    }

    void shouldCommitAndRollBackTransactions()
    {
        SqliteConnector connector(freshPath("tx.sqlite"), QStringLiteral("tx"));
        QSqlQuery* q = connector.getQSqlQuery();
        QVERIFY(connector.startTransaction());
        QVERIFY(q->exec(QStringLiteral("INSERT INTO FIELD_TYPE (name, is_deleted) VALUES ('<x>', 0)")));
        QVERIFY(connector.rollbackTransaction());
        QVERIFY(q->exec(QStringLiteral("SELECT COUNT(*) FROM FIELD_TYPE WHERE name='<x>'")));
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 0);
        // SQLite does not nest transactions, so this start also shows that the rollback ended the
        // first one.
        QVERIFY(connector.startTransaction());
        QVERIFY(q->exec(QStringLiteral("INSERT INTO FIELD_TYPE (name, is_deleted) VALUES ('<y>', 0)")));
        QVERIFY(connector.endTransaction());
        QVERIFY(!q->exec(QStringLiteral("SELECT nothing FROM nowhere")));
        // The failing SELECT ran through the query the connector handed out, and the connector has
        // to report that query's error.
        QVERIFY(connector.queryError().isValid());
        QVERIFY(!connector.queryErrorText().isEmpty());
    }

    // What tells a reader that its copy of the store is still the file's: another
    // connection's commit moves the count, its own writes and a rolled-back write do not.
    void shouldCountOnlyOtherConnectionsCommits()
    {
        const QString path = freshPath("changes.sqlite");
        SqliteConnector reader(path, QStringLiteral("reader"));
        SqliteConnector other(path, QStringLiteral("other"));
        // The starting count is not fixed, so the later reads are compared with this one and not
        // with a number.
        const qint64 read = reader.changesByOthers();
        QVERIFY(read >= 0);
        QVERIFY(reader.getQSqlQuery()->exec(QStringLiteral("INSERT INTO FIELD_TYPE (name, is_deleted) VALUES ('own', 0)")));
        QCOMPARE(reader.changesByOthers(), read);
        QVERIFY(other.startTransaction());
        QVERIFY(other.getQSqlQuery()->exec(QStringLiteral("INSERT INTO FIELD_TYPE (name, is_deleted) VALUES ('no', 0)")));
        QVERIFY(other.rollbackTransaction());
        QCOMPARE(reader.changesByOthers(), read);
        QVERIFY(other.getQSqlQuery()->exec(QStringLiteral("INSERT INTO FIELD_TYPE (name, is_deleted) VALUES ('yes', 0)")));
        // Only a change is required, not a step of one: a reader needs to know that its copy is
        // stale, not how many commits it missed.
        QVERIFY(reader.changesByOthers() != read);
    }
};

// The tests need an event-loop application object but no display, so they can run on a machine
// without a screen.
QTEST_GUILESS_MAIN(SqliteConnectorTest)
#include "sqliteconnectortest.moc"
