/*
 * Lays half-opaque black over its parent window and copies the window's new size through an event
 * filter. The filter returns false, so the window still handles its own events.
 */
#include "BusyVeil.h"

#include <QEvent>
#include <QPainter>

BusyVeil::BusyVeil(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("busyVeil"));
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
}

bool BusyVeil::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void BusyVeil::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(0.5);
    painter.fillRect(rect(), Qt::black);
}
