#include "TodoModel.h"

#include "TodoItemViewDelegate.h"

TodoModel::TodoModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent)
    , m_view(parent)
{
}

void TodoModel::setTodos(QList<Tavix::Todo*>* todos)
{
    removeRows(0, rowCount());
    if (!todos)
        return;
    setRowCount(todos->size());
    for (int i = 0; i < todos->size(); ++i)
        setData(index(i, 0), TodoItemViewDelegate(todos->at(i), m_view).toVariant(), Qt::DisplayRole);
}

QObject* TodoModel::view() const
{
    return m_view;
}
