#ifndef TAVIX_TEST_ATTACHMENTSFIXTURE_H
#define TAVIX_TEST_ATTACHMENTSFIXTURE_H

#include "Binary.h"
#include "Config.h"
#include "NoteBanner.h"
#include "Pool.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "Todo.h"

#include <QApplication>
#include <QFont>
#include <QHideEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

// The store on the test's own per-user database, the default settings after the
// program's own start-up; rows read back straight from the file.
namespace AttachmentsFixture {

inline Tavix::Pool* pool()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->started) {
        Config::instance()->load();
        Startup::prepareApplication();
        pool->start();
    }
    return pool;
}

inline Tavix::Todo* storeTodo(const QString& note)
{
    Tavix::Todo* todo = pool()->newTodo();
    todo->note = note;
    todo->modified();
    pool()->synchronizeToDatabase();
    return todo;
}

inline QList<QVariantMap> rows(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    QList<QVariantMap> out;
    if (!query.exec(sql))
        return out;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        out.append(row);
    }
    return out;
}

inline int count(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// The stored attachments of a task, in the order they were made.
inline QList<QVariantMap> binaryRows(const Tavix::Todo* todo)
{
    return rows(QStringLiteral("SELECT * FROM BINARY WHERE todo_id=%1 ORDER BY binary_id").arg(todo->todo_id));
}

// Whether a system note with that text shows now (the banner of a desktop without the
// note service).
inline bool noteShown(const QString& text)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* banner = qobject_cast<Tavix::NoteBanner*>(widget);
        if (banner && banner->text() == text)
            return true;
    }
    return false;
}

// What the window manager does to a minimised window: a spontaneous hide event, which
// leaves the widget visible to the program. (sendEvent() would clear the flag.)
inline void hideSpontaneously(QWidget* widget)
{
    QHideEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

} // namespace AttachmentsFixture

#endif
