/*
 * Paints a button entirely by itself, without the base class's painting. Showing the widget builds
 * the background gradient from its geometry at that moment; a paint then fills the strip and draws
 * the main text and the counter, each followed by its reflection.
 */
#include "EffectedLabel.h"

#include <QFontInfo>
#include <QPainter>

EffectedLabel::EffectedLabel(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
}

void EffectedLabel::setCounterText(const QString& text)
{
    counter = text;
    update();
}

QString EffectedLabel::counterText() const
{
    return counter;
}

QString EffectedLabel::textForWidth(const QString& text, int width)
{
    // At 249 pixels "Calendar" becomes "Calen..."; a text of fewer than five characters still gets
    // the dots, so "Hi" becomes "Hi...".
    return width < NarrowWidth ? text.left(NarrowLength) + QStringLiteral("...") : text;
}

QString EffectedLabel::visibleText() const
{
    return textForWidth(text(), width());
}

void EffectedLabel::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    QLinearGradient strip(x(), y(), width() / 2, y());
    strip.setColorAt(0.0, QColor(0, 0, 0, 150));
    strip.setColorAt(0.1, QColor(0, 0, 0, 100));
    strip.setColorAt(0.2, QColor(0, 0, 0, 100));
    strip.setColorAt(0.45, QColor(0, 0, 0, 150));
    gradient = strip;
}

void EffectedLabel::drawReflection(QPainter* painter, float sx, float sy, int x, int y, const QString& text,
                                   float opacity)
{
    // Font and opacity are set before save(), so both outlast restore(): paintEvent resets the
    // opacity itself, and the counter it draws later is italic too.
    QFont italic = font();
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setOpacity(opacity);
    painter->save();
    painter->translate(x, y);
    painter->scale(sx, sy);
    painter->drawText(0, 0, text);
    painter->restore();
}

void EffectedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The font's real pixel size, also when it was given in points.
    const int px = QFontInfo(font()).pixelSize();
    const int w = width();
    const int h = height();
    const bool narrow = w < NarrowWidth;

    painter.setPen(Qt::transparent);
    if (gradient)
        painter.setBrush(*gradient);
    painter.drawRect(0, 0, w, h);

    painter.setPen(Qt::white);
    painter.setOpacity(1.0);
    const int x0 = x() + (narrow ? 5 : 10);
    const QString shown = visibleText();
    painter.drawText(QRect(x0, h / 5, w, px + 5), Qt::AlignLeft, shown);
    drawReflection(&painter, 1.0f, narrow ? -0.8f : -1.1f, x0, px + h / 5, shown, 0.15f);

    const double k = narrow ? 0.51 : 0.65;
    painter.setOpacity(1.0);
    // The two scales multiply to 1.1 across and 0.88 down, and they move positions as well as
    // glyphs: x 200 lands at 220.
    painter.scale(1.1, 1.1);
    painter.scale(1.0, 0.8);
    painter.drawText(QRect(int(x0 + w * (k + 0.02)), int(h * 0.3), w, h), counter);
    drawReflection(&painter, 1.0f, -1.0f, int(x0 + w * (k + 0.015)), int(h * 0.65), counter, 0.15f);
}
