/*
 * Paints one background pixmap stretched over the whole widget. Setting a pixmap stores it and,
 * like reloading, schedules a repaint; while the pixmap is null, paintEvent() draws nothing.
 */
#include "BannerPlaceholder.h"

#include <QPainter>

BannerPlaceholder::BannerPlaceholder(QWidget* parent) : QWidget(parent)
{
}

void BannerPlaceholder::setBackgroundPixmap(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

QPixmap BannerPlaceholder::backgroundPixmap() const
{
    return m_background;
}

void BannerPlaceholder::reloadBanner()
{
    update();
}

void BannerPlaceholder::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_background);
}
