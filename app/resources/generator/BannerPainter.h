#ifndef TAVIX_BANNERPAINTER_H
#define TAVIX_BANNERPAINTER_H

#include <QImage>
#include <QString>

// Paints the built-in banners of the banner strip (":/DravmoorBanners/..."): the program's
// own house ads in the theme's palette, shown when no served banner is at hand.
class BannerPainter
{
public:
    struct Banner {
        const char* name;
        int width;
        int height;
    };
    static const Banner banners[5];

    // iconFamily: the family of the loaded icon font; textFamily: the family for words.
    BannerPainter(const QString& iconFamily, const QString& textFamily);

    QImage paint(const Banner& banner) const;

private:
    struct Content {
        unsigned short glyph;
        QString title;
        QString tagline;
        QString action; // empty: no button
    };
    Content contentFor(const QString& name) const;

    QString m_iconFamily;
    QString m_textFamily;
};

#endif
