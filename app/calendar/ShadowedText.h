#ifndef TAVIX_SHADOWEDTEXT_H
#define TAVIX_SHADOWEDTEXT_H

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// The calendar's texts on its dark artwork: a dark copy first, then the text in white
// on top. The shadow's rectangle sits a pixel or two right and down of the text's.
struct ShadowedText
{
    static QColor shadowColor() { return QColor(45, 45, 45); }
    static void draw(QPainter& painter, const QRect& shadowRect, const QRect& textRect, int flags,
                     const QString& text);
};

#endif
