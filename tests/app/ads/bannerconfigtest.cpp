/*
 * Checks how Config keeps ad state in its two encrypted XML stores: the cxml file with the queue
 * counters, and the xcache file with the ad queue, the banner sizes and the cached resources.
 * Tests usually write through one Config, flush it with save() or sync(), and then look at a
 * second Config or at the file itself, which fileMap() decodes without QSettings. init() removes
 * both files and fixes the clock at Now before each run, so a test has to write whatever it wants
 * to read back. The helpers build records and recipes with recognisable values, and storeFile()
 * resolves the paths below XDG_CONFIG_HOME, which must therefore point to a directory whose
 * contents may be overwritten.
 */
#include "BannerConfig.h"
#include "Clock.h"
#include "ConfigKeys.h"
#include "Crypto.h"
#include "CryptoXml.h"
#include "LogCapture.h"
#include "Paths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QNetworkCacheMetaData>
#include <QSettings>
#include <QTest>

using namespace BannerAdFramework;

namespace {

// Expiry is judged against this instant: a validity of Now plus one second still counts as valid,
// and Now minus one second as expired.
const QDateTime Now(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// The extension goes directly after the dot, so "cxml.corrupt" names the copy kept beside the cxml
// file. The environment is read on each call.
QString storeFile(const QString& extension)
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Dravmoor/Tavix.") + extension);
}

// Plants raw bytes as a store, bypassing encryption. The QFile closes on return, so the content is
// on disk before the test builds the Config that loads it.
bool writeStoreFile(const QString& extension, const QByteArray& content)
{
    // QFile can create the file but not its directory, which may not exist before a store has been
    // written.
    QDir().mkpath(QFileInfo(storeFile(extension)).path());
    QFile file(storeFile(extension));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What a store's file holds now, read past the settings object's cache.
QSettings::SettingsMap fileMap(const QString& extension, bool* readable = nullptr)
{
    QFile file(storeFile(extension));
    QSettings::SettingsMap map;
    const bool ok = readCryptoXml(file, map);
    // The map alone need not show whether the file was empty or could not be decoded, so a test
    // that cares passes readable.
    if (readable)
        *readable = ok;
    return map;
}

// Ad id and size together identify a record. The other fields keep their defaults, which is enough
// for a lookup or a removal.
BannerCacheRecord cacheKey(int adId, int sizeType)
{
    BannerCacheRecord key;
    key.adId = adId;
    key.sizeType = sizeType;
    return key;
}

// URL and markup are derived from the ad id, so a mix-up between two records shows in a
// comparison. The interval of 45 differs from the 60 that a missing Interval key yields, which
// proves that a value was really read.
BannerCacheRecord cacheRecord(int adId, int sizeType, const QDateTime& validity)
{
    BannerCacheRecord record = cacheKey(adId, sizeType);
    record.url = QUrl(QStringLiteral("https://ads.example/click/%1").arg(adId));
    record.bannerHtml = QStringLiteral("<img src=\"https://ads.example/%1.png\">").arg(adId);
    record.validity = validity;
    record.interval = 45;
    return record;
}

// An id of -1 stands for a recipe without an id. The interval of 20 again differs from the
// fallback of 60, and the Cacheable flag is what appears in the store as 4.
BannerAdRecipe recipe(int id, const QMap<BannerSize, QString>& sizeHtml)
{
    BannerAdRecipe result;
    result.id = id;
    result.flags = BannerAdRecipe::Cacheable;
    result.sizeHtml = sizeHtml;
    result.url = QUrl(QStringLiteral("https://ads.example/go/%1").arg(id));
    result.cacheValidity = Now.addDays(7);
    result.interval = 20;
    return result;
}

QNetworkCacheMetaData resourceMetaData(const QString& url, const QNetworkCacheMetaData::RawHeaderList& headers)
{
    QNetworkCacheMetaData metaData;
    metaData.setUrl(QUrl(url));
    metaData.setRawHeaders(headers);
    // The one-hour offset is deliberate: 03:04 at +01:00 has to come back as 02:04 UTC.
    metaData.setLastModified(QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 3600));
    metaData.setSaveToDisk(true);
    return metaData;
}

// Keeps the list's order, so comparing the result checks sequence as well as content.
QList<int> recipeIds(const BannerAdRecipeList& recipes)
{
    QList<int> ids;
    for (const BannerAdRecipe& item : recipes)
        ids.append(item.id);
    return ids;
}

QList<int> recordIds(const QList<BannerCacheRecord>& records)
{
    QList<int> ids;
    for (const BannerCacheRecord& record : records)
        ids.append(record.adId);
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data only supplies rows to the slot of the same name without that suffix.
class BannerConfigTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so rows do not see
    // one another's files. Removing a file that does not exist fails harmlessly, and the result is
    // ignored.
    void init()
    {
        Tavix::Clock::setFixed(Now);
        QFile::remove(storeFile(QStringLiteral("cxml")));
        QFile::remove(storeFile(QStringLiteral("xcache")));
    }

    void shouldStartWithDefaultsWithoutFiles()
    {
        Config config;
        QCOMPARE(config.queueDownloadDate, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        // QDateTime equality compares instants whatever their time spec, so UTC needs a check of
        // its own.
        QCOMPARE(config.queueDownloadDate.timeSpec(), Qt::UTC);
        QCOMPARE(config.lastShownAdId, 0);
        QCOMPARE(config.queueRunDays, 0);
        QCOMPARE(config.queueRounds, 0);
        QCOMPARE(config.queuePosition, 0);
        QVERIFY(config.queueRecipes().isEmpty());
        QVERIFY(config.cacheRecords().isEmpty());
        QVERIFY(config.bannerSizes().isEmpty());
        // Being a child of the Config, the store is deleted together with it.
        QCOMPARE(config.configStore->parent(), &config);
        QCOMPARE(config.cacheStore->fileName(), storeFile(QStringLiteral("xcache")));
        QCOMPARE(Config::instance(), Config::instance());
    }

    // The date goes in with an offset and must be stored as UTC: 08:15 at +02:00 becomes 06:15.
    void shouldSaveTheCountersInUtc()
    {
        {
            Config config;
            config.queueDownloadDate = QDateTime::fromString(QStringLiteral("2011-06-01T08:15:00+02:00"), Qt::ISODate);
            config.lastShownAdId = 17;
            config.queueRunDays = 3;
            config.queueRounds = 2;
            config.queuePosition = 5;
            config.save();
        }
        const QDateTime utc(QDate(2011, 6, 1), QTime(6, 15), Qt::UTC);
        const QSettings::SettingsMap stored = fileMap(QStringLiteral("cxml"));
        // The map lists its keys in sorted order, so this list is sorted too. Comparing the whole
        // list also shows that save() writes no other key.
        QCOMPARE(stored.keys(), (QStringList{LastShownAdIdKey, QueueDownloadDateKey, QueuePositionKey, QueueRoundsKey,
                                             QueueRunDaysKey}));
        QCOMPARE(stored.value(QueueDownloadDateKey).toDateTime(), utc);
        // The comparison above would also accept 08:15 at +02:00, since it is the same instant.
        // Reading the wall-clock time proves that the conversion took place before storing.
        QCOMPARE(stored.value(QueueDownloadDateKey).toDateTime().time(), QTime(6, 15));

        Config config;
        QCOMPARE(config.queueDownloadDate, utc);
        QCOMPARE(config.lastShownAdId, 17);
        QCOMPARE(config.queueRunDays, 3);
        QCOMPARE(config.queueRounds, 2);
        QCOMPARE(config.queuePosition, 5);
    }

    // A file that cannot be decoded must not cost the user its content: loading falls back to
    // defaults, and the bytes are set aside before save() replaces the file.
    void shouldKeepARefusedFileBeforeStartingAfresh()
    {
        const QByteArray foreign(64, '\x5a');
        QVERIFY(writeStoreFile(QStringLiteral("cxml"), foreign));
        // The capture has to exist before the Config, because the file is read, and the warning
        // logged, during construction.
        LogCapture log;
        Config config;
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] CryptoXML checksum error. File is corrupted.")));
        QCOMPARE(config.queueRounds, 0);
        config.queueRounds = 1;
        config.save();

        QFile copy(storeFile(QStringLiteral("cxml.corrupt")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // Compared after save(), so this also shows that writing the new store leaves the copy
        // untouched, byte for byte.
        QCOMPARE(copy.readAll(), foreign);
        QCOMPARE(fileMap(QStringLiteral("cxml")).value(QueueRoundsKey), QVariant(1));
    }

    // Each value falls back on its own: "many" gives 0 and "yesterday" gives the epoch, while the
    // valid 4 between them is still loaded. load() sees the changed values without a sync().
    void shouldLoadDefaultsForValuesThatDoNotConvert()
    {
        Config config;
        config.configStore->setValue(QueueRoundsKey, QStringLiteral("many"));
        config.configStore->setValue(QueuePositionKey, 4);
        config.configStore->setValue(QueueDownloadDateKey, QStringLiteral("yesterday"));
        config.load();
        QCOMPARE(config.queueRounds, 0);
        QCOMPARE(config.queuePosition, 4);
        QCOMPARE(config.queueDownloadDate, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    }

    // Queue groups are named by place, not by id: recipe 10 is second in the list and so lands in
    // Queue_Entry_1, with its id stored as a key. That is what lets two recipes with id -1
    // coexist.
    void shouldRestoreTheQueueInItsOwnOrder()
    {
        Config config;
        // This record shares the xcache store with the queue. The last check of the test uses it
        // to show that rewriting the queue, even with an empty list, removes queue groups only.
        config.writeCacheRecord(cacheRecord(9, 2, Now));
        BannerAdRecipe first = recipe(-1, {{Size88x31, QStringLiteral("first without id")}});
        BannerAdRecipe second = recipe(-1, {{Size88x31, QStringLiteral("second without id")}});
        config.writeQueueRecipes({recipe(9, {{Size300x50, QStringLiteral("<b>nine</b>")}}),
                                  recipe(10, {{Size468x60, QStringLiteral("ten 468")}, {Size300x100, QStringLiteral("ten 300")}}),
                                  first, recipe(100, {{Size88x31, QStringLiteral("hundred")}}), second});
        config.sync();

        const QSettings::SettingsMap stored = fileMap(QStringLiteral("xcache"));
        QCOMPARE(stored.value(QStringLiteral("Queue_Entry_1/Id")), QVariant(10));
        QCOMPARE(stored.value(QStringLiteral("Queue_Entry_1/URL")), QVariant(QUrl(QStringLiteral("https://ads.example/go/10"))));
        QCOMPARE(stored.value(QStringLiteral("Queue_Entry_1/Flags")), QVariant(4u));
        QCOMPARE(stored.value(QStringLiteral("Queue_Entry_1/CacheValidity")), QVariant(Now.addDays(7)));
        QCOMPARE(stored.value(QStringLiteral("Queue_Entry_1/Size_2_HTML")), QVariant(QStringLiteral("ten 468")));

        // Ids of different lengths and two recipes without an id: each keeps its place.
        const BannerAdRecipeList recipes = Config().queueRecipes();
        QCOMPARE(recipeIds(recipes), (QList<int>{9, 10, -1, 100, -1}));
        QCOMPARE(recipes.at(2).sizeHtml.value(Size88x31), QStringLiteral("first without id"));
        QCOMPARE(recipes.at(4).sizeHtml.value(Size88x31), QStringLiteral("second without id"));
        const BannerAdRecipe& ten = recipes.at(1);
        QCOMPARE(ten.url, QUrl(QStringLiteral("https://ads.example/go/10")));
        QVERIFY(ten.testFlag(BannerAdRecipe::Cacheable));
        QCOMPARE(ten.interval, 20);
        // Sizes come back in the order of their enum values, 0 for Size300x100 before 2 for
        // Size468x60, and not in the order they were given above.
        QCOMPARE(ten.sizeHtml.keys(), (QList<BannerSize>{Size300x100, Size468x60}));
        QCOMPARE(ten.sizeHtml.value(Size468x60), QStringLiteral("ten 468"));
        // CacheValidity is written, as checked in the file above, but it is not restored into the
        // recipe.
        QVERIFY(ten.cacheValidity.isNull());

        // Eleven entries: the tenth place sorts after the ninth, not after the first.
        BannerAdRecipeList eleven;
        // Sorted as text, Queue_Entry_10 would fall between Queue_Entry_1 and Queue_Entry_2. Ids
        // equal to places make such a slip visible, as 0, 1, 10, 2 and so on.
        for (int id = 0; id < 11; ++id)
            eleven.append(recipe(id, {{Size88x31, QStringLiteral("ad %1").arg(id)}}));
        config.writeQueueRecipes(eleven);
        QCOMPARE(recipeIds(config.queueRecipes()), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

        // Going from eleven entries to one shows that stale groups are removed: overwriting only
        // Queue_Entry_0 would leave ten old recipes behind.
        config.writeQueueRecipes({recipe(3, {{Size88x31, QStringLiteral("three")}})});
        QCOMPARE(recipeIds(config.queueRecipes()), QList<int>{3});
        config.writeQueueRecipes({});
        QVERIFY(config.queueRecipes().isEmpty());
        QCOMPARE(config.cacheStore->childGroups(), QStringList{QStringLiteral("Cache_Recipe_9_2")});
    }

    void shouldReadAQueueStoredByAnEarlierVersionAndReplaceIt()
    {
        Config config;
        for (int id : {9, 10}) {
            // In this layout the id is part of the group name and there is no Id key. The groups
            // are filled by hand because writeQueueRecipes() names its groups by place.
            config.cacheStore->beginGroup(QStringLiteral("Queue_Recipe_%1").arg(id));
            config.cacheStore->setValue(QStringLiteral("URL"), QUrl(QStringLiteral("https://ads.example/go/%1").arg(id)));
            config.cacheStore->setValue(QStringLiteral("Flags"), 0u);
            config.cacheStore->setValue(QStringLiteral("Interval"), 30);
            config.cacheStore->setValue(QStringLiteral("Size_2_HTML"), QStringLiteral("ad %1").arg(id));
            config.cacheStore->endGroup();
        }
        config.sync();
        // Such a queue comes back ordered by its group names, as it always did.
        QCOMPARE(recipeIds(Config().queueRecipes()), (QList<int>{10, 9}));

        // Writing a queue has to clear both kinds of group. A surviving Queue_Recipe group would
        // otherwise remain in the store beside the new entry.
        config.writeQueueRecipes({recipe(5, {{Size88x31, QStringLiteral("five")}})});
        QCOMPARE(config.cacheStore->childGroups(), QStringList{QStringLiteral("Queue_Entry_0")});
        QCOMPARE(recipeIds(config.queueRecipes()), QList<int>{5});
    }

    void shouldStartAfreshFromAForgedCacheFile()
    {
        // A stored queue whose sizes announce 2^31 - 1 entries: decoding it would end the
        // program at every start.
        QByteArray bomb;
        {
            QDataStream stream(&bomb, QIODevice::WriteOnly);
            // Only the header of a list is written: type, null flag and element count, with no
            // element after it. Hence the warning's "0 bytes" beside 2147483647 entries.
            stream << quint32(9) << quint8(0) << quint32(0x7fffffff);
        }
        const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<section name=\"Banner\">\n"
                                    "<key name=\"Sizes\" type=\"9\"><![CDATA[" + bomb.toBase64() + "]]></key>\n"
                                    "</section>\n</config>\n";
        // The file layout is the encrypted document followed by the MD5 of the plain document.
        // With a matching digest the file passes the checksum, so the refusal has to come from
        // inspecting the announced length.
        const QByteArray forged = BannerAdFramework::Crypto::instance()->encrypt(document)
            + QCryptographicHash::hash(document, QCryptographicHash::Md5);
        QVERIFY(writeStoreFile(QStringLiteral("xcache"), forged));

        LogCapture log;
        Config config;
        QVERIFY(config.bannerSizes().isEmpty());
        QVERIFY(config.queueRecipes().isEmpty());
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] CryptoXML file refused: Banner/Sizes holds a list of "
                                            "2147483647 entries in 0 bytes")));
        // The refused file is kept just as one with a bad checksum is, and the store starts empty.
        QFile copy(storeFile(QStringLiteral("xcache.corrupt")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), forged);

        // The next write replaces the forged file with a sound one.
        config.writeQueueRecipes({recipe(5, {{Size88x31, QStringLiteral("five")}})});
        config.sync();
        bool readable = false;
        QCOMPARE(fileMap(QStringLiteral("xcache"), &readable).value(QStringLiteral("Queue_Entry_0/Id")), QVariant(5));
        QVERIFY(readable);
    }

    // The rows separate two outcomes: a fault in the group name or the flags, or the lack of a
    // size, drops the whole recipe, whereas a fault in one size key drops only that size.
    void shouldSkipQueueGroupsThatDoNotFit_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("warning");

        const QVariantMap complete{{"URL", QStringLiteral("https://ads.example")}, {"Flags", 4u}, {"Interval", 25},
                                   {"Size_2_HTML", QStringLiteral("two")}, {"Size_3_HTML", QStringLiteral("three")}};
        // Copies the complete set with one key changed. An invalid QVariant removes the key, while
        // a QVariant holding a null QString is still valid and stores an empty value. The "no
        // interval" and "empty markup" rows depend on that difference.
        auto with = [&complete](const QString& key, const QVariant& value) {
            QVariantMap values = complete;
            if (value.isValid())
                values[key] = value;
            else
                values.remove(key);
            return values;
        };

        QTest::newRow("complete") << "Queue_Recipe_7" << complete << true << 25 << QList<int>{2, 3} << QString();
        QTest::newRow("letters for the id") << "Queue_Recipe_ab" << complete << false << 0 << QList<int>()
                                            << "Invalid ad cache group name: \"Queue_Recipe_ab\"";
        // 99999999999 exceeds the int maximum of 2147483647. The group is dropped without a
        // warning, unlike the one with letters in its name.
        QTest::newRow("id beyond int") << "Queue_Recipe_99999999999" << complete << false << 0 << QList<int>() << QString();
        QTest::newRow("no size key") << "Queue_Recipe_7"
                                     << QVariantMap{{"URL", QStringLiteral("https://ads.example")}, {"Flags", 4u}}
                                     << false << 0 << QList<int>() << QString();
        QTest::newRow("flags not a number") << "Queue_Recipe_7" << with("Flags", QStringLiteral("x")) << false << 0
                                            << QList<int>() << QString();
        // A missing interval is not a reason to drop the recipe; it becomes 60.
        QTest::newRow("no interval") << "Queue_Recipe_7" << with("Interval", QVariant()) << true << 60
                                     << QList<int>{2, 3} << QString();
        QTest::newRow("empty markup for size 3")
            << "Queue_Recipe_7" << with("Size_3_HTML", QString()) << true << 25 << QList<int>{2}
            << "No HTML for this size: \"Size_3_HTML\"";
        QTest::newRow("size beyond int") << "Queue_Recipe_7" << with("Size_99999999999_HTML", QStringLiteral("x")) << true
                                         << 25 << QList<int>{2, 3} << "Invalid size: \"99999999999\"";
        // Without the _HTML ending the key is not taken for a size at all, so it is passed over
        // without a warning.
        QTest::newRow("size key of another form") << "Queue_Recipe_7" << with("Size_2", QStringLiteral("x")) << true << 25
                                                  << QList<int>{2, 3} << QString();
    }

