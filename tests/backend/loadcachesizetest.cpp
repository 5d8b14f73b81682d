#include "LoadCacheSize.h"

#include <QTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using Tavix::LoadCacheSize;

class LoadCacheSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cache"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("store.sqlite")));
        QVERIFY(m_db.open());
    }

    void cleanup()
    {
        m_db.close();
        // Drops the last handle to the connection first; removeDatabase warns that the connection
        // is still in use while a QSqlDatabase refers to it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cache"));
    }

    // During a load the cache holds a few pages; afterwards it has the size it had, in
    // pages or in KiB.
    void shouldKeepFewPagesWhileALoadRunsAndGiveTheSizeBack_data()
    {
        QTest::addColumn<int>("former");
        QTest::newRow("default, in KiB") << -2000;
        QTest::newRow("pages") << 500;
        QTest::newRow("fewer pages than a load keeps") << 4;
    }

    void shouldKeepFewPagesWhileALoadRunsAndGiveTheSizeBack()
    {
        QFETCH(int, former);
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = %1").arg(former)));
        {
            // The inner block bounds the object's life, so its destructor has run before the
            // former size is compared.
            const LoadCacheSize load(&m_db);
            QCOMPARE(cacheSize(), int(LoadCacheSize::LoadPages));
        }
        QCOMPARE(cacheSize(), former);
    }

    void shouldLeaveAClosedOrMissingConnectionAlone()
    {
        const LoadCacheSize none(nullptr);
        m_db.close();
        const LoadCacheSize closed(&m_db);
        QVERIFY(!m_db.isOpen());
    }

private:
    int cacheSize()
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("PRAGMA cache_size")) || !query.next())
            return 0;
        return query.value(0).toInt();
    }

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

QTEST_GUILESS_MAIN(LoadCacheSizeTest)
#include "loadcachesizetest.moc"
