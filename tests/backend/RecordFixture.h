#ifndef TAVIX_TEST_RECORDFIXTURE_H
#define TAVIX_TEST_RECORDFIXTURE_H

#include "Alarm.h"
#include "DatabaseQuery.h"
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

    bool exec(const QString& sql)
    {
        QSqlQuery query(*connector.getQSqlDatabase());
        return query.exec(sql);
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

// Every live task, alarm and rule read back with the row loader, then linked the way the
// pool links a fresh load (instants kept) and marked stored.
class LoadedStore
{
public:
    std::vector<std::unique_ptr<Tavix::Todo>> todos;
    std::vector<std::unique_ptr<Tavix::Alarm>> alarms;
    std::vector<std::unique_ptr<Tavix::Recurrence>> rules;

    explicit LoadedStore(Tavix::DatabaseConnector* connector)
    {
        using namespace Tavix;
        DatabaseQuery loader(connector);
        QList<Todo*> loadedTodos;
        QList<Alarm*> loadedAlarms;
        QList<Recurrence*> loadedRules;
        loader.loadTodos(&loadedTodos, nullptr, false);
        loader.loadSamples(&loadedTodos, false);
        loader.loadAlarms(&loadedAlarms, false);
        loader.loadRecurrences(&loadedRules, false);
        QMap<int, Todo*> byId;
        for (Todo* todo : loadedTodos) {
            byId.insert(todo->todo_id, todo);
            todos.emplace_back(todo);
        }
        for (Alarm* alarm : loadedAlarms) {
            alarms.emplace_back(alarm);
            if (Todo* todo = byId.value(alarm->todo_id))
                alarm->setTodo(todo, KeepInstant);
        }
        for (Recurrence* rule : loadedRules) {
            rules.emplace_back(rule);
            if (Todo* sample = byId.value(rule->sample_id))
                rule->setSample(sample, KeepInstant);
        }
        markStored(todos);
        markStored(alarms);
        markStored(rules);
    }

    ~LoadedStore()
    {
        // Alarms first (they leave their tasks), then the tasks, then the rules.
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
