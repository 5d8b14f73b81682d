/*
 * Holds one pixmap and draws it scaled to the widget's current size, whatever the picture's
 * proportions; while the pixmap is null, nothing is drawn.
 */
#include "TempWidget.h"

#include <QPainter>

TempWidget::TempWidget(QWidget* parent)
    : QWidget(parent)
{
    // No background of its own: only the picture is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TempWidget::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
}

QPixmap TempWidget::pixmap() const
{
    return m_pixmap;
}

void TempWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), m_pixmap);
}
