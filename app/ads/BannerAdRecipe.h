#ifndef BANNERADFRAMEWORK_BANNERADRECIPE_H
#define BANNERADFRAMEWORK_BANNERADRECIPE_H

#include "BannerSize.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>

namespace BannerAdFramework {

// One advertisement of the banner queue: its id at the ad server, its markup for each
// banner size it offers, the address a tap opens, how long it stays on screen and whether
// its banners may be rendered into the offline cache.
//
// A recipe without markup is the empty recipe: the queue hands it out when it has
// nothing to show.
class BannerAdRecipe
{
public:
    enum Flag : quint32 {
        Cacheable = 4
    };

    // Sets, clears or tests the bits of value; testFlag is true when any of them is set.
    void setFlag(int value);
    void clearFlag(int value);
    bool testFlag(int value) const;

    bool isEmpty() const { return sizeHtml.isEmpty(); }

    qint32 id = 0;
    quint32 flags = 0;
    // Ordered by size: the widget takes the first size of the map that fits.
    QMap<BannerSize, QString> sizeHtml;
    QUrl url;
    QDateTime cacheValidity; // UTC; null when the ad server gave none
    qint32 interval = 0;     // seconds on screen
};

using BannerAdRecipeList = QList<BannerAdRecipe>;

} // namespace BannerAdFramework

Q_DECLARE_METATYPE(BannerAdFramework::BannerAdRecipe)
Q_DECLARE_METATYPE(BannerAdFramework::BannerAdRecipeList)

#endif
