#ifndef BANNERADFRAMEWORK_BANNERCACHERECORD_H
#define BANNERADFRAMEWORK_BANNERCACHERECORD_H

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace BannerAdFramework {

// One banner rendered for offline use. The pair (adId, sizeType) is its key: operations
// that take a record as key read only those two fields.
struct BannerCacheRecord
{
    int adId = 0;
    int sizeType = 0; // a BannerSize value
    QUrl url;
    QString bannerHtml;
    QDateTime validity; // until when the cached banner may be shown
    int interval = 0;   // seconds on screen
};

} // namespace BannerAdFramework

#endif
