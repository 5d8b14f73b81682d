/*
 * Works out each move of the container from what the press recorded, not from the move before, so
 * rounding or skipped moves cannot add up.
 */
#include "ContainerDrag.h"

#include "Window.h"

#include <QEvent>
#include <QWidget>

ContainerDrag::ContainerDrag(QWidget* container)
    : m_container(container)
    , m_containerPressPos(container->pos())
{
}

bool ContainerDrag::handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_pressPos = Window::cursorPos();
        m_containerPressPos = m_container->pos();
        m_pressOffset = m_pressPos - m_containerPressPos;
        return false;
    case QEvent::MouseMove: {
        // Hovering over a task block moves the pointer without a press.
        if (!m_pressed)
            return false;
        const QPoint p = Window::cursorPos();
        // Equal distances count as sideways, so a pointer still at the press point moves nothing.
        if (qAbs(p.y() - m_pressPos.y()) <= qAbs(p.x() - m_pressPos.x()))
            return false;
        // Pressed at y 300 with the container at -498, the offset is 798; a pointer at 350 then
        // gives -448.
        m_container->move(m_containerPressPos.x(), qBound(Lowest, p.y() - m_pressOffset.y(), m_band));
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        return true;
    default:
        return false;
    }
}

void ContainerDrag::moveTo(int y)
{
    m_container->move(m_containerPressPos.x(), y);
}

int ContainerDrag::y() const
{
    return m_container->y();
}

void ContainerDrag::setBand(int height)
{
    const int shift = height - m_band;
    m_band = height;
    // A band growing from 0 to 40 takes the container from -498 to -458; a shrinking one stops at
    // Lowest.
    if (shift != 0)
        m_container->move(m_container->x(), qBound(Lowest, m_container->y() + shift, m_band));
}