    void shouldSkipQueueGroupsThatDoNotFit()
    {
        QFETCH(QString, group);
        QFETCH(QVariantMap, values);
        QFETCH(bool, loaded);
        QFETCH(int, interval);
        QFETCH(QList<int>, sizes);
        QFETCH(QString, warning);

        Config config;
        config.cacheStore->beginGroup(group);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            config.cacheStore->setValue(it.key(), it.value());
        config.cacheStore->endGroup();

        // Created after the groups are filled, so that only what queueRecipes() logs is captured.
        LogCapture log;
        const BannerAdRecipeList recipes = config.queueRecipes();
        // Compares all captured lines, so a row without an expected warning also fails if anything
        // is logged.
        QCOMPARE(log.plainLines(), warning.isEmpty() ? QStringList() : QStringList{"[Banner: WARN] " + warning});
        QCOMPARE(recipes.size(), loaded ? 1 : 0);
        // There is no first recipe to inspect when the group was skipped, and calling first() on
        // an empty list is not allowed.
        if (!loaded)
            return;
        // Each row that loads uses Queue_Recipe_7, so this 7 can only come from the group name.
        QCOMPARE(recipes.first().id, 7);
        QCOMPARE(recipes.first().interval, interval);
        QList<int> loadedSizes;
        for (BannerSize size : recipes.first().sizeHtml.keys())
            loadedSizes.append(size);
        QCOMPARE(loadedSizes, sizes);
    }

