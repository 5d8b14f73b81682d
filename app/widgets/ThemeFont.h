#ifndef TAVIX_THEMEFONT_H
#define TAVIX_THEMEFONT_H

#include <QFont>
#include <QString>

// The one font family of the theme. Every screen takes its fonts from here, so the
// program looks the same on every machine that installs its packages.
//
//     label->setFont(ThemeFont::font(20));
class ThemeFont
{
public:
    // The family every text is drawn with (fonts-dejavu-core).
    static QString family();
    // The family that draws what the main family lacks, emoji in colour
    // (fonts-noto-color-emoji).
    static QString fallbackFamily();

    // The theme's family at the given size in points.
    static QFont font(int pointSize, int weight = QFont::Normal, bool italic = false);

    // The family as the application's font, with the fallback behind it. Safe to call
    // again.
    static void install();
};

#endif
