#ifndef TAVIX_CONTAINERDRAG_H
#define TAVIX_CONTAINERDRAG_H

#include <QPoint>

class QEvent;
class QWidget;

// Drags a tall container up and down inside its view: a move that is mainly vertical
// (measured from the press) moves it, within the height the view can scroll. The
// positions come from Window::cursorPos().
class ContainerDrag
{
public:
    // How far up the container of the hour columns can be dragged.
    static constexpr int Lowest = -1150;
    // Where the container of a view stands when the view is shown anew: its first hours
    // out of sight, the working day in view.
    static constexpr int StartY = -498;
    // The hour columns are 1467 pixels high, the height of their artwork, between the
    // container's top and bottom margins of 3 pixels.
    static constexpr int ContainerHeight = 1467 + 2 * 3;

    explicit ContainerDrag(QWidget* container);

    QWidget* container() const { return m_container; }
    // Handles a mouse event; true when the container's position is to be reported.
    bool handle(QEvent* event);
    // A tap ended the press before the release reached the view.
    void endPress() { m_pressed = false; }
    // Moves the container to y, keeping the x it had at the last press.
    void moveTo(int y);
    int y() const;
    // A band above the container (the whole-day tasks) of this height: the container moves
    // down by the change, so what was in view stays in view, and can be dragged that far
    // below the view's top.
    void setBand(int height);

private:
    int m_band = 0;
    QWidget* m_container;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_pressOffset;
    QPoint m_containerPressPos;
};

#endif