    // Queue groups use the key "URL" and cache groups use "Url". A queue group with the other
    // spelling still loads, but its address stays empty, so unifying the two names would lose
    // addresses already stored.
    void shouldSpellTheUrlKeyByGroupKind()
    {
        Config config;
        config.cacheStore->setValue(QStringLiteral("Queue_Recipe_1/Url"), QStringLiteral("https://ads.example"));
        config.cacheStore->setValue(QStringLiteral("Queue_Recipe_1/Flags"), 0);
        config.cacheStore->setValue(QStringLiteral("Queue_Recipe_1/Size_0_HTML"), QStringLiteral("x"));
        QVERIFY(config.queueRecipes().first().url.isEmpty());

        config.writeCacheRecord(cacheRecord(1, 0, Now));
        QVERIFY(config.cacheStore->contains(QStringLiteral("Cache_Recipe_1_0/Url")));
        QVERIFY(!config.cacheStore->contains(QStringLiteral("Cache_Recipe_1_0/URL")));
    }

    void shouldKeepCacheRecordsByAdAndSize()
    {
        Config config;
        // 12:00 at +02:00 must be read back as 10:00 UTC.
        const BannerCacheRecord written = cacheRecord(12, 21, QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200));
        config.writeCacheRecord(written);
        config.writeCacheRecord(cacheRecord(3, 2, Now));
        // Both malformed groups are skipped, but they differ in the log: the letter in place of a
        // size passes silently, while the ad id beyond int gives the warning expected below.
        config.cacheStore->setValue(QStringLiteral("Cache_Recipe_3_x/BannerHTML"), QStringLiteral("skipped"));
        config.cacheStore->setValue(QStringLiteral("Cache_Recipe_99999999999_2/BannerHTML"), QStringLiteral("skipped"));
        config.sync();

