#ifndef TAVIX_TODOITEMVIEWDELEGATE_H
#define TAVIX_TODOITEMVIEWDELEGATE_H

#include <QMetaType>
#include <QSize>

#include <memory>

class QObject;
class QPainter;
class QPixmap;
class QVariant;
class TodoItemWidget;

namespace Tavix {
class Todo;
}

// The value held by each task-list row (meta-type "TodoItemViewDelegate"): the task, its
// row widget and the row's cached picture. Copies share widget and picture; both go with
// the last copy. The widget is made on the first paint, so rows that are never painted
// cost no widget; a default-constructed value has no task and makes none.
class TodoItemViewDelegate
{
public:
    TodoItemViewDelegate();
    TodoItemViewDelegate(Tavix::Todo* task, QObject* view);

    // Registers the meta-type (once) and returns its id.
    static int metaTypeId();
    // Whether the data holds a row value, and the value it holds.
    static bool holds(const QVariant& data);
    static TodoItemViewDelegate from(const QVariant& data);
    QVariant toVariant() const;

    // Draws the row picture at (x, y), rendering the widget first when its look changed.
    void paint(QPainter* painter, int x, int y) const;
    QSize sizeHint() const;
    void setPressed(bool pressed) const;
    // Reads title and icons from the task again.
    void refresh() const;
    Tavix::Todo* todo() const;

    // The row widget, or null while the row was never painted.
    TodoItemWidget* widget() const;
    const QPixmap& cache() const;

private:
    TodoItemWidget* ensureWidget() const;

    struct Shared;
    std::shared_ptr<Shared> d;
};

Q_DECLARE_METATYPE(TodoItemViewDelegate)

#endif
