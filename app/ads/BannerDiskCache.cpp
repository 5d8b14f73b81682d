/*
 * Hands web resources from the Config store to Qt's network code and files new ones there. A
 * download starts in prepare(), which gives out a memory buffer and keeps its metadata in
 * preparedDevices; it ends in insert(), which stores the body under a matching record, or in
 * remove(), which drops the buffer. Lookups go through findEntry(), which asks the records in
 * store order.
 */
#include "BannerDiskCache.h"

#include "BannerConfig.h"
#include "Clock.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace BannerAdFramework {

namespace {

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

} // namespace

BannerDiskCache::BannerDiskCache(QObject* parent)
    : QAbstractNetworkCache(parent)
    , config(Config::instance())
{
}

BannerDiskCache::~BannerDiskCache() = default;

// Returns the entry name from the first record that holds the URL. On a miss the name is empty and
// neither output is written, so callers test the name first.
QString BannerDiskCache::findEntry(const QUrl& url, BannerCacheRecord* record, QNetworkCacheMetaData* metaData) const
{
    const QList<BannerCacheRecord> records = config->cacheRecords();
    for (const BannerCacheRecord& candidate : records) {
        QNetworkCacheMetaData found;
        const QString name = config->findCacheEntryName(candidate, url, found);
        if (!name.isEmpty()) {
            *record = candidate;
            *metaData = found;
            return name;
        }
    }
    return QString();
}

QNetworkCacheMetaData BannerDiskCache::metaData(const QUrl& url)
{
    BannerCacheRecord record;
    QNetworkCacheMetaData found;
    if (findEntry(url, &record, &found).isEmpty())
        return QNetworkCacheMetaData();
    return found;
}

void BannerDiskCache::updateMetaData(const QNetworkCacheMetaData&)
{
}

QIODevice* BannerDiskCache::data(const QUrl& url)
{
    BannerCacheRecord record;
    QNetworkCacheMetaData found;
    const QString name = findEntry(url, &record, &found);
    if (name.isEmpty())
        return nullptr;
    QByteArray body;
    if (!config->readCacheEntry(record, name, found, body))
        return nullptr;
    // The buffer has no parent: Qt's cache interface passes ownership of this device to the
    // caller. The buffers from prepare() stay children of the cache instead.
    auto* buffer = new QBuffer;
    buffer->setData(body);
    if (!buffer->open(QIODevice::ReadWrite)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

bool BannerDiskCache::remove(const QUrl& url)
{
    // Qt calls this when a download it prepared a buffer for fails: that buffer will never
    // be inserted. The stored resources stay.
    for (auto it = preparedDevices.begin(); it != preparedDevices.end();) {
        if (it.value().url() == url) {
            it.key()->deleteLater();
            it = preparedDevices.erase(it);
        } else {
            ++it;
        }
    }
    // False tells the caller that nothing was removed from the store.
    return false;
}

qint64 BannerDiskCache::cacheSize() const
{
    return -1;
}

QIODevice* BannerDiskCache::prepare(const QNetworkCacheMetaData& metaData)
{
    // Asking again with equal metadata gives back the buffer already waiting, so one download
    // doesn't hold two.
    for (auto it = preparedDevices.cbegin(); it != preparedDevices.cend(); ++it) {
        if (it.value() == metaData)
            return it.key();
    }
    if (!metaData.isValid() || !metaData.url().isValid())
        return nullptr;
    auto* buffer = new QBuffer(this);
    if (!buffer->open(QIODevice::ReadWrite)) {
        delete buffer;
        return nullptr;
    }
    preparedDevices.insert(buffer, metaData);
    return buffer;
}

// Builds a name of 32 hex digits from the body, the current second and a filler seeded with the
// current millisecond. The same body stored at another time thus gets another name.
QString BannerDiskCache::newEntryName(const QByteArray& content) const
{
    const QDateTime now = Tavix::Clock::currentDateTime();
    const QByteArray h1 = md5(content);
    const QByteArray h2 = md5(now.toString(Qt::ISODate).toUtf8());
    QRandomGenerator random(quint32(now.toMSecsSinceEpoch() & 0xFFFFFFFF));
    const char fill = char(random.bounded(255));
    const int count = int(random.bounded(30));
    const QByteArray h3 = md5(QByteArray(count, fill));
    return QString::fromLatin1(md5(h1 + h2 + h3).toHex());
}

void BannerDiskCache::insert(QIODevice* device)
{
    const auto it = preparedDevices.find(device);
    if (it == preparedDevices.end())
        return;
    // Copied out first, because erase() invalidates the iterator.
    const QNetworkCacheMetaData metaData = it.value();
    preparedDevices.erase(it);

    // Writing left the position at the end of the body; without the reset readAll() would return
    // nothing.
    device->reset();
    const QByteArray content = device->readAll();
    // Each body is held once: the buffer goes as soon as it is stored or dropped.
    device->deleteLater();

    const QList<BannerCacheRecord> records = config->cacheRecords();
    const QString urlText = metaData.url().toString();
    // A plain substring search: the HTML must spell the address just as QUrl::toString() does.
    const auto owner = std::find_if(records.cbegin(), records.cend(), [&urlText](const BannerCacheRecord& record) {
        return record.bannerHtml.contains(urlText);
    });
    // Ad 0 is the built-in banner, which is never cached.
    if (owner != records.cend() && owner->adId != 0)
        config->storeCacheEntry(*owner, newEntryName(content), metaData, content);
}

void BannerDiskCache::clear()
{
}

} // namespace BannerAdFramework
