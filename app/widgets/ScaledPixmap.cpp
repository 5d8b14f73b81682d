/*
 * Stretches an image only when it is drawn. The setters just record; draw() and scaled() go
 * through scaledTo(), which keeps the last copy. Behind it, smoothlyScaled() asks the
 * application-wide QPixmapCache before stretching.
 */
#include "ScaledPixmap.h"

#include <QPainter>
#include <QPixmapCache>

void ScaledPixmap::set(const QPixmap& source, const QSize& size)
{
    m_source = source;
    m_scaled = QPixmap();
    m_size = size;
}

void ScaledPixmap::rescale(const QSize& size)
{
    // The old copy stays until scaledTo() meets another size, so a run of resizes stretches
    // nothing.
    m_size = size;
}

const QPixmap& ScaledPixmap::scaled() const
{
    return scaledTo(m_size);
}

const QPixmap& ScaledPixmap::scaledTo(const QSize& size) const
{
    if (m_source.isNull() || size.isEmpty())
        m_scaled = QPixmap();
    else if (m_scaled.size() != size)
        m_scaled = smoothlyScaled(m_source, size);
    return m_scaled;
}

void ScaledPixmap::draw(QPainter& painter, const QRect& target) const
{
    if (isNull())
        return;
    const QPixmap& copy = scaledTo(target.size());
    if (!copy.isNull())
        painter.drawPixmap(target, copy);
}

QPixmap ScaledPixmap::smoothlyScaled(const QPixmap& source, const QSize& size)
{
    if (source.isNull() || size.isEmpty())
        return QPixmap();
    // cacheKey() identifies the pixmap's content, so a changed source gets a key of its own.
    const QString key = QStringLiteral("ScaledPixmap/%1/%2x%3")
                            .arg(source.cacheKey())
                            .arg(size.width())
                            .arg(size.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}
