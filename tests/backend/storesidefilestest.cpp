/*
 * Checks how a store fares when an unfit node, such as a folder, pipe or link, stands at the path
 * of its journal, log or index. The tests move from the check alone, through a connector being
 * built, to a connector already open when the node appears. Each works in a temporary folder of
 * its own, so no node outlives its row. Where makeNode places the node, fingerprints from before
 * and after must match, which shows that the refusal left it unchanged.
 */
#include "LogCapture.h"
#include "SideNodeFixture.h"
#include "SqliteConnector.h"
#include "StoreFileFixture.h"
#include "StoreSideFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavix;
using namespace SideNodes;

class StoreSideFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty problem means the store is accepted. Otherwise the column holds only the start of
    // the message: a link into the temporary folder has a target that changes from run to run,
    // while /dev/null can be spelled out.
    void shouldNameWhatStandsBesideTheStore_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing") << "-journal" << "none" << "";
        QTest::newRow("the user's journal") << "-journal" << "file" << "";
        QTest::newRow("pipe at the journal") << "-journal" << "pipe" << "a named pipe";
        QTest::newRow("folder at the log") << "-wal" << "folder" << "a folder";
        QTest::newRow("dangling link at the index") << "-shm" << "dangling link" << "a link to a missing file";
        QTest::newRow("link to the user's file") << "-journal" << "link to own file" << "a link (to ";
        QTest::newRow("link to a device") << "-wal" << "device link" << "a link (to /dev/null)";
        QTest::newRow("second name of another file") << "-journal" << "hard link"
                                                     << "a hard link to another file (2 names)";
    }

    // Looked at, never opened: whatever stands there is named with its path, once, and
    // stays as it was.
    void shouldNameWhatStandsBesideTheStore()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString store = dir.filePath("tavix_db.sqlite");
        const QString side = store + suffix;
        // The store file itself is not created here, so the verdict has to come from the side
        // paths alone.
        QVERIFY(makeNode(kind, side, dir.filePath("elsewhere")));
        const QString before = fingerprint(side);

        LogCapture log;
        QString found;
        const bool sound = StoreSideFiles::vet(store, &found);
        QCOMPARE(sound, problem.isEmpty());
        QCOMPARE(StoreSideFiles::problem(store), found);
        // This second vet, without the optional text, must give the same verdict. It also matters
        // for the log check below: two refusals in a row for the same problem may leave only one
        // line.
        QCOMPARE(StoreSideFiles::vet(store), sound);
        if (problem.isEmpty()) {
            QVERIFY(found.isEmpty());
            QVERIFY(log.lines().isEmpty());
        } else {
            QVERIFY2(found.startsWith(problem) && found.endsWith(QStringLiteral(" is at ") + side), qPrintable(found));
            QCOMPARE(log.count(QStringLiteral("The task store %1 is not opened: %2").arg(store, found)), 1);
        }
        QCOMPARE(fingerprint(side), before);
    }

    void shouldTellAgainWhenItComesBackAfterTheStoreWasSound()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath("tavix_db.sqlite");
        const QString journal = store + "-journal";
        LogCapture log;
        QVERIFY(QDir().mkdir(journal));
        QVERIFY(!StoreSideFiles::vet(store));
        // The sound vet between the two refusals is what makes the second one news again: the log
        // must hold two lines, where back-to-back refusals leave one.
        QVERIFY(QDir().rmdir(journal));
        QVERIFY(StoreSideFiles::vet(store));
        QVERIFY(QDir().mkdir(journal));
        QVERIFY(!StoreSideFiles::vet(store));
        QCOMPARE(log.count(QStringLiteral("a folder is at ") + journal), 2);
    }

    void shouldKeepTheStoreClosedBesideAnUnsoundSideFile_data()
    {
        QTest::addColumn<QString>("kind");
        // A new store is a file of zero bytes, which SQLite accepts as an empty database.
        QTest::addColumn<bool>("emptyStore");
        QTest::newRow("nothing") << "none" << false;
        QTest::newRow("nothing, new store") << "none" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("dangling link, new store") << "dangling link" << true;
        QTest::newRow("second name of another file, new store") << "hard link" << true;
        QTest::newRow("link to the user's file") << "link to own file" << false;
    }

    // Neither the store, nor the node, nor the file a link leads to is changed; a store
    // refused for its side file says so.
    void shouldKeepTheStoreClosedBesideAnUnsoundSideFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, emptyStore);
        QTemporaryDir dir;
        const QString store = dir.filePath("tavix_db.sqlite");
        const QString journal = store + "-journal";
        const QString other = dir.filePath("elsewhere");
        const QByteArray bytes = emptyStore ? QByteArray() : StoreFiles::soundDatabase(10);
        QVERIFY(StoreFiles::write(store, bytes));
        QVERIFY(makeNode(kind, journal, other));
        const QString before = fingerprint(journal);
        const QString otherBefore = fingerprint(other);
        // Opening a dangling link for writing can create the file it names, so the path of a
        // missing target is compared as well.
        const QString missingBefore = fingerprint(other + ".missing");

        LogCapture log;
        bool ready = false;
        bool refused = false;
        QString failure;
        {
            // The inner scope destroys the connector before the fingerprints are compared, so
            // changes made while closing would show too. The results are copied out first for that
            // reason.
            SqliteConnector connector(store, QStringLiteral("beside"));
            ready = connector.isReady();
            refused = connector.sideFileRefused();
            failure = connector.failureText();
        }
        QCOMPARE(fingerprint(journal), before);
        QCOMPARE(fingerprint(other), otherBefore);
        QCOMPARE(fingerprint(other + ".missing"), missingBefore);
        QCOMPARE(ready, kind == "none");
        QCOMPARE(refused, kind != "none");
        // An accepted store may be written to while it is opened, so its bytes are compared only
        // after a refusal.
        if (kind == "none")
            return;
        QCOMPARE(StoreFiles::read(store), bytes);
        QVERIFY2(failure.contains(journal), qPrintable(failure));
        QCOMPARE(log.plainLines().filter("is not opened").size(), 1);
    }

    void shouldFailStatementsAtOnceWhenANodeTakesTheJournalsPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a device") << "device link";
        QTest::newRow("link to the user's file") << "link to own file";
        QTest::newRow("second name of another file") << "hard link";
    }

    // A node put at the journal's path while the store is open: each statement that would
    // open the journal fails at once, the node and the file it leads to stay as they were,
    // and it is told once. Gone again, the store works as before.
    void shouldFailStatementsAtOnceWhenANodeTakesTheJournalsPlace()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString store = dir.filePath("tavix_db.sqlite");
        const QString journal = store + "-journal";
        const QString other = dir.filePath("elsewhere");
        QVERIFY(StoreFiles::write(store, StoreFiles::soundDatabase(10)));
        // Opening a named pipe can block until its other end is opened. The watchdog is set up
        // before any statement runs, so that such a wait is reported as a failure.
        PipeWatchdog watchdog(journal);
        SqliteConnector connector(store, QStringLiteral("open"));
        QVERIFY(connector.isReady());
        QSqlQuery* query = connector.getQSqlQuery();

        QVERIFY(makeNode(kind, journal, other));
        const QString before = fingerprint(journal);
        const QString otherBefore = fingerprint(other);
        LogCapture log;
        // Even a SELECT is expected to fail: before reading, SQLite looks for a journal left by an
        // interrupted write, which it would have to roll back. A failure in either exec or next
        // counts.
        const bool read = query->exec(QStringLiteral("SELECT count(*) FROM TODO_PROJECT")) && query->next();
        // Ends the SELECT, so that the UPDATE does not start while a read is still active.
        query->finish();
        const bool written = query->exec(QStringLiteral("UPDATE TODO_PROJECT SET note = 'changed'"));
        QVERIFY2(!watchdog.fired(), "a statement waited on the journal's pipe");
        QVERIFY(!read);
        QVERIFY(!written);
        QVERIFY(!query->lastError().text().isEmpty());
        QCOMPARE(fingerprint(journal), before);
        QCOMPARE(fingerprint(other), otherBefore);
        QCOMPARE(log.plainLines().filter(journal + " is not opened").size(), 1);

        // A folder needs rmdir; for the other kinds remove takes away the name itself, not the
        // file a link leads to.
        QVERIFY(kind == "folder" ? QDir().rmdir(journal) : QFile::remove(journal));
        QVERIFY2(query->exec(QStringLiteral("UPDATE TODO_PROJECT SET note = 'changed'")),
                 qPrintable(query->lastError().text()));
        // Ten is the size given to soundDatabase, so the UPDATE must have reached every project in
        // the file.
        QCOMPARE(StoreFiles::cell(store, QStringLiteral("SELECT count(*) FROM TODO_PROJECT WHERE note = 'changed'")).toInt(),
                 10);
    }
};

QTEST_GUILESS_MAIN(StoreSideFilesTest)
#include "storesidefilestest.moc"
