/*
 * Finds a font size by measuring the widest line at each size, from the largest down.
 */
#include "TextFit.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

void TextFit::shrinkToFit(QWidget* widget, const QString& text, int points, int room)
{
    QFont font = widget->font();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // If even 10 points is too wide, 10 stays; below 10 nothing is tried.
    for (int size = points; size >= 10; --size) {
        font.setPointSize(size);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        if (widest <= room)
            break;
    }
    widget->setFont(font);
}
