/*
 * Keeps the banner state between runs in two QSettings files that are read and written through the
 * CryptoXml handlers. The config store holds the queue counters, which load copies into members
 * and save writes back. The cache store holds the queued recipes, the banners rendered for offline
 * use with their network resources, and the list of banner sizes. Methods reach a record by
 * opening its group on the shared store and must close it again, since group lookups work relative
 * to the group that is open. An offline banner's record has to be written before its resources,
 * which are refused without it.
 */
#include "BannerConfig.h"

#include "BannerLog.h"
#include "Clock.h"
#include "ConfigKeys.h"
#include "CryptoXml.h"
#include "Paths.h"
#include "UserFile.h"

#include <QDataStream>
#include <QFileInfo>
#include <QNetworkCacheMetaData>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace BannerAdFramework {

namespace {

// Stored metadata and its dates keep the stream form the files were first written in.
const QDataStream::Version MetaDataStreamVersion = QDataStream::Qt_4_6;
// Seconds on screen for a record whose stored interval is missing or not a number.
const int DefaultInterval = 60;
// 365 days of 86400 seconds. The max-age text in storeCacheEntry repeats this number, so the two
// must change together.
const qint64 CacheLifetimeSecs = 31536000;
const QByteArray CacheControlHeader = QByteArrayLiteral("Cache-Control");
const QByteArray PragmaHeader = QByteArrayLiteral("Pragma");

// These names are the layout of the stored file, and the regular expressions below spell the group
// and key prefixes out again. Changing one on its own makes existing records unreadable.
const QString QueueGroupPart = QStringLiteral("Queue_Recipe_");
const QString QueueEntryPart = QStringLiteral("Queue_Entry_");
const QString IdKey = QStringLiteral("Id");
const QString CacheGroupPart = QStringLiteral("Cache_Recipe_");
const QString MetaKeyPart = QStringLiteral("Meta_");
const QString DataKeyPart = QStringLiteral("Data_");

// Queue entries spell this key "URL" and cached banners "Url"; the formats are case-sensitive, so
// the two are not interchangeable.
const QString UrlQueueKey = QStringLiteral("URL");
const QString FlagsKey = QStringLiteral("Flags");
const QString CacheValidityKey = QStringLiteral("CacheValidity");
const QString IntervalKey = QStringLiteral("Interval");
const QString BannerHtmlKey = QStringLiteral("BannerHTML");
const QString ValidityKey = QStringLiteral("Validity");
const QString UrlCacheKey = QStringLiteral("Url");
// Stands in for the markup when readCacheRecord finds no such banner.
const QString InvalidHtml = QStringLiteral("$$INVALID$$");

// QSettings takes at most 16 registered formats per process: each is registered once.
QSettings::Format cxmlFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("cxml"), readCryptoXml, writeCryptoXml, Qt::CaseSensitive);
    return format;
}

QSettings::Format xcacheFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("xcache"), readCryptoXml, writeCryptoXml, Qt::CaseSensitive);
    return format;
}

// The earliest date used here: as a download date it means long ago, as a validity it means
// expired.
QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// Date-times go into the stores as UTC: the stored stream form keeps no offset.
QVariant storedDateTime(const QDateTime& dateTime)
{
    return dateTime.isValid() ? QVariant(dateTime.toUTC()) : QVariant(dateTime);
}

// Ad 17 in size 3 lives in "Cache_Recipe_17_3". A negative number would give a name that the
// digits-only pattern in cacheRecords passes over.
QString cacheGroup(const BannerCacheRecord& key)
{
    return CacheGroupPart + QString::number(key.adId) + QLatin1Char('_') + QString::number(key.sizeType);
}

// The filter matches part anywhere in a name, not just at its start, so readers check each name
// against an anchored pattern. The groups listed are those below the open group; call this with
// none open.
QStringList groupsContaining(const QSettings* store, const QString& part)
{
    return store->childGroups().filter(part, Qt::CaseSensitive);
}

// Reads from the group the caller has opened. A stored 0 or negative number is returned as it is;
// the default replaces values that do not convert.
int intervalValue(const QSettings* store)
{
    bool ok = false;
    const int interval = store->value(IntervalKey).toInt(&ok);
    return ok ? interval : DefaultInterval;
}

