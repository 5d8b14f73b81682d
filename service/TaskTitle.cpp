/*
 * Builds a task's display text from the store: the task is loaded, its fields are linked, and only
 * then is the text asked for.
 */
#include "TaskTitle.h"

#include "DatabaseQuery.h"
#include "Field.h"
#include "Todo.h"

#include <QList>

void TaskTitle::addFields(Tavix::DatabaseQuery* query, Tavix::Todo* todo)
{
    QList<Tavix::Field*> fields;
    query->selectFieldByTodoId(&fields, todo->todo_id);
    for (Tavix::Field* field : qAsConst(fields)) {
        if (field->is_deleted)
            delete field;
        else
            todo->addField(field);
    }
}

QString TaskTitle::read(Tavix::DatabaseQuery* query, int todoId, const QString& fallback)
{
    Tavix::Todo* todo = nullptr;
    if (!query->getTodoById(&todo, todoId) || !todo) {
        // Covers a read that fails after setting the pointer; deleting null does nothing.
        delete todo;
        return fallback;
    }
    addFields(query, todo);
    QString title = todo->readableFormatString();
    if (title.isEmpty())
        title = todo->note;
    delete todo;
    return title;
}
