#pragma once
// A task written through the pool with a start, a length in minutes and the title
// "<name> <date>", in UTC. For tests that link the store library.
#include "Pool.h"
#include "Todo.h"

inline Tavix::Todo* addTimedTask(Tavix::Pool* pool, const QString& name, const QDateTime& start, int minutes,
                                 bool done = false)
{
    Tavix::Todo* task = pool->newTodo();
    task->note = name;
    task->format_string = name + QStringLiteral(" %-1%");
    task->setTimeZone(QStringLiteral("+00:00"));
    task->setStartDate(start);
    task->setEndDate(start.addSecs(60 * minutes));
    task->is_done = done;
    return task;
}
