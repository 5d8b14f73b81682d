#ifndef TAVIX_TEST_STOREFILEFIXTURE_H
#define TAVIX_TEST_STOREFILEFIXTURE_H

#include "SqliteConnector.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

// Task store files in the states a program may find them in: sound, cut short, partly
// overwritten, not a database at all, or held locked by another connection.
namespace StoreFiles {

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs one statement on a plain connection of its own (never compacted at close) and
// returns the first column of its first row.
inline QVariant cell(const QString& path, const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storefile-probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storefile-probe"));
    return value;
}

// The bytes of a sound task database holding the given number of tasks.
inline QByteArray soundDatabase(int tasks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.sqlite"));
    {
        Tavix::SqliteConnector connector(path, QStringLiteral("storefile-seed"));
        QSqlQuery* query = connector.getQSqlQuery();
        connector.startTransaction();
        query->prepare(QStringLiteral("INSERT INTO TODO_PROJECT (note, is_deleted, is_sample, recurrence_id) "
                                      "VALUES (?, 0, 0, -1)"));
        for (int i = 0; i < tasks; ++i) {
            query->addBindValue(QStringLiteral("task %1 with a note long enough to fill some pages").arg(i));
            query->exec();
        }
        connector.endTransaction();
    }
    return read(path);
}

// A sound database whose task table's first page is overwritten: the schema reads, the
// tasks do not.
inline QByteArray databaseWithDamagedTasks(int tasks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.sqlite"));
    write(path, soundDatabase(tasks));
    const int pageSize = cell(path, QStringLiteral("PRAGMA page_size")).toInt();
    const int root = cell(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='TODO_PROJECT'")).toInt();
    QByteArray bytes = read(path);
    for (int i = (root - 1) * pageSize; i < root * pageSize && i < bytes.size(); ++i)
        bytes[i] = char(0xa5 ^ (i * 31));
    return bytes;
}

// Bytes that are no database: not even its header.
inline QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

// Holds another connection's exclusive lock on a database file while it lives, or until
// release().
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString& path)
        : m_name(QStringLiteral("storefile-lock"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~ExclusiveLock()
    {
        release();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            QSqlQuery(QSqlDatabase::database(m_name, false)).exec(QStringLiteral("ROLLBACK"));
        m_held = false;
    }

private:
    QString m_name;
    bool m_held = false;
};

} // namespace StoreFiles

#endif
