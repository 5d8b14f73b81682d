#include "ButtonPanelWidget.h"

#include <QPainter>

ButtonPanelWidget::ButtonPanelWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ButtonPanelWidget::setBackground(const QPixmap& background)
{
    m_background = background;
    m_scaledBackground = background.isNull()
        ? QPixmap()
        : background.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ButtonPanelWidget::resizeEvent(QResizeEvent* event)
{
    setBackground(m_background);
    QWidget::resizeEvent(event);
}

void ButtonPanelWidget::paintEvent(QPaintEvent* event)
{
    if (!m_scaledBackground.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), m_scaledBackground);
    }
    QWidget::paintEvent(event);
}
