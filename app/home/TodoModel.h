#ifndef TAVIX_TODOMODEL_H
#define TAVIX_TODOMODEL_H

#include <QList>
#include <QStandardItemModel>

namespace Tavix {
class Todo;
}

// A task list's rows: one column, each row holding a TodoItemViewDelegate in
// Qt::DisplayRole whose widget reports to the list view given as parent.
class TodoModel : public QStandardItemModel
{
    Q_OBJECT

public:
    TodoModel(int rows, int columns, QObject* parent);

    // Replaces every row by the tasks, in list order. The list is not kept.
    void setTodos(QList<Tavix::Todo*>* todos);

    QObject* view() const;

private:
    QObject* m_view;
};

#endif
