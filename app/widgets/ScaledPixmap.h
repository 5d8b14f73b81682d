#ifndef TAVIX_SCALEDPIXMAP_H
#define TAVIX_SCALEDPIXMAP_H

#include <QPixmap>
#include <QSize>

class QPainter;

// An image as set and its copy stretched to a widget's size (aspect ratio ignored,
// smooth), the way every themed widget draws its backgrounds. The copy is made when it is
// first drawn or asked for at a size, not at every resize, and widgets that stretch the
// same image to the same size (the rows of a list, the tiles of the home) share one copy.
class ScaledPixmap
{
public:
    // A null source gives a null copy, so the widget stops drawing the old image.
    void set(const QPixmap& source, const QSize& size);
    void rescale(const QSize& size);

    const QPixmap& source() const { return m_source; }
    // The copy at the size last set.
    const QPixmap& scaled() const;
    bool isNull() const { return m_source.isNull() || m_size.isEmpty(); }

    // Draws the copy at the rectangle's size over it; nothing when there is no image or
    // no size was set yet.
    void draw(QPainter& painter, const QRect& target) const;

    // The source stretched to the size, smooth, from the copies drawn already when one
    // has that size; a null pixmap for a null source or an empty size.
    static QPixmap smoothlyScaled(const QPixmap& source, const QSize& size);

private:
    const QPixmap& scaledTo(const QSize& size) const;

    QPixmap m_source;
    QSize m_size;
    mutable QPixmap m_scaled;
};

#endif