QNetworkCacheMetaData metaDataFrom(const QByteArray& bytes)
{
    QNetworkCacheMetaData metaData;
    QDataStream stream(bytes);
    // Must be the version that metaDataBytes writes with, or the fields would be read in the wrong
    // form.
    stream.setVersion(MetaDataStreamVersion);
    stream >> metaData;
    return metaData;
}

QByteArray metaDataBytes(const QNetworkCacheMetaData& metaData)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setVersion(MetaDataStreamVersion);
    stream << metaData;
    return bytes;
}

// HTTP header names ignore case, so "cache-control" has to match as well.
bool isFreshnessHeader(const QByteArray& name)
{
    const QString text = QString::fromUtf8(name);
    return text.compare(QString::fromLatin1(CacheControlHeader), Qt::CaseInsensitive) == 0
        || text.compare(QString::fromLatin1(PragmaHeader), Qt::CaseInsensitive) == 0;
}

} // namespace

Config* Config::instance()
{
    // Never deleted, so no destructor flushes the stores: changes reach the disk through the event
    // loop's periodic sync or an explicit one.
    static Config* config = new Config;
    return config;
}

Config::Config(QObject* parent)
    : QObject(parent)
{
    // Beside the settings file. QSettings reads a file as it opens it and writes through a
    // link: whatever else than the user's own file stands at the path is left alone, and
    // the store stays empty and unwritten.
    const auto usable = [](const QString& extension) {
        // Both stores are named "Tavix" and differ in extension, which gives Tavix.cxml and
        // Tavix.xcache in the same folder.
        const QString path = QFileInfo(Tavix::Paths::settingsFile()).absolutePath() + QStringLiteral("/Tavix.")
                             + extension;
        return Tavix::UserFile(path).vet() ? path : QString();
    };
    configStore = new QSettings(usable(QStringLiteral("cxml")), cxmlFormat(), this);
    cacheStore = new QSettings(usable(QStringLiteral("xcache")), xcacheFormat(), this);
    load();
}

Config::~Config() = default;

void Config::load()
{
    queueDownloadDate = configStore->value(QueueDownloadDateKey, epoch()).toDateTime();
    // The default above covers a missing value; this covers one that is present but is no date.
    if (!queueDownloadDate.isValid())
        queueDownloadDate = epoch();

    // A counter that is missing or does not convert starts again at 0.
    const auto intValue = [this](const QString& key) {
        bool ok = false;
        const int value = configStore->value(key, 0).toInt(&ok);
        return ok ? value : 0;
    };
    lastShownAdId = intValue(LastShownAdIdKey);
    queueRunDays = intValue(QueueRunDaysKey);
    queueRounds = intValue(QueueRoundsKey);
    queuePosition = intValue(QueuePositionKey);
}

// Writes the members as they stand and flushes the config store. The cache store is left to
// sync().
void Config::save()
{
    configStore->setValue(QueueDownloadDateKey, storedDateTime(queueDownloadDate));
    configStore->setValue(LastShownAdIdKey, lastShownAdId);
    configStore->setValue(QueueRunDaysKey, queueRunDays);
    configStore->setValue(QueueRoundsKey, queueRounds);
    configStore->setValue(QueuePositionKey, queuePosition);
    configStore->sync();
}

void Config::sync()
{
    configStore->sync();
    cacheStore->sync();
}

// Replaces the whole stored queue. The old groups go first, in both naming forms: a shorter new
// queue would otherwise leave the tail of the old one behind. The place in the list becomes the
// group number, which is how the order survives.
void Config::writeQueueRecipes(const BannerAdRecipeList& recipes)
{
    const QStringList oldGroups =
        groupsContaining(cacheStore, QueueGroupPart) + groupsContaining(cacheStore, QueueEntryPart);
    for (const QString& group : oldGroups)
        cacheStore->remove(group);

    for (int place = 0; place < recipes.size(); ++place) {
        const BannerAdRecipe& recipe = recipes.at(place);
        cacheStore->beginGroup(QueueEntryPart + QString::number(place));
        // The id is a value and not part of the group name, so a queue that holds the same ad
        // twice keeps both places.
        cacheStore->setValue(IdKey, recipe.id);
        cacheStore->setValue(UrlQueueKey, recipe.url);
        cacheStore->setValue(FlagsKey, recipe.flags);
        cacheStore->setValue(CacheValidityKey, storedDateTime(recipe.cacheValidity));
        cacheStore->setValue(IntervalKey, recipe.interval);
        // One key per size, numbered by the enumerator: value 3 is stored under "Size_3_HTML". A
        // recipe without markup gets no such key, and readQueueRecipe turns it down.
        for (auto it = recipe.sizeHtml.cbegin(); it != recipe.sizeHtml.cend(); ++it)
            cacheStore->setValue(QStringLiteral("Size_%1_HTML").arg(int(it.key())), it.value());
        cacheStore->endGroup();
    }
}

