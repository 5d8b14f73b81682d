#ifndef TAVIX_TEST_ALARMSFIXTURE_H
#define TAVIX_TEST_ALARMSFIXTURE_H

#include "Alarm.h"
#include "Config.h"
#include "Pool.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "Todo.h"

#include <QFont>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <QWidget>
#include <QTest>

// The store on the test's own per-user database, with the default settings, after the
// program's own start-up.
namespace AlarmsFixture {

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

// A stored task of the zone starting at the UTC instant, one hour long.
inline Tavix::Todo* storeTodo(const QDateTime& startUtc, const QString& zone = QStringLiteral("+00:00"))
{
    Tavix::Pool* p = pool();
    Tavix::Todo* todo = p->newTodo();
    todo->format_string = QStringLiteral("Meet Anna");
    todo->note = todo->format_string;
    todo->setTimeZone(zone);
    todo->setStartDate(startUtc.toUTC());
    todo->setEndDate(startUtc.toUTC().addSecs(3600));
    p->synchronizeToDatabase();
    return todo;
}

// Gives the task a stored alarm seconds before its start.
inline Tavix::Alarm* storeAlarm(Tavix::Todo* todo, int secondsBefore, int snoozeInterval, bool active = true)
{
    Tavix::Pool* p = pool();
    Tavix::Alarm* alarm = p->newAlarm();
    todo->addAlarm(alarm);
    alarm->setAlarmTime(todo->startDate(Tavix::Utc).addSecs(-secondsBefore));
    alarm->is_active = active;
    alarm->snooze_interval = snoozeInterval;
    alarm->modified();
    p->synchronizeToDatabase();
    return alarm;
}

// One row of a table as column name to value.
inline QVariantMap row(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    QVariantMap out;
    if (!query.exec(sql) || !query.next())
        return out;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        out.insert(record.fieldName(i), query.value(i));
    return out;
}

// The class of the form's child of that object name, empty when it has none.
inline QString kindOfChild(const QWidget& form, const QString& name)
{
    const QWidget* child = form.findChild<QWidget*>(name);
    return child ? QString::fromLatin1(child->metaObject()->className()) : QString();
}

inline int count(const QString& sql)
{
    QSqlQuery query(*pool()->connector->getQSqlDatabase());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace AlarmsFixture

#endif