        LogCapture log;
        const QList<BannerCacheRecord> records = Config().cacheRecords();
        QCOMPARE(log.plainLines(), QStringList{"[Banner: WARN] Invalid ad ID: \"99999999999\""});
        // Records follow the text order of their group names, so 12 precedes 3 although it is the
        // larger number.
        QCOMPARE(recordIds(records), (QList<int>{12, 3}));
        const BannerCacheRecord& read = records.first();
        QCOMPARE(read.sizeType, 21);
        QCOMPARE(read.url, written.url);
        QCOMPARE(read.bannerHtml, written.bannerHtml);
        QCOMPARE(read.validity, written.validity);
        QCOMPARE(read.validity.timeSpec(), Qt::UTC);
        QCOMPARE(read.interval, 45);
    }

    // A missing record is reported through the returned value: it repeats the requested ad and
    // size, and carries the "$$INVALID$$" markup and the epoch as validity.
    void shouldReportAMissingCacheRecord()
    {
        Config config;
        config.writeCacheRecord(cacheRecord(5, 2, Now));
        LogCapture log;
        const BannerCacheRecord missing = config.readCacheRecord(cacheKey(5, 3));
        QCOMPARE(missing.adId, 5);
        QCOMPARE(missing.sizeType, 3);
        QCOMPARE(missing.bannerHtml, QStringLiteral("$$INVALID$$"));
        QCOMPARE(missing.validity, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        QVERIFY(missing.url.isEmpty());
        QVERIFY(!config.removeCacheRecord(cacheKey(5, 3)));
        // One warning comes from readCacheRecord() and the other from removeCacheRecord().
        QCOMPARE(log.plainLines(), (QStringList{QStringLiteral("[Banner: WARN] Cached ad with the given ID not found."),
                                                QStringLiteral("[Banner: WARN] Cached ad with the given ID not found.")}));

        // A record that lacks some keys still counts as present. Its interval becomes 60 and its
        // validity null, which sets it apart from a missing record with its epoch validity.
        config.cacheStore->remove(QStringLiteral("Cache_Recipe_5_2/Interval"));
        config.cacheStore->remove(QStringLiteral("Cache_Recipe_5_2/Validity"));
        const BannerCacheRecord partial = config.readCacheRecord(cacheKey(5, 2));
        QCOMPARE(partial.interval, 60);
        QVERIFY(partial.validity.isNull());
        QVERIFY(config.removeCacheRecord(cacheKey(5, 2)));
        QVERIFY(config.cacheStore->childGroups().isEmpty());
    }

    void shouldStoreResourcesThatStayFreshForAYear_data()
    {
        QTest::addColumn<QNetworkCacheMetaData::RawHeaderList>("headers");

        const QNetworkCacheMetaData::RawHeader type{"Content-Type", "image/png"};
        QTest::newRow("no freshness headers") << QNetworkCacheMetaData::RawHeaderList{type};
        QTest::newRow("headers in odd case")
            << QNetworkCacheMetaData::RawHeaderList{{"cache-CONTROL", "no-store"}, type, {"PRAGMA", "no-cache"},
                                                     {"Cache-Control", "max-age=0"}};
    }

    void shouldStoreResourcesThatStayFreshForAYear()
    {
        QFETCH(QNetworkCacheMetaData::RawHeaderList, headers);

        const BannerCacheRecord key = cacheKey(4, 2);
        const QString name = QStringLiteral("0123456789abcdef0123456789abcdef");
        // The explicit length gives exactly six bytes, starting with one outside ASCII, so any
        // text conversion on the way to the file would show.
        const QByteArray body("\x89PNG\r\n", 6);
        {
            Config config;
            config.writeCacheRecord(cacheRecord(4, 2, Now));
            config.storeCacheEntry(key, name, resourceMetaData(QStringLiteral("https://ads.example/4.png"), headers), body);
            // Writing the record again updates its own keys and must leave the resource stored
            // under the same ad and size in place.
            config.writeCacheRecord(cacheRecord(4, 2, Now.addDays(1)));
            config.sync();
        }
        Config config;
        QNetworkCacheMetaData metaData;
        QByteArray data;
        QVERIFY(config.readCacheEntry(key, name, metaData, data));
        QCOMPARE(data, body);
        QCOMPARE(metaData.url(), QUrl(QStringLiteral("https://ads.example/4.png")));
        QCOMPARE(metaData.rawHeaders(),
                 (QNetworkCacheMetaData::RawHeaderList{{"Content-Type", "image/png"}, {"Cache-Control", "max-age=31536000"}}));
        // 31536000 seconds are 365 days. They count from the fixed clock, and as no 29 February
        // lies between, the date becomes 10 March 2027.
        QCOMPARE(metaData.expirationDate(), Now.addSecs(31536000));
        QCOMPARE(metaData.expirationDate().toUTC(), QDateTime(QDate(2027, 3, 10), QTime(9, 30), Qt::UTC));
        QCOMPARE(metaData.lastModified(), QDateTime(QDate(2025, 1, 2), QTime(2, 4), Qt::UTC));
        QVERIFY(metaData.saveToDisk());
    }

    void shouldStoreNothingWithoutRecordNameOrData_data()
    {
        QTest::addColumn<bool>("recordWritten");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");

        QTest::newRow("no record") << false << "aa" << QByteArray("body");
        QTest::newRow("empty name") << true << "" << QByteArray("body");
        QTest::newRow("empty data") << true << "aa" << QByteArray();
    }

    void shouldStoreNothingWithoutRecordNameOrData()
    {
        QFETCH(bool, recordWritten);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);

        Config config;
        if (recordWritten)
            config.writeCacheRecord(cacheRecord(4, 2, Now));
        // Comparing the full key list catches a half-written entry too, such as metadata stored
        // without its data.
        const QStringList before = config.cacheStore->allKeys();
        config.storeCacheEntry(cacheKey(4, 2), name, resourceMetaData(QStringLiteral("https://ads.example/x"), {}), data);
        QCOMPARE(config.cacheStore->allKeys(), before);
    }

    void shouldFindAndRemoveResourcesOfARecord()
    {
        Config config;
        const BannerCacheRecord key = cacheKey(8, 1);
        config.writeCacheRecord(cacheRecord(8, 1, Now));
        config.storeCacheEntry(key, QStringLiteral("aa11"), resourceMetaData(QStringLiteral("https://ads.example/a"), {}), "A");
        config.storeCacheEntry(key, QStringLiteral("bb22"), resourceMetaData(QStringLiteral("https://ads.example/b"), {}), "B");

        QNetworkCacheMetaData metaData;
        QCOMPARE(config.findCacheEntryName(key, QUrl(QStringLiteral("https://ads.example/b")), metaData), QStringLiteral("bb22"));
        QCOMPARE(metaData.url(), QUrl(QStringLiteral("https://ads.example/b")));
        QVERIFY(config.findCacheEntryName(key, QUrl(QStringLiteral("https://ads.example/c")), metaData).isNull());
        // The ad and the address match a stored resource but the size does not, so nothing may be
        // found: resources belong to one pair of ad and size.
        QVERIFY(config.findCacheEntryName(cacheKey(8, 2), QUrl(QStringLiteral("https://ads.example/a")), metaData).isNull());

        QByteArray data;
        // A resource consists of two keys, Data_ and Meta_ followed by its name, and reading it
        // succeeds only with both.
        config.cacheStore->remove(QStringLiteral("Cache_Recipe_8_1/Data_aa11"));
        QVERIFY(!config.readCacheEntry(key, QStringLiteral("aa11"), metaData, data));
        // A false result does not mean untouched outputs: the metadata is filled in although the
        // data is missing, and below the data is filled in although the metadata is missing.
        // Callers must go by the return value.
        QCOMPARE(metaData.url(), QUrl(QStringLiteral("https://ads.example/a")));
        config.cacheStore->remove(QStringLiteral("Cache_Recipe_8_1/Meta_bb22"));
        QVERIFY(!config.readCacheEntry(key, QStringLiteral("bb22"), metaData, data));
        QCOMPARE(data, QByteArray("B"));

        config.storeCacheEntry(key, QStringLiteral("cc33"), resourceMetaData(QStringLiteral("https://ads.example/c"), {}), "C");
        config.removeCacheEntry(key, QStringLiteral("cc33"));
        // The filter matches the name anywhere in a key, so it covers both the Data_ and the Meta_
        // key.
        QCOMPARE(config.cacheStore->allKeys().filter(QStringLiteral("cc33")), QStringList());
        QCOMPARE(config.readCacheRecord(key).bannerHtml, cacheRecord(8, 1, Now).bannerHtml);
    }

    void shouldKeepBannerSizesUnchecked()
    {
        // The values are neither sorted nor restricted to known sizes: 300 names no listed size
        // and must survive. It also exceeds 255, so storing sizes as single bytes would break this
        // test.
        const QList<BannerSize> sizes{Size780x60, Size300x100, NoBannerSize, BannerSize(300)};
        {
            Config config;
            config.setBannerSizes(sizes);
            config.sync();
        }
        QCOMPARE(fileMap(QStringLiteral("xcache")).value(SizesKey), QVariant(QVariantList{22, 0, 255, 300}));
        QCOMPARE(Config().bannerSizes(), sizes);
    }

    // Each round opens the files left by the round before, adds one to the counter and one record
    // to the cache. A loss in any round shows at once in the counter check at the top of the loop.
    void shouldKeepBothFilesReadableWhenBuiltTwentyTimes()
    {
        for (int round = 0; round < 20; ++round) {
            Config config;
            QCOMPARE(config.queueRounds, round);
            config.queueRounds = round + 1;
            config.save();
            config.writeCacheRecord(cacheRecord(round, 2, Now));
            config.sync();
        }
        bool cxmlReadable = false;
        bool xcacheReadable = false;
        QCOMPARE(fileMap(QStringLiteral("cxml"), &cxmlReadable).value(QueueRoundsKey), QVariant(20));
        // Twenty ads with four keys each, for address, markup, validity and interval, give 80. A
        // lost record or a stray key changes the total.
        QCOMPARE(fileMap(QStringLiteral("xcache"), &xcacheReadable).size(), 20 * 4);
        QVERIFY(cxmlReadable);
        QVERIFY(xcacheReadable);
    }

    void shouldCleanRecordsThatLeftTheQueueOrExpired_data()
    {
        QTest::addColumn<QList<int>>("queue");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("kept");

        // Ads 1 and 2 are valid, 3 has expired, 4 never had a validity.
        QTest::newRow("queue of 1 and 3") << QList<int>{1, 3} << 3 << QList<int>{1};
        // An empty queue does not mean that every ad has left it: only the validity counts then,
        // so 3 and 4 go while 1 and 2 stay.
        QTest::newRow("empty queue") << QList<int>() << 2 << QList<int>{1, 2};
        QTest::newRow("queue of everything") << QList<int>{1, 2, 3, 4} << 2 << QList<int>{1, 2};
    }

    void shouldCleanRecordsThatLeftTheQueueOrExpired()
    {
        QFETCH(QList<int>, queue);
        QFETCH(int, removed);
        QFETCH(QList<int>, kept);

        Config config;
        // Ads 1 and 3 lie one second either side of the fixed clock, which pins the expiry limit
        // closely. Ad 4 gets a null date, which is treated like an expired one.
        config.writeCacheRecord(cacheRecord(1, 2, Now.addSecs(1)));
        config.writeCacheRecord(cacheRecord(2, 2, Now.addDays(3)));
        config.writeCacheRecord(cacheRecord(3, 2, Now.addSecs(-1)));
        config.writeCacheRecord(cacheRecord(4, 2, QDateTime()));
        BannerAdRecipeList recipes;
        // Size468x60 has the value 2, the size used in the records above, so only the ids decide
        // which records match the queue.
        for (int id : queue)
            recipes.append(recipe(id, {{Size468x60, QStringLiteral("x")}}));

        QCOMPARE(config.cleanCache(recipes), removed);
        QCOMPARE(recordIds(config.cacheRecords()), kept);
        // None of the calls above may create the user data directory as a side effect.
        QVERIFY(!QFileInfo::exists(Tavix::Paths::userDataDir()));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included
// afterwards because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(BannerConfigTest)
#include "bannerconfigtest.moc"
