#ifndef TAVIX_TODOITEMDELEGATE_H
#define TAVIX_TODOITEMDELEGATE_H

#include <QItemDelegate>

// Paints and sizes task-list rows from their TodoItemViewDelegate; other data is painted
// the plain way.
class TodoItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TodoItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#endif
