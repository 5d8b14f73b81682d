#include "TodoItemDelegate.h"

#include "TodoItemViewDelegate.h"

#include <QWidget>

TodoItemDelegate::TodoItemDelegate(QObject* parent) : QItemDelegate(parent)
{
}

void TodoItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    if (!TodoItemViewDelegate::holds(data)) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // The row lands where the list's own parent places it: the list form's margins
    // shift it right and down.
    QPoint at = option.rect.topLeft();
    // The parent given to the constructor is taken for the list; if it is no widget, or has no
    // parent widget, the row stays at option.rect.
    auto* view = qobject_cast<QWidget*>(parent());
    if (view && view->parentWidget())
        at = view->mapTo(view->parentWidget(), at);
    // A copy is enough here: it shares the row's picture, so what is rendered now serves the next
    // paint.
    TodoItemViewDelegate::from(data).paint(painter, at.x(), at.y());
}

QSize TodoItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    if (!TodoItemViewDelegate::holds(data))
        return QItemDelegate::sizeHint(option, index);
    return TodoItemViewDelegate::from(data).sizeHint();
}
