#include "Contrast.h"

#include <QHash>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <vector>
#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

} // namespace

double Contrast::ratio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace {

// The colours of a rectangle of a picture with how many pixels show each (near colours of
// a soft ground count as one), and the commonest of them: the ground. False for a
// rectangle outside the picture.
bool coloursOf(const QImage& picture, const QRect& rect, QHash<QRgb, int>* counts, QRgb* ground)
{
    const QRect area = rect & picture.rect();
    if (area.isEmpty())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++(*counts)[line[x] & 0xF8F8F8];
    }
    int most = -1;
    for (auto it = counts->constBegin(); it != counts->constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            *ground = it.key();
        }
    }
    return true;
}

} // namespace

double Contrast::ofText(const QImage& picture, const QRect& rect)
{
    QHash<QRgb, int> counts;
    QRgb ground = 0;
    if (!coloursOf(picture, rect, &counts, &ground))
        return 1.0;
    double best = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, ratio(QColor(it.key()), QColor(ground)));
    return best;
}

double Contrast::ofInk(const QImage& picture, const QRect& rect)
{
    QHash<QRgb, int> counts;
    QRgb ground = 0;
    if (!coloursOf(picture, rect, &counts, &ground))
        return 1.0;
    // The strokes: every pixel that stands apart from the ground at all (1.5:1); the
    // edges a smooth font blends into the ground fall away, a stroke's body remains.
    std::vector<double> ink;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double r = ratio(QColor(it.key()), QColor(ground));
        if (r >= 1.5)
            ink.insert(ink.end(), size_t(it.value()), r);
    }
    if (ink.empty())
        return 1.0;
    std::sort(ink.begin(), ink.end());
    return ink.at(ink.size() / 2);
}

QStringList Contrast::poorLabels(QWidget* window, double least)
{
    QStringList poor;
    const QImage picture = window->grab().toImage();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty())
            continue;
        // Only what shows: a label pushed past its window's edge or out of a scroll
        // area's view has no words there to read.
        QRect rect(label->mapTo(window, label->contentsRect().topLeft()), label->contentsRect().size());
        for (QWidget* holder = label->parentWidget(); holder && holder != window; holder = holder->parentWidget())
            rect &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
        rect &= window->rect();
        if (rect.isEmpty())
            continue;
        const double measured = ofText(picture, rect);
        if (measured < least) {
            const QString name = label->objectName().isEmpty() ? QString::fromLatin1(label->metaObject()->className())
                                                                : label->objectName();
            poor << QStringLiteral("%1 \"%2\": %3").arg(name, label->text()).arg(measured, 0, 'f', 2);
        }
    }
    return poor;
}

QStringList Contrast::poorWords(const QImage& picture, const QList<QRect>& words, double least)
{
    QStringList poor;
    for (const QRect& rect : words) {
        const double measured = ofText(picture, rect);
        if (measured < least)
            poor << QStringLiteral("words at %1,%2 %3x%4 stand out by %5:1")
                        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                        .arg(measured, 0, 'f', 2);
    }
    return poor;
}
