#include "TextPicture.h"

#include <QPainter>
#include <QWidget>

TextPicture::TextPicture(int kept)
    : m_kept(qMax(1, kept))
{
}

const QImage& TextPicture::of(const QWidget* widget, const QString& key, const Draw& draw)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size = widget->size() * ratio;
    // Text takes its pixel size from the resolution of what it is drawn on: the picture
    // has the widget's.
    const int dotsX = qRound(widget->logicalDpiX() / 0.0254);
    const int dotsY = qRound(widget->logicalDpiY() / 0.0254);
    for (int k = 0; k < m_pictures.size(); ++k) {
        const QImage& picture = m_pictures.at(k).picture;
        if (m_pictures.at(k).key == key && picture.size() == size && picture.devicePixelRatioF() == ratio
            && picture.dotsPerMeterX() == dotsX && picture.dotsPerMeterY() == dotsY) {
            m_pictures.move(k, m_pictures.size() - 1);
            return m_pictures.constLast().picture;
        }
    }
    if (m_pictures.size() == m_kept)
        m_pictures.removeFirst();
    QImage picture(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.setDotsPerMeterX(dotsX);
    picture.setDotsPerMeterY(dotsY);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        draw(painter);
    }
    ++m_drawn;
    m_pictures.append(Kept{key, picture});
    return m_pictures.constLast().picture;
}

void TextPicture::paint(QPainter& painter, const QRect& area) const
{
    if (m_pictures.isEmpty())
        return;
    const QImage& picture = m_pictures.constLast().picture;
    const qreal ratio = picture.devicePixelRatioF();
    const QRectF source(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
    painter.drawImage(QRectF(area), picture, source);
}
