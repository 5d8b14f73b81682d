/*
 * Tells taps from drags in the viewport's mouse events and keeps the pressed look of the rows in
 * step. Row values read from the model are copies that share their state, so setPressed() on a
 * local copy changes the row itself, and a viewport update then shows it. The last row handled by
 * indexClicked() is remembered, so that restoreHighlight() can mark it again after a refill.
 */
#include "TodoListView.h"

#include "TodoItemDelegate.h"
#include "TodoItemViewDelegate.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>

TodoListView::TodoListView(QWidget* parent) : QListView(parent)
{
    connect(this, &QAbstractItemView::clicked, this, &TodoListView::indexClicked);
    // The list is passed as parent because the delegate works out the row offset from it.
    setItemDelegate(new TodoItemDelegate(this));
    connect(this, &TodoListView::indexChanged, this, &TodoListView::listItemClicked);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
}

QModelIndex TodoListView::lastIndex() const
{
    return m_lastIndex;
}

void TodoListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    emit indexChanged(current, previous);
}

// Takes the pressed look off the row that was current before. With no previous row the index is
// invalid, its data is empty and only the repaint is left.
void TodoListView::listItemClicked(const QModelIndex&, const QModelIndex& previous)
{
    const QVariant data = previous.data(Qt::DisplayRole);
    if (TodoItemViewDelegate::holds(data)) {
        const TodoItemViewDelegate row = TodoItemViewDelegate::from(data);
        row.setPressed(false);
        row.refresh();
    }
    viewport()->update();
}

void TodoListView::indexClicked(const QModelIndex& index)
{
    // Only the row and column numbers of the remembered index are used, and a new index is made
    // from them, since the model may have been refilled since the click.
    if (model() && m_lastIndex.isValid() && m_lastIndex.row() < model()->rowCount()) {
        const QVariant last = model()->index(m_lastIndex.row(), m_lastIndex.column()).data(Qt::DisplayRole);
        if (TodoItemViewDelegate::holds(last)) {
            const TodoItemViewDelegate row = TodoItemViewDelegate::from(last);
            row.setPressed(false);
            row.refresh();
        }
    }
    const QVariant data = index.data(Qt::DisplayRole);
    if (TodoItemViewDelegate::holds(data)) {
        const TodoItemViewDelegate row = TodoItemViewDelegate::from(data);
        // Set after the old row was released, so a second click on the same row leaves it pressed.
        row.setPressed(true);
        row.refresh();
        // A click on a row without a row value leaves the earlier one remembered.
        m_lastIndex = index;
    }
    viewport()->update();
}

void TodoListView::restoreHighlight()
{
    // A plain row number: the same row of the new contents, if there is one.
    if (!model() || !m_lastIndex.isValid() || m_lastIndex.row() >= model()->rowCount())
        return;
    const QVariant data = model()->index(m_lastIndex.row(), m_lastIndex.column()).data(Qt::DisplayRole);
    if (!TodoItemViewDelegate::holds(data))
        return;
    const TodoItemViewDelegate row = TodoItemViewDelegate::from(data);
    row.setPressed(true);
    row.refresh();
    viewport()->update();
}

void TodoListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
}

bool TodoListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Recorded on every list: a list that can scroll leaves the dragging to the
        // kinetic scroller, but a hand that wanders 30 px is no tap there either.
        m_pressPos = static_cast<QMouseEvent*>(event)->pos();
        m_pressed = true;
        m_dragged = false;
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The mark stays once set: a hand that wanders off and returns to where it began still
        // made a drag. A move of 20 across and 10 down counts as 30 and is a drag; 15 and 14 make
        // 29 and can still be a tap.
        if (m_pressed && (mouse->pos() - m_pressPos).manhattanLength() >= DragDistance)
            m_dragged = true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Measured again at the release, as the last stretch may have come without a move event.
        if (m_pressed && (mouse->pos() - m_pressPos).manhattanLength() >= DragDistance)
            m_dragged = true;
        // A flick: the scroller took the gesture over. In Qt 5 it then sends the view a
        // release far outside, and the real release never arrives.
        QScroller* scroller = QScroller::hasScroller(viewport()) ? QScroller::scroller(viewport()) : nullptr;
        if (scroller && scroller->state() != QScroller::Inactive)
            m_dragged = true;
        const bool tap = m_pressed && !m_dragged && viewport()->rect().contains(mouse->pos());
        const QVariant data = indexAt(mouse->pos()).data(Qt::DisplayRole);
        resetGesture();
        if (tap && TodoItemViewDelegate::holds(data)) {
            const TodoItemViewDelegate row = TodoItemViewDelegate::from(data);
            row.setPressed(true);
            row.refresh();
            viewport()->update();
            emit todoClicked(row.todo());
            // The release ends here and does not reach QListView, so no clicked() follows from it.
            return true;
        }
        return QListView::viewportEvent(event);
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void TodoListView::resetGesture()
{
    m_pressPos = QPoint();
    m_pressed = false;
    m_dragged = false;
}
