#ifndef BANNERADFRAMEWORK_BANNERCONFIG_H
#define BANNERADFRAMEWORK_BANNERCONFIG_H

#include "BannerAdRecipe.h"
#include "BannerCacheRecord.h"
#include "BannerSize.h"

#include <QDateTime>
#include <QList>
#include <QObject>

class QNetworkCacheMetaData;
class QSettings;

namespace BannerAdFramework {

// What the banner framework keeps between runs, in two encrypted settings files of the
// user's configuration folder: "Dravmoor/Tavix.cxml" holds the queue counters,
// "Dravmoor/Tavix.xcache" the recipes of the current queue, the banners rendered for
// offline use (groups "Cache_Recipe_<ad>_<size>") with the web resources they load, and
// the banner sizes.
//
// One object serves the process (instance()); GUI thread only. The counters are public:
// the queue copies them out after load() and in before save().
class Config : public QObject
{
    Q_OBJECT

public:
    static Config* instance();

    explicit Config(QObject* parent = nullptr);
    ~Config() override;

    void load();
    void save();
    void sync();

    // Replaces the stored queue: one group "Queue_Entry_<n>" per recipe, n its place in
    // the list, with the recipe's id in "Id", so that every recipe keeps its own entry
    // and the queue comes back in its own order.
    void writeQueueRecipes(const BannerAdRecipeList& recipes);
    // The stored queue in the order it was written. A queue stored by earlier versions
    // (one group "Queue_Recipe_<id>" per recipe) comes back ordered by group name. The
    // stored recipes have no cache validity.
    BannerAdRecipeList queueRecipes() const;

    void writeCacheRecord(const BannerCacheRecord& record);
    QList<BannerCacheRecord> cacheRecords() const;
    BannerCacheRecord readCacheRecord(const BannerCacheRecord& key) const;
    bool removeCacheRecord(const BannerCacheRecord& key);

    // One cached web resource of a record, by its entry name. Only a record written by
    // writeCacheRecord takes resources; they stay fresh for a year from storing.
    void storeCacheEntry(const BannerCacheRecord& key, const QString& name, const QNetworkCacheMetaData& metaData,
                         const QByteArray& data);
    bool readCacheEntry(const BannerCacheRecord& key, const QString& name, QNetworkCacheMetaData& metaData,
                        QByteArray& data) const;
    QString findCacheEntryName(const BannerCacheRecord& key, const QUrl& url, QNetworkCacheMetaData& metaData) const;
    void removeCacheEntry(const BannerCacheRecord& key, const QString& name);

    void setBannerSizes(const QList<BannerSize>& sizes);
    QList<BannerSize> bannerSizes() const;

    // Removes the records whose ad left the queue (a non-empty one) and those whose
    // validity has passed; returns how many went.
    int cleanCache(const BannerAdRecipeList& queue);

    QDateTime queueDownloadDate;
    int lastShownAdId = 0;
    int queueRunDays = 0;
    int queueRounds = 0;
    int queuePosition = 0;

    QSettings* configStore = nullptr;
    QSettings* cacheStore = nullptr;

private:
    // Reads the recipe keys of the open group into recipe; false when it has none usable.
    bool readQueueRecipe(BannerAdRecipe* recipe) const;

    bool hasCacheGroup(const BannerCacheRecord& key) const;
};

} // namespace BannerAdFramework

#endif