// Rebuilds the queue in its stored order. Damaged groups are skipped, so one bad entry does not
// cost the rest. The older naming form is read just when no group of the newer form exists.
BannerAdRecipeList Config::queueRecipes() const
{
    static const QRegularExpression entryPattern(QStringLiteral("^Queue_Entry_([0-9]+)$"));
    static const QRegularExpression groupPattern(QStringLiteral("^Queue_Recipe_([0-9]+)$"));

    // Entries by their place in the queue; groups of earlier versions by name, after them.
    QList<QPair<qint64, QString>> entries;
    const QStringList entryGroups = groupsContaining(cacheStore, QueueEntryPart);
    for (const QString& group : entryGroups) {
        const QRegularExpressionMatch match = entryPattern.match(group);
        bool ok = false;
        const qint64 place = match.captured(1).toLongLong(&ok);
        // The number may match the pattern and still be too large to convert, so both results are
        // tested.
        if (!match.hasMatch() || !ok) {
            bannerWarning() << "Invalid ad cache group name:" << group;
            continue;
        }
        entries.append(qMakePair(place, group));
    }
    // Pairs sort by their number first. By name, Queue_Entry_10 would come before Queue_Entry_2.
    std::sort(entries.begin(), entries.end());

    BannerAdRecipeList recipes;
    for (const auto& entry : qAsConst(entries)) {
        BannerAdRecipe recipe;
        bool ok = false;
        cacheStore->beginGroup(entry.second);
        recipe.id = cacheStore->value(IdKey).toInt(&ok);
        if (ok && readQueueRecipe(&recipe))
            recipes.append(recipe);
        // Runs for rejected entries too; a group left open would shift every later lookup below
        // it.
        cacheStore->endGroup();
    }
    // Decided by the groups found, not by the recipes read: if all the entries are damaged, the
    // result is empty and the older form stays unread.
    if (!entryGroups.isEmpty())
        return recipes;

    const QStringList groups = groupsContaining(cacheStore, QueueGroupPart);
    for (const QString& group : groups) {
        const QRegularExpressionMatch groupMatch = groupPattern.match(group);
        if (!groupMatch.hasMatch()) {
            bannerWarning() << "Invalid ad cache group name:" << group;
            continue;
        }
        bool ok = false;
        BannerAdRecipe recipe;
        // In this form the id comes from the group name, and one beyond the range of int drops the
        // group.
        recipe.id = groupMatch.captured(1).toInt(&ok);
        if (!ok)
            continue;
        cacheStore->beginGroup(group);
        if (readQueueRecipe(&recipe))
            recipes.append(recipe);
        cacheStore->endGroup();
    }
    return recipes;
}

// Fills in everything but the id, from the group the caller has opened. Missing or unreadable
// flags, or the lack of any size key, reject the recipe. A single bad size is skipped and the
// others are kept.
bool Config::readQueueRecipe(BannerAdRecipe* recipe) const
{
    static const QRegularExpression sizePattern(QStringLiteral("^Size_([0-9]+)_HTML$"));

    bool ok = false;
    recipe->url = QUrl(cacheStore->value(UrlQueueKey).toString());
    recipe->flags = cacheStore->value(FlagsKey).toUInt(&ok);
    const QStringList sizeKeys = cacheStore->childKeys().filter(QStringLiteral("Size_"), Qt::CaseSensitive);
    if (!ok || sizeKeys.isEmpty())
        return false;
    recipe->interval = intervalValue(cacheStore);
    for (const QString& key : sizeKeys) {
        const QRegularExpressionMatch sizeMatch = sizePattern.match(key);
        if (!sizeMatch.hasMatch())
            continue;
        const int size = sizeMatch.captured(1).toInt(&ok);
        if (!ok) {
            bannerWarning() << "Invalid size:" << sizeMatch.captured(1);
            continue;
        }
        const QString html = cacheStore->value(key).toString();
        if (html.isEmpty()) {
            bannerWarning() << "No HTML for this size:" << key;
            continue;
        }
        recipe->sizeHtml[BannerSize(size)] = html;
    }
    return true;
}

