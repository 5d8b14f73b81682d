#ifndef TAVIX_HIDDENTASKLIST_H
#define TAVIX_HIDDENTASKLIST_H

#include <QListView>

namespace Tavix {
class Todo;
}

// The tasks behind a "+N", to pick one from: a popup list under the window's frame, as
// high as its rows need or as the window has room for, scrolling through every task. A
// title is read only when its row shows, so a list of fifty thousand opens at once. The
// rows scroll under a dragging finger; Back and Escape close the list alone.
class HiddenTaskList : public QListView
{
    Q_OBJECT

public:
    HiddenTaskList(const QList<Tavix::Todo*>& tasks, QWidget* parent);

    // Shows the list with its top left at a point of the screen, no lower than bottom.
    void popUp(const QPoint& topLeft, int bottom);

signals:
    // A tap on a task that is still there; the list closes.
    void chosen(Tavix::Todo* todo);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The finger's press in the viewport and the scroll it found; a press that has moved
    // beyond the drag distance drags the rows and chooses nothing.
    QPoint m_pressAt;
    int m_pressScroll = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

#endif
