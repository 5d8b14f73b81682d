// The pool and a store that another program changes behind it: a file put in the store's
// place by rename (a sync tool, a restored backup) takes the pool's writes once the pool
// has followed it, nothing of the former file reaches it, a pending change reaches only the
// row it came from, a file that is no task store is left as it is, and a write that the
// store refuses for good is told once.
#include "Binary.h"
#include "FailureNotice.h"
#include "Pool.h"
#include "SideNodeFixture.h"
#include "SqliteConnector.h"
#include "StoreFileFixture.h"
#include "Todo.h"

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace Tavix;

namespace {

// The notes of the live tasks in the file at path, read by a connection of its own.
QStringList notesIn(const QString& path)
{
    QStringList notes;
    {
        SqliteConnector reader(path, QStringLiteral("reader"));
        reader.setVacuumOnClose(false);
        QSqlQuery query(*reader.getQSqlDatabase());
        query.exec(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE is_deleted = 0 ORDER BY note"));
        while (query.next())
            notes << query.value(0).toString();
    }
    return notes;
}

Todo* addTask(Pool& pool, const QString& note, const QDateTime& created = QDateTime())
{
    Todo* task = pool.newTodo();
    task->note = task->format_string = note;
    if (created.isValid())
        task->creation_date = created;
    return task;
}

// A store at path holding tasks of the given notes, made apart from any pool under test.
void makeStore(const QString& path, const QStringList& notes, const QDateTime& created)
{
    Pool other(path, QStringLiteral("maker"));
    QVERIFY(other.start());
    for (int i = 0; i < notes.size(); ++i)
        addTask(other, notes.at(i), created.addSecs(i));
    QVERIFY(other.synchronizeToDatabase());
}

// What a program opening the file would see, read from a copy of its bytes alone: a
// reader of the file itself would play back a journal that stands beside it.
struct FileView
{
    QString integrity;
    QStringList notes;
};

FileView viewOf(const QString& path)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("view.sqlite"));
    StoreFiles::write(copy, StoreFiles::read(path));
    FileView view;
    view.integrity = StoreFiles::cell(copy, QStringLiteral("PRAGMA integrity_check")).toString();
    view.notes = notesIn(copy);
    return view;
}

bool rename(const QString& from, const QString& to)
{
    return std::rename(qPrintable(from), qPrintable(to)) == 0;
}

