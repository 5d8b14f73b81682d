/*
 * Scales the whole pixmap held by Config to the screen's present size, the empty source rectangle
 * meaning all of it.
 */
#include "ScreenBackground.h"

#include "Config.h"

#include <QPainter>
#include <QWidget>

namespace ScreenBackground {

void paint(QPainter& painter, const QWidget* screen)
{
    painter.drawPixmap(QRectF(0, 0, screen->width(), screen->height()), Config::instance()->backgroundPixmap(),
                       QRectF());
}

} // namespace ScreenBackground
