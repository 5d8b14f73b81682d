#include "ScaledPixmap.h"

#include <QPainter>

void ScaledPixmap::set(const QPixmap& source, const QSize& size)
{
    m_source = source;
    rescale(size);
}

void ScaledPixmap::rescale(const QSize& size)
{
    m_scaled = m_source.isNull() || size.isEmpty()
        ? QPixmap()
        : m_source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ScaledPixmap::draw(QPainter& painter, const QRect& target) const
{
    if (!m_scaled.isNull())
        painter.drawPixmap(target, m_scaled);
}
