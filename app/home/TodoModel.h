#ifndef TAVIX_TODOMODEL_H
#define TAVIX_TODOMODEL_H

#include <QList>
#include <QStandardItemModel>

#include <vector>

namespace Tavix {
class Todo;
}

// A task list's rows: one column, each row holding a TodoItemViewDelegate in
// Qt::DisplayRole whose widget reports to the list view given as parent.
//
// A page can hold every task of the store, so a row gets its item only when something
// writes to it: until then the model keeps just the row's task and makes its row value
// the first time the row's data is read.
class TodoModel : public QStandardItemModel
{
    Q_OBJECT

public:
    TodoModel(int rows, int columns, QObject* parent);

    // Replaces every row by the tasks, in list order. The list is not kept. A task shown
    // before keeps its row picture, so a list read again paints at once.
    void setTodos(QList<Tavix::Todo*>* todos);

    QObject* view() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        Tavix::Todo* task = nullptr;
        // The row value, made on first read.
        QVariant value;
        // A value kept from the page before, brought up to date on first read.
        bool kept = false;
    };

    // The row of the index when it is a row that holds a task but no item yet, else -1.
    int pendingRow(const QModelIndex& index) const;
    QVariant rowValue(int row) const;
    // Gives the row its item, holding its row value.
    void makeItem(int row);

    void rowsCame(const QModelIndex& parent, int first, int last);
    void rowsGone(const QModelIndex& parent, int first, int last);
    void rowsMovedWithin(const QModelIndex& from, int first, int last, const QModelIndex& to, int destination);

    QObject* m_view;
    mutable std::vector<Row> m_rows;
    bool m_filling = false;
};

#endif
