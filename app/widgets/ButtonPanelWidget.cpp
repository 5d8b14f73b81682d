/*
 * Hands the widget's size to the pixmap holder whenever the image or the size changes, so that
 * painting only draws it before the base class has its turn.
 */
#include "ButtonPanelWidget.h"

#include <QPainter>

ButtonPanelWidget::ButtonPanelWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ButtonPanelWidget::setBackground(const QPixmap& background)
{
    m_background.set(background, size());
}

void ButtonPanelWidget::resizeEvent(QResizeEvent* event)
{
    m_background.rescale(size());
    QWidget::resizeEvent(event);
}

void ButtonPanelWidget::paintEvent(QPaintEvent* event)
{
    if (!m_background.isNull()) {
        QPainter p(this);
        m_background.draw(p, rect());
    }
    QWidget::paintEvent(event);
}
