/*
 * Checks which files may be opened as the task store, and that a reason is given exactly when one
 * is refused. Each row names a kind of file, which the test builds in a temporary folder of its
 * own before asking mayOpen().
 */
#include "SqliteConnector.h"
#include "StoreFileCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class StoreFileCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldOpenOnlyFilesThatCanBeTheStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mayOpen");

        QTest::newRow("missing: made at start") << "missing" << true;
        QTest::newRow("empty: a new database") << "empty" << true;
        QTest::newRow("a task database") << "database" << true;
        QTest::newRow("garbage") << "garbage" << false;
        QTest::newRow("shorter than the header") << "short" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("unreadable") << "unreadable" << false;
    }

    void shouldOpenOnlyFilesThatCanBeTheStore()
    {
        QFETCH(QString, kind);
        QFETCH(bool, mayOpen);
        if (kind == "unreadable" && ::geteuid() == 0)
            QSKIP("the superuser reads every file");

        QTemporaryDir dir;
        const QString path = dir.filePath("tavix_db.sqlite");
        QFile file(path);
        // The other kinds must not be created here: "missing" has to stay absent, and a file would
        // stand in the way of the folder.
        if (kind == "empty" || kind == "garbage" || kind == "short" || kind == "unreadable")
            QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "garbage" || kind == "unreadable")
            file.write(QByteArray(4096, '\x5a'));
        // Six bytes that start like SQLite's 16-byte header string: a right beginning is not
        // enough.
        if (kind == "short")
            file.write("SQLite");
        file.close();
        if (kind == "unreadable")
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        // The connector lives only in this block, so it is gone before mayOpen() looks at the
        // file.
        if (kind == "database") {
            Tavix::SqliteConnector connector(path, QStringLiteral("check"));
            QVERIFY(connector.getQSqlDatabase());
        }

        QString reason;
        QCOMPARE(StoreFileCheck::mayOpen(path, &reason), mayOpen);
        QCOMPARE(reason.isEmpty(), mayOpen);
    }
};

QTEST_GUILESS_MAIN(StoreFileCheckTest)
#include "storefilechecktest.moc"
