/*
 * Draws the text twice, shadow first so that white covers it, and leaves the painter's pen white.
 */
#include "ShadowedText.h"

#include <QPainter>

void ShadowedText::draw(QPainter& painter, const QRect& shadowRect, const QRect& textRect, int flags,
                        const QString& text)
{
    painter.setPen(shadowColor());
    painter.drawText(shadowRect, flags, text);
    painter.setPen(Qt::white);
    painter.drawText(textRect, flags, text);
}
