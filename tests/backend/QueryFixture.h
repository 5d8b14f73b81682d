#ifndef TAVIX_TEST_QUERYFIXTURE_H
#define TAVIX_TEST_QUERYFIXTURE_H

#include "Alarm.h"
#include "Binary.h"
#include "Field.h"
#include "FieldType.h"
#include "Query.h"
#include "Recurrence.h"
#include "Todo.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

// Records without a database, in plain lists like the pool's, and a query over them.
// The query goes first on the way out, so its occurrences leave the records they link to.
class QueryStore
{
public:
    QList<Tavix::Todo*> todos;
    QList<Tavix::Recurrence*> rules;
    QList<Tavix::Todo*> samples;
    QList<Tavix::FieldType*> types;
    std::unique_ptr<Tavix::Query> query;

    QueryStore()
        : query(new Tavix::Query(&todos, &rules))
    {
    }

    ~QueryStore()
    {
        query.reset();
        qDeleteAll(todos);
        qDeleteAll(samples);
        qDeleteAll(rules);
        qDeleteAll(types);
    }

    // A text of flags with "1" at the given positions.
    static QString flags(int size, std::initializer_list<int> set)
    {
        QString text(size, QLatin1Char('0'));
        for (int at : set)
            text[at] = QLatin1Char('1');
        return text;
    }

    Tavix::Todo* addTodo(const QDateTime& start, const QDateTime& end = QDateTime())
    {
        auto* task = new Tavix::Todo(nullptr);
        task->time_zone = QStringLiteral("+00:00");
        task->setStartDate(start);
        task->setEndDate(end.isValid() ? end : start);
        todos.append(task);
        return task;
    }

    Tavix::FieldType* addType(int id, const QString& name)
    {
        auto* type = new Tavix::FieldType(nullptr);
        type->field_type_id = id;
        type->name = name;
        types.append(type);
        return type;
    }

    static Tavix::Field* addField(Tavix::Todo* task, Tavix::FieldType* type, const QString& value)
    {
        auto* field = new Tavix::Field(nullptr);
        field->setTodo(task);
        field->setFieldType(type);
        field->setValue(value);
        return field;
    }

    // An active series whose sample starts at the wall time given in its zone, with a range
    // from the sample's start to far ahead.
    Tavix::Recurrence* addSeries(const QString& zone, const QDateTime& wallStart, Tavix::Repeats kind, int every,
                                 const QString& on = QString())
    {
        auto* sample = new Tavix::Todo(nullptr);
        sample->is_sample = true;
        sample->setTimeZone(zone);
        sample->setStartDate(QDateTime(wallStart.date(), wallStart.time(), Qt::LocalTime));
        sample->setEndDate(QDateTime(wallStart.date(), wallStart.time(), Qt::LocalTime).addSecs(3600));
        samples.append(sample);
        auto* rule = new Tavix::Recurrence(nullptr);
        rule->is_active = true;
        rule->repeats = kind;
        rule->repeats_every = every;
        rule->repeats_on = on.isNull() ? QLatin1String("") : on;
        rule->setSample(sample);
        rule->range_start = sample->start_date;
        rule->range_end = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
        rules.append(rule);
        return rule;
    }
};

#endif
