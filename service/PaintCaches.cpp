#include "PaintCaches.h"

#include <QPixmapCache>

#include <QtGui/private/qfont_p.h>

void PaintCaches::release()
{
    QPixmapCache::clear();
    // The engines stay cached for every font ever used, each holding its font file mapped
    // and the glyphs it drew; a font still in use finds its engine again when it next draws.
    QFontCache::instance()->clear();
}
