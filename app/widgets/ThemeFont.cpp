/*
 * Supplies the theme's fonts and makes them the application's default, with an emoji family as the
 * substitute for the main one.
 */
#include "ThemeFont.h"

#include <QApplication>

namespace {

const char* const Family = "DejaVu Sans";
const char* const FallbackFamily = "Noto Color Emoji";
// The size of words on screens that name none.
const int DefaultPointSize = 18;

} // namespace

QString ThemeFont::family()
{
    return QString::fromLatin1(Family);
}

QString ThemeFont::fallbackFamily()
{
    return QString::fromLatin1(FallbackFamily);
}

QFont ThemeFont::font(int pointSize, int weight, bool italic)
{
    return QFont(family(), pointSize, weight, italic);
}

void ThemeFont::install()
{
    // The substitution list is global to the program, so the pair is added only when it is not
    // there yet.
    if (!QFont::substitutes(family()).contains(fallbackFamily()))
        QFont::insertSubstitution(family(), fallbackFamily());
    QApplication::setFont(font(DefaultPointSize));
}
