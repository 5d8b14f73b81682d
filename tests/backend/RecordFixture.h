#ifndef TAVIX_TEST_RECORDFIXTURE_H
#define TAVIX_TEST_RECORDFIXTURE_H

#include "Alarm.h"
#include "DateText.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "Todo.h"

#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <time.h>

// A fresh database file with the real schema, and plain SQL probes into it.
class RecordDatabase
{
public:
    explicit RecordDatabase(const QString& name = QStringLiteral("records"))
        : connector(m_dir.filePath(name + QStringLiteral(".sqlite")), name)
    {
    }

    // The first column of the first row of a statement, or an invalid value.
    QVariant cell(const QString& sql)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    int count(const QString& table, const QString& where = QString())
    {
        return cell(QStringLiteral("SELECT COUNT(*) FROM ") + table
                    + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)).toInt();
    }

private:
    QTemporaryDir m_dir;

public:
    Tavix::SqliteConnector connector;
};

// Points the device's zone elsewhere for the life of the object.
class DeviceZone
{
public:
    explicit DeviceZone(const QByteArray& zone)
        : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceZone()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// A small stand-in for the row loader: builds tasks, alarms and rules from their rows the
// way the loader does, then links them after a load (instants kept) and marks them stored.
class TestLoader
{
public:
    std::vector<std::unique_ptr<Tavix::Todo>> todos;
    std::vector<std::unique_ptr<Tavix::Alarm>> alarms;
    std::vector<std::unique_ptr<Tavix::Recurrence>> rules;

    explicit TestLoader(Tavix::DatabaseConnector* connector)
    {
        using namespace Tavix;
        QSqlQuery query(*connector->getQSqlDatabase());
        query.exec(QStringLiteral("SELECT todo_id,start_date,end_date,time_zone,is_sample,recurrence_id "
                                  "FROM TODO_PROJECT WHERE is_deleted=0 ORDER BY todo_id"));
        QMap<int, Todo*> byId;
        while (query.next()) {
            auto todo = std::make_unique<Todo>(connector);
            todo->todo_id = query.value(0).toInt();
            todo->setTimeZone(query.value(3).toString());
            todo->setStartDate(DateText::parse(query.value(1).toString()));
            todo->setEndDate(DateText::parse(query.value(2).toString()));
            todo->recurrence_id = query.value(5).toInt();
            todo->is_sample = query.value(4).toBool();
            byId.insert(todo->todo_id, todo.get());
            todos.push_back(std::move(todo));
        }
        query.exec(QStringLiteral("SELECT alarm_id,todo_id,alarm_time,is_active FROM ALARM WHERE is_deleted=0 ORDER BY alarm_id"));
        while (query.next()) {
            auto alarm = std::make_unique<Alarm>(connector);
            alarm->alarm_id = query.value(0).toInt();
            alarm->todo_id = query.value(1).toInt();
            alarm->setAlarmTime(DateText::parse(query.value(2).toString()));
            alarm->is_active = query.value(3).toBool();
            alarms.push_back(std::move(alarm));
        }
        query.exec(QStringLiteral("SELECT recurrence_id,sample_id,range_start,range_end,instancing_date "
                                  "FROM RECURRENCE WHERE is_deleted=0 ORDER BY recurrence_id"));
        while (query.next()) {
            auto rule = std::make_unique<Recurrence>(connector);
            rule->recurrence_id = query.value(0).toInt();
            rule->sample_id = query.value(1).toInt();
            rule->setRangeStart(DateText::parse(query.value(2).toString()));
            rule->setRangeEnd(DateText::parse(query.value(3).toString()));
            rule->setInstancingDate(DateText::parse(query.value(4).toString()));
            rules.push_back(std::move(rule));
        }
        for (auto& alarm : alarms) {
            if (Todo* todo = byId.value(alarm->todo_id))
                alarm->setTodo(todo, KeepInstant);
        }
        for (auto& rule : rules) {
            if (Todo* sample = byId.value(rule->sample_id))
                rule->setSample(sample, KeepInstant);
        }
        markStored(todos);
        markStored(alarms);
        markStored(rules);
    }

    ~TestLoader()
    {
        // Tasks first (their alarms go with them), then the rules.
        alarms.clear();
        todos.clear();
        rules.clear();
    }

    Tavix::Todo* todo(int id) const
    {
        for (const auto& todo : todos) {
            if (todo->todo_id == id)
                return todo.get();
        }
        return nullptr;
    }

private:
    template<typename T>
    static void markStored(std::vector<std::unique_ptr<T>>& records)
    {
        for (auto& record : records) {
            record->is_new = false;
            record->synchronized = true;
        }
    }
};

#endif
