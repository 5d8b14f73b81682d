#ifndef TAVIX_HIDDENTASKLIST_H
#define TAVIX_HIDDENTASKLIST_H

#include <QListView>
#include <QPointer>

class FingerClock;
class QScroller;

namespace Tavix {
class Todo;
}

// The tasks behind a "+N", to pick one from: a popup list under the window's frame, as
// high as its rows need or as the window has room for, scrolling through every task. A
// title is read only when its row shows, so a list of fifty thousand opens at once. The
// rows scroll under a dragging finger and glide on after a flick; Back and Escape close
// the list alone.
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
    // Hands the scroller the release it was kept from until its frame had moved the rows.
    void handOverRelease();

    // The finger's press in the viewport; a press that has moved beyond the drag distance
    // drags the rows and chooses nothing, and so does a press that stopped a glide.
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_stoppedGlide = false;
    // Moves the rows for the finger and glides them on; a child of the viewport.
    QPointer<QScroller> m_scroller;
    // The time of the finger's moves, from which the scroller reads a flick's speed.
    FingerClock* m_fingerClock = nullptr;
    // The scroller moves the rows for the finger at its next frame, and forgets whatever a
    // release finds not moved yet: a busy program hears a quick drag's press, moves and
    // release together, and the rows would not move at all. Such a release waits for the
    // frame that moves them.
    bool m_dragUnmoved = false;
    bool m_releaseHeld = false;
    QPoint m_releaseAt;
    qint64 m_releaseTime = 0;
};

#endif
