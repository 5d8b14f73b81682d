/*
 * Masks a window to a rounded rectangle inside its panel, once at the start and again whenever an
 * event filter sees the panel resized or moved.
 */
#include "PanelWindowShape.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

void PanelWindowShape::apply(QWidget* panel)
{
    new PanelWindowShape(panel);
}

PanelWindowShape::PanelWindowShape(QWidget* panel) : QObject(panel), panel(panel)
{
    panel->installEventFilter(this);
    reshape();
}

bool PanelWindowShape::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        reshape();
    return QObject::eventFilter(watched, event);
}

void PanelWindowShape::reshape()
{
    QWidget* window = panel->window();
    // The mask is in window coordinates: a 100 by 50 panel at (10, 10) gives a 96 by 46 face at
    // (12, 12).
    const QRect face = QRect(panel->mapTo(window, QPoint(0, 0)), panel->size())
                           .adjusted(Inset, Inset, -Inset, -Inset);
    // A panel 4 pixels wide or less has no face; the window keeps its former mask.
    if (face.isEmpty())
        return;
    QPainterPath path;
    path.addRoundedRect(face, Radius, Radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