// Another program on a file, run by plain statements; it closes the file when it goes.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& path)
    {
        m_process.start(QStringLiteral(SQL_CHILD), {path});
        m_open = m_process.waitForStarted();
    }
    ~OtherProgram() { close(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool isOpen() const { return m_open; }
    bool run(const QString& statement)
    {
        m_process.write(statement.toUtf8() + '\n');
        while (m_open && !m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "ok";
    }
    void close()
    {
        if (!m_open)
            return;
        m_open = false;
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    bool m_open = false;
};

// Tasks in a file, filled by plain statements: fast for thousands.
void fillTasks(const QString& path, int count, const QString& prefix)
{
    QFile::remove(path);
    SqliteConnector connector(path, QStringLiteral("filler"));
    connector.setVacuumOnClose(false);
    connector.startTransaction();
    QSqlQuery* query = connector.getQSqlQuery();
    query->prepare(QStringLiteral("INSERT INTO TODO_PROJECT (note, creation_date, is_deleted, is_sample, "
                                  "recurrence_id) VALUES (?, ?, 0, 0, -1)"));
    for (int i = 0; i < count; ++i) {
        query->addBindValue(QStringLiteral("%1 %2 %3").arg(prefix).arg(i, 5, 10, QLatin1Char('0'))
                                .arg(QString(200, QLatin1Char('x'))));
        query->addBindValue(QStringLiteral("2026-01-01 00:00:00.000"));
        query->exec();
    }
    connector.endTransaction();
}

} // namespace

class StoreReplaceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

    QString storePath() const { return folder.filePath(QStringLiteral("tavix_db.sqlite")); }

private slots:
    void shouldWriteIntoAStorePutInThePlaceOfTheOpenOne()
    {
        Pool pool(storePath(), QStringLiteral("pool"));
        QVERIFY(pool.start());
        QSignalSpy replaced(&pool, &Pool::storeReplaced);
        addTask(pool, QStringLiteral("Written before"));
        QVERIFY(pool.synchronizeToDatabase());

        const QString restored = folder.filePath(QStringLiteral("restored.sqlite"));
        {
            Pool other(restored, QStringLiteral("other"));
            QVERIFY(other.start());
            addTask(other, QStringLiteral("From the backup"));
            QVERIFY(other.synchronizeToDatabase());
        }
        QCOMPARE(std::rename(qPrintable(restored), qPrintable(storePath())), 0);

        // A write never goes over by itself: it waits for the follow.
        addTask(pool, QStringLiteral("Written after"));
        QVERIFY(pool.awaitsFollow());
        QVERIFY(!pool.synchronizeToDatabase());
        QCOMPARE(notesIn(storePath()), QStringList({"From the backup"}));
        // Followed, what was pending lands in the new file, beside what that file held.
        QVERIFY(pool.followReplacedStore());
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(notesIn(storePath()), QStringList({"From the backup", "Written after"}));
        QCOMPARE(replaced.size(), 1);
        // Once followed, the file is the one open.
        QVERIFY(!pool.followReplacedStore());
        QVERIFY(!pool.awaitsFollow());
    }

    void shouldNeverPlayTheFormerFilesJournalIntoTheNewOne()
    {
        const QString path = folder.filePath(QStringLiteral("journal.sqlite"));
        fillTasks(path, 2000, QStringLiteral("former"));
        Pool pool(path, QStringLiteral("journal"));
        QVERIFY(pool.start());
        // A copy of the store that changed elsewhere.
        const QString copy = folder.filePath(QStringLiteral("journal-copy.sqlite"));
        fillTasks(copy, 2000, QStringLiteral("copy"));

        // Another program in the middle of a write of every row: its journal, synced beside
        // the store, holds the former file's pages.
        OtherProgram writer(path);
        QVERIFY(writer.isOpen());
        QVERIFY(writer.run(QStringLiteral("PRAGMA cache_size = 5")));
        QVERIFY(writer.run(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(writer.run(QStringLiteral("UPDATE TODO_PROJECT SET note = 'written by the other program'")));
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        QVERIFY(rename(copy, path));
        addTask(pool, QStringLiteral("Typed meanwhile"));

        // The follow waits while the former file is written; nothing reaches the new one.
        QVERIFY(!pool.followReplacedStore());
        QVERIFY(!pool.synchronizeToDatabase());
        FileView view = viewOf(path);
        QCOMPARE(view.integrity, QStringLiteral("ok"));
        QCOMPARE(view.notes.size(), 2000);
        QVERIFY(view.notes.first().startsWith(QStringLiteral("copy 00000")));

        // The other program ends its write: its journal goes back into the former file.
        QVERIFY(writer.run(QStringLiteral("ROLLBACK")));
        writer.close();
        QVERIFY(pool.followReplacedStore());
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(StoreFiles::cell(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QStringList notes = notesIn(path);
        QCOMPARE(notes.size(), 2001);
        QCOMPARE(notes.filter(QRegularExpression(QStringLiteral("^copy "))).size(), 2000);
        QVERIFY(notes.contains(QStringLiteral("Typed meanwhile")));
    }

    void shouldNotReadTheFormerFilesLogIntoTheNewOne()
    {
        const QString path = folder.filePath(QStringLiteral("wal.sqlite"));
        fillTasks(path, 50, QStringLiteral("former"));
        // Another program keeps the store in WAL mode and stays open on it, its log full of
        // the former file's newest pages.
        OtherProgram other(path);
        QVERIFY(other.run(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(other.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        Pool pool(path, QStringLiteral("wal"));
        QVERIFY(pool.start());
        QVERIFY(other.run(QStringLiteral("UPDATE TODO_PROJECT SET note = 'newest of the former file'")));
        addTask(pool, QStringLiteral("Saved in Tavix"));
        QVERIFY(pool.synchronizeToDatabase());

        const QString copy = folder.filePath(QStringLiteral("wal-copy.sqlite"));
        fillTasks(copy, 8, QStringLiteral("copy"));
        QVERIFY(rename(copy, path));
        addTask(pool, QStringLiteral("Saved after the swap"));
        // The log stays while the other program keeps the former file open.
        QVERIFY(!pool.followReplacedStore());
        QCOMPARE(viewOf(path).notes.size(), 8);
        // SQLite writes a log back only into a file still at its path: the former file's
        // log stays beside the new one after the last close, and is set aside.
        other.close();
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        QVERIFY(pool.followReplacedStore());
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(StoreFiles::cell(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QStringList notes = notesIn(path);
        QCOMPARE(notes.filter(QRegularExpression(QStringLiteral("^copy "))).size(), 8);
        QVERIFY(notes.contains(QStringLiteral("Saved after the swap")));
        QVERIFY(!notes.contains(QStringLiteral("newest of the former file")));
        QVERIFY(!QDir(folder.path()).entryList({QStringLiteral("wal.sqlite-wal.of-a-replaced-store-*")}).isEmpty());
    }

    // The service's instancing reads the store in a pool of its own and writes the run at
    // its end: a run read from the former file never lands in the new one.
    void shouldWriteNothingOfAPoolsWorkIntoAFileThatReplacedItsOwn()
    {
        const QString path = folder.filePath(QStringLiteral("run.sqlite"));
        const QString copy = folder.filePath(QStringLiteral("run-copy.sqlite"));
        const QDateTime created(QDate(2026, 4, 1), QTime(7, 0), Qt::UTC);
        makeStore(path, {"Read by the run"}, created);
        makeStore(copy, {"Of the new file"}, created.addDays(3));
        const QByteArray copyBytes = StoreFiles::read(copy);
        {
            Pool run(path, QStringLiteral("run"));
            QVERIFY(run.start());
            addTask(run, QStringLiteral("Made by the run"));
            QVERIFY(rename(copy, path));
            QVERIFY(!run.synchronizeToDatabase());
            QVERIFY(!run.synchronizeToDatabase(Pool::Wait::Full));
        }
        QCOMPARE(StoreFiles::read(path), copyBytes);
    }

    void shouldWritePendingChangesOnlyIntoTheRowsTheyCameFrom_data()
    {
        QTest::addColumn<bool>("sameStore");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("writtenAsNew");
        // The attachment goes with a task written anew; a backup from before it has none.
        QTest::addColumn<QByteArray>("attached");
        QTest::newRow("another store under the same ids")
            << false << QStringList({"Mine A edited", "Theirs 1", "Theirs 2"}) << 1 << QByteArray("the picture's bytes");
        QTest::newRow("a backup of the same store") << true << QStringList({"Mine A edited"}) << 0 << QByteArray();
    }

    void shouldWritePendingChangesOnlyIntoTheRowsTheyCameFrom()
    {
        QFETCH(bool, sameStore);
        QFETCH(QStringList, expected);
        QFETCH(int, writtenAsNew);
        QFETCH(QByteArray, attached);
        const QString path = folder.filePath(QStringLiteral("rows.sqlite"));
        const QString theirs = folder.filePath(QStringLiteral("theirs.sqlite"));
        QFile::remove(path);
        QFile::remove(theirs);
        const QDateTime mine(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        makeStore(path, {"Mine A", "Mine B"}, mine);
        if (sameStore)
            QFile::copy(path, theirs);
        else
            makeStore(theirs, {"Theirs 1", "Theirs 2"}, mine.addDays(20));

        Pool pool(path, QStringLiteral("rows"));
        QVERIFY(pool.start());
        QSignalSpy asNew(&pool, &Pool::editsWrittenAsNewTasks);
        Todo* a = pool.todoById(1);
        Todo* b = pool.todoById(2);
        QVERIFY(a && b);
        QCOMPARE(a->note, QStringLiteral("Mine A"));
        // An attachment written before, whose bytes are not held.
        Binary* picture = pool.newBinary();
        picture->setTodo(a);
        *picture->data = QByteArray("the picture's bytes");
        picture->size = picture->data->size();
        QVERIFY(pool.synchronizeToDatabase());
        picture->freeBinaryData();
        a->note = a->format_string = QStringLiteral("Mine A edited");
        a->modified();
        pool.deleteTodo(b);

        QVERIFY(rename(theirs, path));
        QVERIFY(pool.followReplacedStore());
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(notesIn(path), expected);
        QCOMPARE(StoreFiles::cell(path, QStringLiteral("SELECT group_concat(BINARY.data) FROM BINARY JOIN TODO_PROJECT "
                                                       "ON BINARY.todo_id = TODO_PROJECT.todo_id "
                                                       "WHERE TODO_PROJECT.note = 'Mine A edited'"))
                     .toByteArray(),
                 attached);
        QCOMPARE(asNew.size(), writtenAsNew ? 1 : 0);
        if (writtenAsNew)
            QCOMPARE(asNew.first().at(0).toInt(), writtenAsNew);
    }

    void shouldLeaveAFileThatIsNoTaskStoreAsItIsAndFollowAGoodOneLater_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a database of another program") << QStringLiteral("foreign");
        QTest::newRow("random bytes") << QStringLiteral("garbage");
        QTest::newRow("a named pipe") << QStringLiteral("pipe");
    }

    void shouldLeaveAFileThatIsNoTaskStoreAsItIsAndFollowAGoodOneLater()
    {
        QFETCH(QString, kind);
        const QString path = folder.filePath(QStringLiteral("follow-%1.sqlite").arg(kind));
        const QString good = folder.filePath(QStringLiteral("good-%1.sqlite").arg(kind));
        const QString bad = folder.filePath(QStringLiteral("bad-%1").arg(kind));
        const QDateTime created(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
        makeStore(path, {"Kept"}, created);
        QVERIFY(QFile::copy(path, good));

        QByteArray bytes;
        if (kind == QLatin1String("foreign")) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(bad);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE recipes (name TEXT)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
            bytes = StoreFiles::read(bad);
        } else if (kind == QLatin1String("garbage")) {
            bytes = StoreFiles::garbage(8192);
            QVERIFY(StoreFiles::write(bad, bytes));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        }

        Pool pool(path, QStringLiteral("follow-") + kind);
        QVERIFY(pool.start());
        QStringList told;
        FailureNotice::setTeller([&told](const QString& text) { told << text; });
        addTask(pool, QStringLiteral("Typed before"));
        QVERIFY(rename(bad, path));
        QVERIFY(!pool.followReplacedStore());
        addTask(pool, QStringLiteral("Typed while it stood there"));
        QVERIFY(!pool.synchronizeToDatabase());
        QVERIFY(!pool.followReplacedStore());
        if (!bytes.isEmpty())
            QCOMPARE(StoreFiles::read(path), bytes);
        QTRY_COMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("keeps your changes")), qPrintable(told.first()));

        // A good store put back is followed, and what was pending goes into it.
        QVERIFY(rename(good, path));
        QVERIFY(pool.followReplacedStore());
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(notesIn(path), QStringList({"Kept", "Typed before", "Typed while it stood there"}));
        FailureNotice::setTeller(nullptr);
    }

    void shouldTellARefusedWriteOnceUntilAWriteSucceeds()
    {
        QFile::remove(storePath());
        Pool pool(storePath(), QStringLiteral("refused"));
        QVERIFY(pool.start());
        QSignalSpy refused(&pool, &Pool::writeRefused);
        const QString refuse = QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON TODO_PROJECT BEGIN SELECT RAISE(ABORT, 'no room for it'); END");
        QSqlQuery sql(*pool.connector->getQSqlDatabase());
        QVERIFY(sql.exec(refuse));

        addTask(pool, QStringLiteral("Refused"));
        QVERIFY(!pool.synchronizeToDatabase());
        QVERIFY(!pool.synchronizeToDatabase(Pool::Wait::Full));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().at(0).toInt(), 1);
        const QString reason = refused.first().at(1).toString();
        QVERIFY2(reason.contains("no room for it"), qPrintable(reason));

        // Taken at last: the next refusal is told again.
        QVERIFY(sql.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(pool.synchronizeToDatabase());
        QVERIFY(sql.exec(refuse));
        addTask(pool, QStringLiteral("Refused again"));
        QVERIFY(!pool.synchronizeToDatabase());
        QCOMPARE(refused.size(), 2);
    }

    void shouldKeepChangesWhileANodeTakesTheLogsPlaceAndWorkAgainOnceItIsGone_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe at the log") << "-wal" << "pipe";
        QTest::newRow("pipe at the index") << "-shm" << "pipe";
        QTest::newRow("folder at the log") << "-wal" << "folder";
        QTest::newRow("link to a device at the index") << "-shm" << "device link";
    }

    // A store in WAL mode, open in the pool, and a node put where its write-ahead log or
    // the log's index stood: no statement meets it, the changes wait, it is told once with
    // its path and stays as it is. Once it is gone the changes are written, and a new
    // connection of this program or of another reads and writes the store (before, each
    // met the shared index's frames in a log that lacked them: "disk I/O error").
    void shouldKeepChangesWhileANodeTakesTheLogsPlaceAndWorkAgainOnceItIsGone()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        const QString path = folder.filePath(QStringLiteral("side%1.sqlite").arg(QTest::currentDataTag()).remove(' '));
        const QString side = path + suffix;
        makeStore(path, {QStringLiteral("Kept")}, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(StoreFiles::cell(path, QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QString("wal"));
        QStringList told;
        FailureNotice::setTeller([&told](const QString& text) { told << text; });
        SideNodes::PipeWatchdog watchdog(side);
        {
            Pool pool(path, QStringLiteral("side"));
            QVERIFY(pool.start());
            addTask(pool, QStringLiteral("Written before"));
            QVERIFY(pool.synchronizeToDatabase());
            QVERIFY(QFile::exists(side));

            QVERIFY(QFile::remove(side));
            QVERIFY(SideNodes::makeNode(kind, side, folder.filePath(QStringLiteral("elsewhere"))));
            const QString before = SideNodes::fingerprint(side);
            addTask(pool, QStringLiteral("Typed while it stood there"));
            QVERIFY(!pool.synchronizeToDatabase());
            addTask(pool, QStringLiteral("Typed after that"));
            QVERIFY(!pool.synchronizeToDatabase(Pool::Wait::Full));
            QCOMPARE(pool.pendingChanges(), 2);
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(side), qPrintable(told.first()));
            {
                // Nor does a new connection meet it.
                SqliteConnector other(path, QStringLiteral("other"));
                QVERIFY(!other.isReady());
            }
            QVERIFY2(!watchdog.fired(), "a statement waited on the pipe");
            QCOMPARE(SideNodes::fingerprint(side), before);

            QVERIFY(kind == "folder" ? QDir().rmdir(side) : QFile::remove(side));
            QVERIFY(pool.synchronizeToDatabase());
            QCOMPARE(pool.pendingChanges(), 0);
            QCOMPARE(told.size(), 2);
            QCOMPARE(told.last(), QStringLiteral("Tavix saves its tasks again."));
            const QStringList all = {"Kept", "Typed after that", "Typed while it stood there", "Written before"};
            QCOMPARE(notesIn(path), all);
            OtherProgram other(path);
            QVERIFY(other.isOpen());
            QVERIFY(other.run(QStringLiteral("INSERT INTO TODO_PROJECT (note, is_deleted, is_sample, recurrence_id) "
                                             "VALUES ('Another program''s', 0, 0, -1)")));
            other.close();
            addTask(pool, QStringLiteral("Written last"));
            QVERIFY(pool.synchronizeToDatabase());
        }
        FailureNotice::setTeller(nullptr);
        QVERIFY2(!watchdog.fired(), "the close waited on the pipe");
        // The store file itself, every connection closed, holds every change.
        const FileView view = viewOf(path);
        QCOMPARE(view.integrity, QStringLiteral("ok"));
        QCOMPARE(view.notes, QStringList({"Another program's", "Kept", "Typed after that", "Typed while it stood there",
                                          "Written before", "Written last"}));
    }

    // The log removed under the open pool (a clean-up of stray files): the pool's next write
    // opens the store again, after putting what only its former log held into the file, so
    // that every connection reads and writes one log.
    void shouldWriteIntoTheStoreAndLetOthersInOnceItsLogWasRemoved()
    {
        const QString path = folder.filePath(QStringLiteral("removedlog.sqlite"));
        makeStore(path, {QStringLiteral("Kept")}, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(StoreFiles::cell(path, QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QString("wal"));
        {
            Pool pool(path, QStringLiteral("removedlog"));
            QVERIFY(pool.start());
            addTask(pool, QStringLiteral("Only in the log"));
            QVERIFY(pool.synchronizeToDatabase());
            QVERIFY(QFile::remove(path + QStringLiteral("-wal")));
            addTask(pool, QStringLiteral("Written after"));
            QVERIFY(pool.synchronizeToDatabase());
            const QStringList all = {"Kept", "Only in the log", "Written after"};
            QCOMPARE(notesIn(path), all);
            OtherProgram other(path);
            QVERIFY(other.isOpen());
            QVERIFY(other.run(QStringLiteral("INSERT INTO TODO_PROJECT (note, is_deleted, is_sample, recurrence_id) "
                                             "VALUES ('Another program''s', 0, 0, -1)")));
        }
        const FileView view = viewOf(path);
        QCOMPARE(view.integrity, QStringLiteral("ok"));
        QCOMPARE(view.notes, QStringList({"Another program's", "Kept", "Only in the log", "Written after"}));
    }
};

QTEST_MAIN(StoreReplaceTest)
#include "storereplacetest.moc"
