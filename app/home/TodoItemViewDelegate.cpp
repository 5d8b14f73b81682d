/*
 * Draws a task row from a picture that is rendered again only when its widget reports a changed
 * look. The state sits in one Shared block behind a shared pointer, so a const call on a copy
 * taken out of a QVariant changes the row for every copy. paint() goes through ensureWidget(),
 * while the other methods make do without a widget.
 */
#include "TodoItemViewDelegate.h"

#include "TodoItemWidget.h"

#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

// The task is a plain pointer that is neither owned nor watched here, so it must outlive the calls
// that read it; view turns null by itself when the list is destroyed.
struct TodoItemViewDelegate::Shared {
    Tavix::Todo* todo = nullptr;
    QPointer<QObject> view;
    std::unique_ptr<TodoItemWidget> widget;
    QPixmap cache;
    // Pressed before the widget existed.
    bool pressed = false;
};

TodoItemViewDelegate::TodoItemViewDelegate() : d(std::make_shared<Shared>())
{
}

TodoItemViewDelegate::TodoItemViewDelegate(Tavix::Todo* task, QObject* view) : d(std::make_shared<Shared>())
{
    d->todo = task;
    d->view = view;
}

int TodoItemViewDelegate::metaTypeId()
{
    static const int id = qRegisterMetaType<TodoItemViewDelegate>("TodoItemViewDelegate");
    return id;
}

bool TodoItemViewDelegate::holds(const QVariant& data)
{
    return data.userType() == metaTypeId();
}

TodoItemViewDelegate TodoItemViewDelegate::from(const QVariant& data)
{
    // Other data yields a value without a task, whose paint() draws nothing.
    return holds(data) ? data.value<TodoItemViewDelegate>() : TodoItemViewDelegate();
}

QVariant TodoItemViewDelegate::toVariant() const
{
    metaTypeId();
    return QVariant::fromValue(*this);
}

TodoItemWidget* TodoItemViewDelegate::ensureWidget() const
{
    if (d->widget || !d->todo)
        return d->widget.get();
    d->widget = std::make_unique<TodoItemWidget>();
    if (auto* list = qobject_cast<QListView*>(d->view.data()))
        QObject::connect(d->widget.get(), &TodoItemWidget::refresh, list, &QListView::doItemsLayout);
    d->widget->setTodo(d->todo);
    // setPressed() could only store the flag while there was no widget.
    d->widget->setPressed(d->pressed);
    // Never shown: lay it out as a shown widget would be, or its children render at 0, 0.
    d->widget->ensurePolished();
    for (QWidget* child : d->widget->findChildren<QWidget*>())
        child->ensurePolished();
    d->widget->adjustSize();
    d->widget->resize(d->widget->minimumSize());
    d->widget->layout()->activate();
    d->widget->setAttribute(Qt::WA_OpaquePaintEvent);
    return d->widget.get();
}

void TodoItemViewDelegate::paint(QPainter* painter, int x, int y) const
{
    TodoItemWidget* widget = ensureWidget();
    if (!widget)
        return;
    if (widget->isDirty() || d->cache.isNull()) {
        d->cache = QPixmap(widget->size());
        d->cache.fill(Qt::transparent);
        widget->render(&d->cache, QPoint(0, 0), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        // Cleared after rendering, because a resize delivered by render() marks the widget dirty
        // again.
        widget->clearDirty();
    }
    painter->drawPixmap(x, y, d->cache);
}

QSize TodoItemViewDelegate::sizeHint() const
{
    // Sizing makes no widget: a row not yet painted reports 785 by 80.
    if (d->widget)
        return d->widget->size();
    return QSize(TodoItemWidget::LandscapeWidth, TodoItemWidget::RowHeight);
}

void TodoItemViewDelegate::setPressed(bool pressed) const
{
    d->pressed = pressed;
    if (d->widget)
        d->widget->setPressed(pressed);
}

void TodoItemViewDelegate::refresh() const
{
    // A row without a widget has nothing to reread; ensureWidget() reads the task when it makes
    // one.
    if (d->todo && d->widget)
        d->widget->setTodo(d->todo);
}

Tavix::Todo* TodoItemViewDelegate::todo() const
{
    return d->todo;
}

TodoItemWidget* TodoItemViewDelegate::widget() const
{
    return d->widget.get();
}

const QPixmap& TodoItemViewDelegate::cache() const
{
    return d->cache;
}
