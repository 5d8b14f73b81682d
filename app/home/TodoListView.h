#ifndef TAVIX_TODOLISTVIEW_H
#define TAVIX_TODOLISTVIEW_H

#include <QListView>
#include <QPoint>

#include "Todo.h"

using Tavix::Todo;

// A task list: rows painted from their cached pictures, scrolled kinetically, and a
// release that ends a tap on a row reported as todoClicked() with the row's task. A
// gesture that moved 30 px or more (Manhattan), or that the kinetic scroller took over,
// is a drag and reports nothing.
class TodoListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int DragDistance = 30;

    explicit TodoListView(QWidget* parent = nullptr);

    // Gives the remembered row its pressed look again after a refill of the model.
    void restoreHighlight();
    QModelIndex lastIndex() const;

signals:
    void indexChanged(const QModelIndex& current, const QModelIndex& previous);
    void todoClicked(Todo* task);

public slots:
    void indexClicked(const QModelIndex& index);
    void listItemClicked(const QModelIndex& current, const QModelIndex& previous);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void resetGesture();

    QModelIndex m_lastIndex;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragged = false;
};

#endif
