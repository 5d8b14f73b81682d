/*
 * Hands the label's size to a ScaledPixmap on setting and resizing, and paints the image before
 * QLabel's own content.
 */
#include "LabelWithBackground.h"

#include <QPainter>

LabelWithBackground::LabelWithBackground(QWidget* parent)
    : QLabel(parent)
{
}

void LabelWithBackground::setBackground(const QPixmap& background)
{
    m_background.set(background, size());
}

void LabelWithBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background.rescale(size());
}

void LabelWithBackground::paintEvent(QPaintEvent* event)
{
    // This painter must end before QLabel::paintEvent opens its own on the same widget.
    if (!m_background.isNull()) {
        QPainter p(this);
        m_background.draw(p, rect());
    }
    QLabel::paintEvent(event);
}
