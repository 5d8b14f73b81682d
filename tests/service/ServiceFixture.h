/*
 * Gives the service's tests a real SQLite store to fill and read, a local server that keeps what
 * is sent to it, and a way to write the user's settings. The add methods for tasks and alarms
 * return the new row's id, which the other methods take to hang alarms and fields on a task or to
 * read a column back. CommandSink lists a connection's bytes only once the sender has hung up, so
 * a test must let the event loop run before it looks at them.
 */
#ifndef TAVIX_TEST_SERVICEFIXTURE_H
#define TAVIX_TEST_SERVICEFIXTURE_H

#include "DateText.h"
#include "Paths.h"
#include "SqliteConnector.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QSqlQuery>
#include <QVariant>

// The user's store (~/.tavix/tavix_db.sqlite of the test's HOME), or another file given with
// a connection name of its own, with the real schema, filled and read with plain SQL the
// way the main program leaves its rows.
class ServiceStore
{
public:
    // The comma operator makes the folder first and drops mkpath()'s result, then picks the path.
    // The order matters: SQLite creates a missing file, but not a missing folder.
    ServiceStore(const QString& path = QString(), const QString& connectionName = QStringLiteral("fixture"))
        : connector((QDir().mkpath(Tavix::Paths::userDataDir()), path.isEmpty() ? Tavix::Paths::databaseFile() : path),
                    connectionName)
    {
        // A vacuum rewrites the whole file and needs it unlocked, which another connection to the
        // same store could prevent.
        connector.setVacuumOnClose(false);
    }

    // Empties the tables for the next case.
    void clear()
    {
        // Goes first, since a trigger that a case has set up to make writes fail could also stop
        // the deletes below.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS failing"));
        for (const char* table : {"ALARM", "TODO_PROJECT", "FIELD"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    bool exec(const QString& sql)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        return query.exec(sql);
    }

    // A statement that fails and one that finds no row both give an invalid QVariant, which
    // toInt() turns into 0.
    QVariant cell(const QString& sql)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    int addTask(const QString& note, const QString& zone = QStringLiteral("+05:00"), bool done = false,
                const QString& format = QString())
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        query.prepare(QStringLiteral(
            "INSERT INTO TODO_PROJECT (start_date, end_date, time_zone, last_mod_date, creation_date, is_done, note, "
            "format_string, is_deleted, recurrence_id, is_sample) VALUES ('2026-06-01 08:00:00.000', "
            "'2026-06-01 09:00:00.000', :zone, '2026-01-01 00:00:00.000', '2026-01-01 00:00:00.000', :done, :note, "
            ":format, 0, -1, 0)"));
        query.bindValue(QStringLiteral(":zone"), zone);
        query.bindValue(QStringLiteral(":done"), done ? 1 : 0);
        query.bindValue(QStringLiteral(":note"), note);
        // The default, a null QString, is stored as NULL and not as an empty text.
        query.bindValue(QStringLiteral(":format"), format);
        return query.exec() ? query.lastInsertId().toInt() : -1;
    }

    int addAlarm(int todoId, const QDateTime& when, bool active = true, int snoozeInterval = 300,
                 bool deleted = false)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        query.prepare(QStringLiteral(
            "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, is_deleted) "
            "VALUES (:todo, '2026-01-01 00:00:00.000', :time, :active, 0, :interval, :deleted)"));
        query.bindValue(QStringLiteral(":todo"), todoId);
        // Stored as the text that the program's own formatter gives, not in a form of the
        // fixture's own.
        query.bindValue(QStringLiteral(":time"), Tavix::DateText::format(when));
        query.bindValue(QStringLiteral(":active"), active ? 1 : 0);
        query.bindValue(QStringLiteral(":interval"), snoozeInterval);
        query.bindValue(QStringLiteral(":deleted"), deleted ? 1 : 0);
        return query.exec() ? query.lastInsertId().toInt() : -1;
    }

    // The value is filled in last, so a "%1" within it stays as it is; filled in earlier, the next
    // arg() would replace it.
    bool addField(int todoId, int type, const QString& value)
    {
        return exec(QStringLiteral("INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, is_deleted) "
                                   "VALUES (%1, %2, '2026-01-01 00:00:00.000', '%3', 0)")
                        .arg(todoId)
                        .arg(type)
                        .arg(value));
    }

    // A field that links the task to a contact ("QCONTACTLOCALID:<id>").
    bool addContactField(int todoId, const QString& contactId, bool deleted = false)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        query.prepare(QStringLiteral("INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, contact_id, "
                                     "is_deleted) VALUES (:todo, 1, '2026-01-01 00:00:00.000', 'Anna', :contact, "
                                     ":deleted)"));
        query.bindValue(QStringLiteral(":todo"), todoId);
        query.bindValue(QStringLiteral(":contact"), contactId);
        query.bindValue(QStringLiteral(":deleted"), deleted ? 1 : 0);
        return query.exec();
    }

    // A column's name can't be bound like a value, so it goes into the text: alarm 4 and "snooze"
    // give "SELECT snooze FROM ALARM WHERE alarm_id = 4".
    QVariant alarmColumn(int alarmId, const QString& column)
    {
        return cell(QStringLiteral("SELECT %1 FROM ALARM WHERE alarm_id = %2").arg(column).arg(alarmId));
    }

    QVariant taskColumn(int todoId, const QString& column)
    {
        return cell(QStringLiteral("SELECT %1 FROM TODO_PROJECT WHERE todo_id = %2").arg(column).arg(todoId));
    }

    Tavix::SqliteConnector connector;
};

// Stands in for the main program's command server "TavixLocalService": keeps what each
// connection sent.
class CommandSink : public QObject
{
public:
    CommandSink()
    {
        const QString path = Tavix::Paths::socketPath(QStringLiteral("TavixLocalService"));
        // A socket file left behind by a run that crashed would make listen() fail.
        QLocalServer::removeServer(path);
        server.listen(path);
        connect(&server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                // One buffer for each connection, on the heap because it must outlive this lambda;
                // the disconnected handler frees it.
                auto* data = new QByteArray;
                connect(socket, &QLocalSocket::readyRead, this, [socket, data] { *data += socket->readAll(); });
                // Takes what is still unread, then lists the whole: "AB" and "CD" sent apart
                // become one "ABCD". A connection that sent nothing adds an empty entry, and the
                // entries stand in the order of hanging up.
                connect(socket, &QLocalSocket::disconnected, this, [this, socket, data] {
                    *data += socket->readAll();
                    messages.append(*data);
                    delete data;
                    // Not deleted at once, as the socket is still in the middle of emitting this
                    // signal.
                    socket->deleteLater();
                });
            }
        });
    }

    QLocalServer server;
    QList<QByteArray> messages;
};

// The shared settings store the service reads.
inline void setSetting(const QString& key, const QVariant& value)
{
    // A local object, so the change is written out at the latest when the function returns.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dravmoor"),
                       QStringLiteral("Tavix"));
    // An invalid QVariant removes the key, which lets a test put back the state of a setting never
    // made.
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

#endif
