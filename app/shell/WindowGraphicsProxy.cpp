/*
 * Gives a page's proxy its switching controls as slots, so that animations can call them by name,
 * and sends show and hide events to the embedded content.
 */
#include "WindowGraphicsProxy.h"

#include "UiUtilities.h"

#include <QHideEvent>
#include <QWidget>
#include <QShowEvent>

WindowGraphicsProxy::WindowGraphicsProxy(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QGraphicsProxyWidget(parent, flags)
{
}

void WindowGraphicsProxy::slotShow()
{
    setVisible(true);
}

void WindowGraphicsProxy::slotHide()
{
    setVisible(false);
}

// Changes only stacking and opacity, so the item stays shown and its content gets no show or hide
// event.
void WindowGraphicsProxy::makeVisible()
{
    setZValue(2);
    setOpacity(1);
}

void WindowGraphicsProxy::makeInvisible()
{
    setZValue(-1);
    setOpacity(0);
}

void WindowGraphicsProxy::sendShowEvent()
{
    if (QWidget* content = widget()) {
        QShowEvent event;
        sendEventDirectly(content, &event);
    }
}

void WindowGraphicsProxy::sendHideEvent()
{
    if (QWidget* content = widget()) {
        QHideEvent event;
        sendEventDirectly(content, &event);
    }
}
