#ifndef BANNERADFRAMEWORK_BANNERDISKCACHE_H
#define BANNERADFRAMEWORK_BANNERDISKCACHE_H

#include <QAbstractNetworkCache>
#include <QHash>

namespace BannerAdFramework {

class Config;
struct BannerCacheRecord;

// The network cache of the framework's web views, kept in the encrypted "xcache" store.
// A resource is stored under the first cache record whose banner HTML names its URL;
// resources that no record names are not kept. Nothing is ever removed here: resources
// leave the store with their record. GUI thread only.
class BannerDiskCache : public QAbstractNetworkCache
{
    Q_OBJECT

public:
    explicit BannerDiskCache(QObject* parent = nullptr);
    ~BannerDiskCache() override;

    QNetworkCacheMetaData metaData(const QUrl& url) override;
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;
    QIODevice* data(const QUrl& url) override;
    bool remove(const QUrl& url) override;
    qint64 cacheSize() const override;
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void insert(QIODevice* device) override;

public slots:
    void clear() override;

private:
    QString findEntry(const QUrl& url, BannerCacheRecord* record, QNetworkCacheMetaData* metaData) const;
    QString newEntryName(const QByteArray& content) const;

    Config* config;
    QHash<QIODevice*, QNetworkCacheMetaData> preparedDevices;
};

} // namespace BannerAdFramework

#endif
