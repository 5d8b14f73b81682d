#ifndef TAVIX_SCALEDPIXMAP_H
#define TAVIX_SCALEDPIXMAP_H

#include <QPixmap>

class QPainter;

// An image as set and its copy stretched to a widget's size (aspect ratio ignored,
// smooth), the way every themed widget draws its backgrounds.
class ScaledPixmap
{
public:
    // A null source gives a null copy, so the widget stops drawing the old image.
    void set(const QPixmap& source, const QSize& size);
    void rescale(const QSize& size);

    const QPixmap& source() const { return m_source; }
    const QPixmap& scaled() const { return m_scaled; }
    bool isNull() const { return m_scaled.isNull(); }

    // Draws the scaled copy over the rectangle; nothing when there is none.
    void draw(QPainter& painter, const QRect& target) const;

private:
    QPixmap m_source;
    QPixmap m_scaled;
};

#endif
