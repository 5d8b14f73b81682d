// The look at a store file that another program may hold, and the wait for it to be free.
#include "StoreBusyWait.h"
#include "StoreHeldNotice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A second connection in this process plays the other program: SQLite locks two connections
// against each other just as it does two processes. Each test gets a new store file from init().
class StoreBusyWaitTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Set anew by init(), always to the same name in the folder that all tests of this object
    // share.
    QString path;

    // The other program's connection, with its transaction begun as statement says.
    static QSqlDatabase holder(const QString& path)
    {
        // This only opens the file; the tests run the statements that take the lock. Adding the
        // name again replaces the earlier connection, as happens after init().
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        database.setDatabaseName(path);
        database.open();
        return database;
    }

    static QMessageBox* shownNote()
    {
        // The box is made inside waitUntilFree(), which hands out no pointer, so it is looked up
        // by its title among the visible top-level windows.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible() && box->windowTitle() == QLatin1String(StoreHeldNotice::BusyTitle))
                return box;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        path = dir.filePath(QStringLiteral("store.sqlite"));
        // Without this, CREATE TABLE would fail on the table left by the test before.
        QFile::remove(path);
        QSqlDatabase database = holder(path);
        QVERIFY(QSqlQuery(database).exec(QStringLiteral("CREATE TABLE TODO (x)")));
        database.close();
    }

    // Runs after the test's own QSqlDatabase copies have gone out of scope, as removeDatabase()
    // requires.
    void cleanup() { QSqlDatabase::removeDatabase(QStringLiteral("holder")); }

    void shouldTellAHeldFileFromAFreeOne_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("held");
        QTest::newRow("nobody else") << QString() << false;
        // A plain BEGIN takes no lock yet; the SELECT takes the shared one and the open
        // transaction keeps it, even with no rows to read.
        QTest::newRow("another program reads") << "BEGIN; SELECT * FROM TODO" << false;
        // BEGIN IMMEDIATE reserves writing at once while others may still read, so "held" means
        // that nobody else could write, not that nobody could read.
        QTest::newRow("another program writes") << "BEGIN IMMEDIATE" << true;
        QTest::newRow("another program holds it exclusively") << "BEGIN EXCLUSIVE" << true;
    }

    void shouldTellAHeldFileFromAFreeOne()
    {
        QFETCH(QString, statement);
        QFETCH(bool, held);
        QSqlDatabase database = holder(path);
        for (const QString& part : statement.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            QSqlQuery query(database);
            QVERIFY(query.exec(part));
            query.next();
        }
        QCOMPARE(StoreBusyWait::isHeld(path), held);
        // Closing the connection ends its transaction and lock, so the same file must now count as
        // free.
        database.close();
        QVERIFY(!StoreBusyWait::isHeld(path));
    }

    void shouldTakeAMissingOrEmptyFileForFree()
    {
        QVERIFY(!StoreBusyWait::isHeld(dir.filePath(QStringLiteral("missing.sqlite"))));
        // SQLite by default creates a missing file when it opens one; the look must not leave such
        // a file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.sqlite"))));
        QFile empty(dir.filePath(QStringLiteral("empty.sqlite")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!StoreBusyWait::isHeld(empty.fileName()));
    }

    void shouldWaitWithItsNoteUntilTheFileIsFreeOrTheUserQuits_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("the other program lets go") << false;
        QTest::newRow("the user quits") << true;
    }

    void shouldWaitWithItsNoteUntilTheFileIsFreeOrTheUserQuits()
    {
        QFETCH(bool, quit);
        QSqlDatabase database = holder(path);
        QVERIFY(QSqlQuery(database).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        bool noteSeen = false;
        QTimer answer;
        // waitUntilFree() does not return while the file is held, so the answer has to come from a
        // timer that fires during the wait. It looks every 50 ms until the note is up, then stops
        // and answers once.
        connect(&answer, &QTimer::timeout, this, [&] {
            QMessageBox* note = shownNote();
            if (!note)
                return;
            noteSeen = true;
            answer.stop();
            QCOMPARE(note->buttons().size(), 1);
            QCOMPARE(note->buttons().first()->text(), QStringLiteral("Quit"));
            if (quit)
                note->buttons().first()->click();
            else
                QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        });
        answer.start(50);
        // ROLLBACK frees the file and the wait returns true; after Quit the lock is still there
        // and it returns false.
        QCOMPARE(StoreBusyWait::waitUntilFree(path), !quit);
        // Proves that the wait really went through the note and did not return early.
        QVERIFY(noteSeen);
        QVERIFY(!shownNote());
        database.close();
    }
};

QTEST_MAIN(StoreBusyWaitTest)
#include "storebusywaittest.moc"