// Creates the banner's group or overwrites these four keys in it. Network resources already stored
// in the group stay, as their keys are not touched.
void Config::writeCacheRecord(const BannerCacheRecord& record)
{
    cacheStore->beginGroup(cacheGroup(record));
    cacheStore->setValue(BannerHtmlKey, record.bannerHtml);
    cacheStore->setValue(ValidityKey, storedDateTime(record.validity));
    cacheStore->setValue(UrlCacheKey, record.url);
    cacheStore->setValue(IntervalKey, record.interval);
    cacheStore->endGroup();
}

// Looks among the top-level groups, so it has to be asked before the caller opens one.
bool Config::hasCacheGroup(const BannerCacheRecord& key) const
{
    return cacheStore->childGroups().contains(cacheGroup(key), Qt::CaseSensitive);
}

// Reads the banner named by the key's two fields. If there is none, the caller gets the marker
// markup with a validity in 1970, which counts as expired.
BannerCacheRecord Config::readCacheRecord(const BannerCacheRecord& key) const
{
    BannerCacheRecord record;
    record.adId = key.adId;
    record.sizeType = key.sizeType;
    record.bannerHtml = InvalidHtml;
    record.validity = epoch();
    record.interval = DefaultInterval;
    if (!hasCacheGroup(key)) {
        bannerWarning() << "Cached ad with the given ID not found.";
        return record;
    }
    cacheStore->beginGroup(cacheGroup(key));
    record.bannerHtml = cacheStore->value(BannerHtmlKey).toString();
    record.validity = cacheStore->value(ValidityKey).toDateTime();
    record.url = cacheStore->value(UrlCacheKey).toUrl();
    record.interval = intervalValue(cacheStore);
    cacheStore->endGroup();
    return record;
}

QList<BannerCacheRecord> Config::cacheRecords() const
{
    // Keeps just the names made by cacheGroup and splits them back: "Cache_Recipe_17_3" gives ad
    // 17 and size 3.
    static const QRegularExpression pattern(QStringLiteral("^Cache_Recipe_([0-9]+)_([0-9]+)$"));

    QList<BannerCacheRecord> records;
    const QStringList groups = groupsContaining(cacheStore, CacheGroupPart);
    for (const QString& group : groups) {
        const QRegularExpressionMatch match = pattern.match(group);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        BannerCacheRecord key;
        key.adId = match.captured(1).toInt(&ok);
        if (!ok) {
            bannerWarning() << "Invalid ad ID:" << match.captured(1);
            continue;
        }
        key.sizeType = match.captured(2).toInt(&ok);
        if (!ok) {
            bannerWarning() << "Invalid ad size type:" << match.captured(2);
            continue;
        }
        // No group is open at this point, as readCacheRecord needs for its own lookup.
        records.append(readCacheRecord(key));
    }
    return records;
}

bool Config::removeCacheRecord(const BannerCacheRecord& key)
{
    if (!hasCacheGroup(key)) {
        bannerWarning() << "Cached ad with the given ID not found.";
        return false;
    }
    // Removing the group takes the banner's stored network resources with it.
    cacheStore->remove(cacheGroup(key));
    return true;
}

// Stores one network resource of an offline banner as a pair of keys, metadata and content. It
// does nothing without a name, without content or before writeCacheRecord has made the group. The
// name should consist of letters, digits and underscores, since findCacheEntryName cannot return
// any other.
void Config::storeCacheEntry(const BannerCacheRecord& key, const QString& name, const QNetworkCacheMetaData& metaData,
                             const QByteArray& data)
{
    if (name.isEmpty() || data.isEmpty() || !hasCacheGroup(key))
        return;

    // The banner must show offline: whatever the server said, the copy stays fresh.
    QNetworkCacheMetaData::RawHeaderList headers;
    const QNetworkCacheMetaData::RawHeaderList original = metaData.rawHeaders();
    for (const QNetworkCacheMetaData::RawHeader& header : original) {
        if (!isFreshnessHeader(header.first))
            headers.append(header);
    }
    headers.append(qMakePair(CacheControlHeader, QByteArrayLiteral("max-age=31536000")));
    QNetworkCacheMetaData stored = metaData;
    stored.setRawHeaders(headers);
    stored.setExpirationDate(Tavix::Clock::currentDateTimeUtc().addSecs(CacheLifetimeSecs));
    if (stored.lastModified().isValid())
        stored.setLastModified(stored.lastModified().toUTC());

    cacheStore->beginGroup(cacheGroup(key));
    cacheStore->setValue(MetaKeyPart + name, metaDataBytes(stored));
    cacheStore->setValue(DataKeyPart + name, data);
    cacheStore->endGroup();
}

