#include "LabelWithBackground.h"

#include <QPainter>

LabelWithBackground::LabelWithBackground(QWidget* parent)
    : QLabel(parent)
{
}

void LabelWithBackground::setBackground(const QPixmap& background)
{
    m_background = background;
    m_scaledBackground = background.isNull()
        ? QPixmap()
        : background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void LabelWithBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_background.isNull())
        m_scaledBackground = m_background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void LabelWithBackground::paintEvent(QPaintEvent* event)
{
    if (!m_scaledBackground.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), m_scaledBackground);
    }
    QLabel::paintEvent(event);
}
