/*
 * Keeps a widget's texts as ready pixels. of() finds a picture with the same key, size, ratio and
 * resolution, or draws one, and puts it last in the list; paint() copies the inked bands of that
 * last picture, so of() has to come first. The reference of() returns points into the list and may
 * not outlive the next call.
 */
#include "TextPicture.h"

#include <QPainter>
#include <QWidget>

namespace {

// The rows of a picture that hold a pixel not wholly transparent, as bands of rows that
// follow one another, each as wide as the ink of its rows.
QVector<QRect> inkedBands(const QImage& picture)
{
    QVector<QRect> bands;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int left = 0;
        while (left < width && row[left] == 0)
            ++left;
        // A blank row ends the band above it, and skipping it here keeps the scan from the right
        // inside the row.
        if (left == width)
            continue;
        int right = width - 1;
        while (row[right] == 0)
            --right;
        const QRect ink(left, y, right - left + 1, 1);
        if (!bands.isEmpty() && bands.last().bottom() == y - 1)
            bands.last() |= ink;
        else
            bands.append(ink);
    }
    return bands;
}

} // namespace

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
            // Last means current for paint(), and leaves the picture longest unused at the front,
            // where removeFirst() drops it.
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
        // The block ends the painter before the picture is copied and its rows are scanned.
        QPainter painter(&picture);
        draw(painter);
    }
    ++m_drawn;
    m_pictures.append(Kept{key, picture, inkedBands(picture)});
    return m_pictures.constLast().picture;
}

void TextPicture::paint(QPainter& painter, const QRect& area) const
{
    if (m_pictures.isEmpty())
        return;
    const Kept& kept = m_pictures.constLast();
    const qreal ratio = kept.picture.devicePixelRatioF();
    for (const QRect& band : kept.inked) {
        // Rounded outwards to whole widget units: at ratio 2, pixel rows 5 to 7 span 2.5 to 4, so
        // 2 to 4 is painted from pixel rows 4 to 7, and the source keeps the scale exact.
        const QRect shown = QRectF(QPointF(band.topLeft()) / ratio, QSizeF(band.size()) / ratio).toAlignedRect() & area;
        if (shown.isEmpty())
            continue;
        const QRectF source(QPointF(shown.topLeft()) * ratio, QSizeF(shown.size()) * ratio);
        painter.drawImage(QRectF(shown), kept.picture, source);
    }
}