// Succeeds when both halves of the pair are present. If just one is, its output is still filled in
// although the result is false, so callers must go by the return value.
bool Config::readCacheEntry(const BannerCacheRecord& key, const QString& name, QNetworkCacheMetaData& metaData,
                            QByteArray& data) const
{
    if (name.isEmpty() || !hasCacheGroup(key))
        return false;
    cacheStore->beginGroup(cacheGroup(key));
    const bool hasMeta = cacheStore->contains(MetaKeyPart + name);
    const bool hasData = cacheStore->contains(DataKeyPart + name);
    if (hasMeta)
        metaData = metaDataFrom(cacheStore->value(MetaKeyPart + name).toByteArray());
    if (hasData)
        data = cacheStore->value(DataKeyPart + name).toByteArray();
    cacheStore->endGroup();
    return hasMeta && hasData;
}

// Goes through the group's metadata until one has exactly this URL. Each entry tried overwrites
// metaData, so after an empty result it may hold an unrelated entry.
QString Config::findCacheEntryName(const BannerCacheRecord& key, const QUrl& url,
                                   QNetworkCacheMetaData& metaData) const
{
    static const QRegularExpression pattern(QStringLiteral("^Meta_([A-Za-z0-9_]+)$"));

    if (!hasCacheGroup(key))
        return QString();
    cacheStore->beginGroup(cacheGroup(key));
    const QStringList metaKeys = cacheStore->childKeys().filter(MetaKeyPart, Qt::CaseSensitive);
    QString name;
    for (const QString& metaKey : metaKeys) {
        metaData = metaDataFrom(cacheStore->value(metaKey).toByteArray());
        if (metaData.url() == url) {
            name = pattern.match(metaKey).captured(1);
            break;
        }
    }
    cacheStore->endGroup();
    return name;
}

void Config::removeCacheEntry(const BannerCacheRecord& key, const QString& name)
{
    if (name.isEmpty() || !hasCacheGroup(key))
        return;
    cacheStore->beginGroup(cacheGroup(key));
    // Both halves go together, as readCacheEntry treats half a pair as missing.
    cacheStore->remove(MetaKeyPart + name);
    cacheStore->remove(DataKeyPart + name);
    cacheStore->endGroup();
}

// Kept at the top level of the cache store, outside the recipe groups, as a list of plain
// enumerator numbers.
void Config::setBannerSizes(const QList<BannerSize>& sizes)
{
    QVariantList values;
    for (BannerSize size : sizes)
        values.append(int(size));
    cacheStore->setValue(SizesKey, values);
}

QList<BannerSize> Config::bannerSizes() const
{
    QList<BannerSize> sizes;
    const QVariantList values = cacheStore->value(SizesKey).toList();
    // A stored value that is no number converts to 0 and is still added to the list.
    for (const QVariant& value : values)
        sizes.append(BannerSize(value.toInt()));
    return sizes;
}

// Removes outdated offline banners and returns how many went, counting each size of an ad
// separately. With queue ids 5 and 7, a record of ad 9 goes even if still valid, one of ad 5 goes
// once expired, and a valid one of ad 7 stays.
int Config::cleanCache(const BannerAdRecipeList& queue)
{
    // The records are copied out first, so removing groups does not disturb the loop.
    const QList<BannerCacheRecord> records = cacheRecords();
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    int removed = 0;
    for (const BannerCacheRecord& record : records) {
        const bool queued = std::any_of(queue.cbegin(), queue.cend(),
                                        [&record](const BannerAdRecipe& recipe) { return recipe.id == record.adId; });
        // An empty queue says nothing about which ads are wanted, so then expiry alone decides and
        // the offline banners survive.
        if (!queue.isEmpty() && !queued) {
            if (removeCacheRecord(record))
                ++removed;
            else
                bannerWarning() << "Cannot remove cache record with ID" << record.adId;
        } else if (record.validity < now) {
            if (removeCacheRecord(record))
                ++removed;
            else
                bannerWarning() << "Cannot remove cache record. ID:" << record.adId;
        }
    }
    return removed;
}

} // namespace BannerAdFramework
