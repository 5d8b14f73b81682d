/*
 * Holds a task list without making a QStandardItem per row: m_rows keeps each task, and its row
 * value is made when first read. Such a row is pending until something writes to it or sorts the
 * model; makeItem() then moves its value into a real item and blanks its entry. m_rows has to
 * match the model's top-level rows one for one, which the row signals and setTodos() see to.
 */
#include "TodoModel.h"

#include "Todo.h"
#include "TodoItemViewDelegate.h"

#include <QHash>

#include <algorithm>

// The parent also serves as the view handed to each row value.
TodoModel::TodoModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent)
    , m_view(parent)
    , m_rows(size_t(qMax(0, rows)))
{
    // Rows that come, go or move by any road keep their tasks in line.
    connect(this, &QAbstractItemModel::rowsInserted, this, &TodoModel::rowsCame);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TodoModel::rowsGone);
    connect(this, &QAbstractItemModel::rowsMoved, this, &TodoModel::rowsMovedWithin);
    connect(this, &QAbstractItemModel::modelReset, this, [this]() { m_rows.assign(size_t(rowCount()), Row()); });
}

void TodoModel::setTodos(QList<Tavix::Todo*>* todos)
{
    // The row values that were painted, by task: a task shown again takes one back with
    // its widget and picture, and its row is drawn again only if its look changed.
    QHash<Tavix::Todo*, QList<QVariant>> painted;
    // Collected before removeRows(), which empties m_rows through rowsGone(). The copies in the
    // hash keep widgets and pictures alive meanwhile.
    for (const Row& row : m_rows) {
        if (row.task && row.value.isValid() && TodoItemViewDelegate::from(row.value).widget())
            painted[row.task].append(row.value);
    }
    removeRows(0, rowCount());
    if (!todos)
        return;

    m_rows.assign(size_t(todos->size()), Row());
    for (int i = 0; i < todos->size(); ++i) {
        Row& row = m_rows[size_t(i)];
        row.task = todos->at(i);
        if (painted.isEmpty() || !row.task || row.task->is_deleted)
            continue;
        auto kept = painted.find(row.task);
        if (kept == painted.end())
            continue;
        // A task listed twice takes a separate value for each row while there are any; the entry
        // is erased with its last one, so takeFirst() never meets an empty list.
        row.value = kept->takeFirst();
        row.kept = true;
        if (kept->isEmpty())
            painted.erase(kept);
    }
    // m_rows is complete before the rows appear, so whoever reads them on rowsInserted finds the
    // tasks. The flag stops rowsCame() from adding entries again: three tasks would otherwise
    // leave six.
    m_filling = true;
    setRowCount(todos->size());
    m_filling = false;
}

QObject* TodoModel::view() const
{
    return m_view;
}

int TodoModel::pendingRow(const QModelIndex& index) const
{
    // An index of QStandardItemModel carries its parent item as internal pointer, so the
    // comparison admits top-level rows only.
    if (!index.isValid() || index.model() != this || index.column() != 0
        || index.internalPointer() != invisibleRootItem())
        return -1;
    const int row = index.row();
    if (size_t(row) >= m_rows.size() || !m_rows[size_t(row)].task || invisibleRootItem()->child(row, 0))
        return -1;
    return row;
}

QVariant TodoModel::rowValue(int row) const
{
    Row& entry = m_rows[size_t(row)];
    if (!entry.value.isValid()) {
        // Stored, so that later reads share one widget and picture.
        entry.value = TodoItemViewDelegate(entry.task, m_view).toVariant();
    } else if (entry.kept) {
        // Only the rows that are read pay for it: a page shows a few of its tasks.
        entry.kept = false;
        const TodoItemViewDelegate value = TodoItemViewDelegate::from(entry.value);
        // A reused value may still look pressed from its former place in the list.
        value.setPressed(false);
        value.refresh();
    }
    return entry.value;
}

void TodoModel::makeItem(int row)
{
    // Read first, as the next line discards the entry. The item gets the same shared value, so the
    // picture survives.
    const QVariant value = rowValue(row);
    m_rows[size_t(row)] = Row();
    auto* item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    invisibleRootItem()->setChild(row, 0, item);
}

QVariant TodoModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        const int row = pendingRow(index);
        if (row >= 0)
            return rowValue(row);
    }
    return QStandardItemModel::data(index, role);
}

QMap<int, QVariant> TodoModel::itemData(const QModelIndex& index) const
{
    QMap<int, QVariant> roles = QStandardItemModel::itemData(index);
    const int row = pendingRow(index);
    if (row >= 0)
        roles.insert(Qt::DisplayRole, rowValue(row));
    return roles;
}

bool TodoModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = pendingRow(index);
    // Needed for any role: the base class would put an empty item in the row, and the task's value
    // would no longer be found.
    if (row >= 0)
        makeItem(row);
    return QStandardItemModel::setData(index, value, role);
}

bool TodoModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles)
{
    const int row = pendingRow(index);
    if (row >= 0)
        makeItem(row);
    return QStandardItemModel::setItemData(index, roles);
}

void TodoModel::sort(int column, Qt::SortOrder order)
{
    // Sorting moves items: every row needs its own first.
    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (pendingRow(index(row, 0)) >= 0)
            makeItem(row);
    }
    QStandardItemModel::sort(column, order);
}

void TodoModel::rowsCame(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || m_filling || first < 0 || size_t(first) > m_rows.size())
        return;
    // Blank entries hold no task, so these rows are left to the base class. An insert at the very
    // end is allowed.
    m_rows.insert(m_rows.begin() + first, size_t(last - first + 1), Row());
}

void TodoModel::rowsGone(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || first < 0 || size_t(first) >= m_rows.size())
        return;
    // last is inclusive: removing rows 1 to 2 of four erases up to 3 and keeps entries 0 and 3.
    const size_t end = qMin(m_rows.size(), size_t(last) + 1);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + long(end));
}

void TodoModel::rowsMovedWithin(const QModelIndex& from, int first, int last, const QModelIndex& to, int destination)
{
    if (from.isValid() || to.isValid() || size_t(last) >= m_rows.size() || size_t(destination) > m_rows.size())
        return;
    // destination counts rows as they stood before the move. With A B C D, moving row 0 to 3 gives
    // B C A D, and moving rows 2 to 3 to 1 gives A C D B. A destination from first to last + 1
    // changes nothing.
    const auto begin = m_rows.begin();
    if (destination < first)
        std::rotate(begin + destination, begin + first, begin + last + 1);
    else if (destination > last + 1)
        std::rotate(begin + first, begin + last + 1, begin + destination);
}
