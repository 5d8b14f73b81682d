// The pool and a store that another program changes behind it: a file put in the store's
// place by rename (a sync tool, a restored backup) takes the pool's writes from then on,
// and a write that the store refuses for good is told once.
#include "Pool.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QDir>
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

void addTask(Pool& pool, const QString& note)
{
    Todo* task = pool.newTodo();
    task->note = task->format_string = note;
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

        // Made after the swap: it lands in the new file, beside what that file held.
        addTask(pool, QStringLiteral("Written after"));
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(notesIn(storePath()), QStringList({"From the backup", "Written after"}));
        QCOMPARE(replaced.size(), 1);
        // Once followed, the file is the one open.
        QVERIFY(!pool.followReplacedStore());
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
};

QTEST_MAIN(StoreReplaceTest)
#include "storereplacetest.moc"
