/*
 * Checks when the banner queue asks for a new list and which recipe it hands out next. Lists do
 * not come over the network here: deliver() emits the downloader's signal, while the server delays
 * its answers so that sent requests can be counted as open replies. The seconds of the request
 * limiter are ticked by hand and the clock is fixed. Position, passes, days and the list itself
 * live in Config, which init() resets and through which a second queue continues the first.
 */
#include "AdTestEnvironment.h"
#include "BannerConfig.h"
#include "BannerQueue.h"
#include "Clock.h"
#include "RecipeDownloader.h"

#include <QNetworkReply>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

using namespace BannerAdFramework;

namespace {

const QDateTime Now(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);
// The sizes a caller can show. A recipe fits when it has markup for one of them, so Size728x90
// serves as the one that does not.
const QList<BannerSize> Sizes{Size300x50, Size300x100};

// A cacheable recipe gets both the flag and a validity; for others the validity stays null, which
// the restart test checks. The id is part of the markup, so recipes with different ids differ
// there too.
BannerAdRecipe recipe(int id, bool cacheable = false, BannerSize size = Size300x50)
{
    BannerAdRecipe result;
    result.id = id;
    result.sizeHtml.insert(size, QStringLiteral("<b>ad %1</b>").arg(id));
    result.url = QUrl(QStringLiteral("https://ads.example/go/%1").arg(id));
    result.interval = 30;
    if (cacheable) {
        result.setFlag(BannerAdRecipe::Cacheable);
        result.cacheValidity = Now.addDays(20);
    }
    return result;
}

// Requests the queue has sent: the server holds every answer back, so each stays open.
int requestsSent(BannerQueue& queue)
{
    // Replies are found as children of the queue's own downloader. The number therefore grows over
    // the life of one queue and starts at 0 for a new one.
    return queue.recipeDownloader()->findChildren<QNetworkReply*>().size();
}

// Stands in for a finished download. The tests check the result right after the call, so the queue
// has to handle the signal directly.
void deliver(BannerQueue& queue, const BannerAdRecipeList& recipes, int rounds, int runDays)
{
    emit queue.recipeDownloader()->recipesDownloaded(recipes, rounds, runDays);
}

// The ids handed out by count calls; 0 stands for the empty recipe.
QList<int> take(BannerQueue& queue, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        // Each call moves the queue on, so take() uses recipes up: two calls give consecutive
        // parts of the list.
        const BannerAdRecipe next = queue.nextRecipe(Sizes);
        ids.append(next.isEmpty() ? 0 : next.id);
    }
    return ids;
}

std::unique_ptr<BannerQueue> newQueue()
{
    auto queue = std::make_unique<BannerQueue>();
    // Stops the real timer so that seconds pass by explicit ticks. The timer is found by its
    // object name; if that changes, findChild() returns null and this line crashes.
    queue->findChild<QTimer*>(QStringLiteral("downloadLimiterTimer"))->stop();
    return queue;
}

} // namespace

// Each test builds its own queue, so what carries over between queues is the state in Config and
// the online mode.
class BannerQueueTest : public QObject
{
    Q_OBJECT

private:
    AdTestEnvironment* env = nullptr;

private slots:
    void initTestCase()
    {
        env = new AdTestEnvironment;
        FakeAdServer::Answer held = FakeAdServer::body("<?xml version=\"1.0\"?><answer></answer>");
        // 600000 ms are ten minutes, longer than the tests need, so the replies stay open and
        // countable.
        held.delayMs = 600000;
        env->server.setAnswer("/givequeue", held);
    }

    void cleanupTestCase()
    {
        delete env;
        Tavix::Clock::setFixed(QDateTime());
    }

    // Some tests end offline or leave a list behind. Going online and emptying the stored state,
    // with a null download date, brings back the state of a first start.
    void init()
    {
        Tavix::Clock::setFixed(Now);
        QVERIFY(AdTestEnvironment::goOnline());
        Config* config = Config::instance();
        config->writeQueueRecipes({});
        config->queuePosition = 0;
        config->queueRounds = 0;
        config->queueRunDays = 0;
        config->queueDownloadDate = QDateTime();
        config->save();
    }

    void shouldAskForAListOnAFirstStart()
    {
        auto queue = newQueue();
        QVERIFY(queue->nextRecipe(Sizes).isEmpty());
        QVERIFY(queue->isDownloadPending());
        QCOMPARE(requestsSent(*queue), 1);
        // Until the list comes, nothing is read and nothing is asked again.
        Config::instance()->queuePosition = 5;
        QCOMPARE(take(*queue, 3), (QList<int>{0, 0, 0}));
        QCOMPARE(requestsSent(*queue), 1);
        // The 5 is a marker set by the test; reading the list would have moved or reset it.
        QCOMPARE(Config::instance()->queuePosition, 5);
    }

    void shouldAskForAListWhenOnlineModeStarts()
    {
        AdTestEnvironment::goOffline();
        auto queue = newQueue();
        QVERIFY(queue->nextRecipe(Sizes).isEmpty());
        // Offline the wish for a list is remembered and not sent. The switch to online mode sends
        // it without another call to nextRecipe() and clears the flag.
        QVERIFY(queue->isDownloadPending());
        QCOMPARE(requestsSent(*queue), 0);
        QVERIFY(AdTestEnvironment::goOnline());
        QVERIFY(!queue->isDownloadPending());
        QCOMPARE(requestsSent(*queue), 1);
    }

    void shouldWaitThirtySecondsAfterAnEmptyList()
    {
        auto queue = newQueue();
        QSignalSpy updated(queue.get(), &BannerQueue::queueUpdated);
        deliver(*queue, {}, 0, 0);
        QCOMPARE(updated.count(), 1);
        QVERIFY(queue->nextRecipe(Sizes).isEmpty());
        QCOMPARE(requestsSent(*queue), 0);
        // The limit is 30 seconds: after 29 ticks the request is still held back, and the 30th
        // tick below lets it through. The slot is called by name through the meta-object system.
        for (int second = 0; second < 29; ++second)
            QMetaObject::invokeMethod(queue.get(), "downloadLimiterTimerTick");
        QVERIFY(queue->nextRecipe(Sizes).isEmpty());
        QCOMPARE(requestsSent(*queue), 0);
        QMetaObject::invokeMethod(queue.get(), "downloadLimiterTimerTick");
        QVERIFY(queue->nextRecipe(Sizes).isEmpty());
        QCOMPARE(requestsSent(*queue), 1);
    }

    // The limiter's timer runs only while its count can still hold a request back: a queue
    // at rest (started long after the last list, or 30 s past one) wakes nobody.
    void shouldCountTheLimiterOnlyWhileItHoldsRequestsBack_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("after an empty list") << true;
        QTest::newRow("after a failed download") << false;
    }

    void shouldCountTheLimiterOnlyWhileItHoldsRequestsBack()
    {
        QFETCH(bool, delivered);
        // Built without newQueue(), because this test watches whether the queue starts and stops
        // the timer itself.
        BannerQueue queue;
        auto* limiter = queue.findChild<QTimer*>(QStringLiteral("downloadLimiterTimer"));
        QVERIFY(!limiter->isActive());
        // At start the limiter has run out: the first list is asked for at once.
        QVERIFY(queue.nextRecipe(Sizes).isEmpty());
        QCOMPARE(requestsSent(queue), 1);
        QVERIFY(!limiter->isActive());
        // An empty list and a failed download must start the same wait, or a failing server would
        // be asked again at once.
        if (delivered)
            deliver(queue, {}, 0, 0);
        else
            emit queue.recipeDownloader()->downloadFailed();
        QVERIFY(limiter->isActive());
        for (int second = 0; second < BannerQueue::DownloadLimitSecs - 1; ++second)
            QMetaObject::invokeMethod(&queue, "downloadLimiterTimerTick");
        QVERIFY(limiter->isActive());
        QVERIFY(queue.nextRecipe(Sizes).isEmpty());
        // With one second left the count is still 1, the request from the start. After the last
        // tick it becomes 2, although the first reply is still open.
        QCOMPARE(requestsSent(queue), 1);
        QMetaObject::invokeMethod(&queue, "downloadLimiterTimerTick");
        QVERIFY(!limiter->isActive());
        QVERIFY(queue.nextRecipe(Sizes).isEmpty());
        QCOMPARE(requestsSent(queue), 2);
    }

    // Rounds count the repeats after the first pass, so 1 gives two passes and -1 has no limit.
    // Days are looked at when a pass ends: four days later the list still runs through 1, 2, 3
    // before the queue asks for a new one. With two run days, day 2 still repeats and day 3 does
    // not. In the second row both closing zeros ask, hence 2 requests.
    void shouldShowTheListForItsPassesAndDays_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<int>("requests");

        QTest::newRow("two passes on the day") << 1 << 0 << QList<int>{1, 2, 3, 0, 1, 2, 3, 0} << 1;
        QTest::newRow("two passes, days used up") << 1 << 4 << QList<int>{1, 2, 3, 0, 0} << 2;
        QTest::newRow("endless passes within the days") << -1 << 2 << QList<int>{1, 2, 3, 0, 1, 2, 3, 0, 1} << 0;
        QTest::newRow("endless passes, days used up") << -1 << 3 << QList<int>{1, 2, 3, 0} << 1;
    }

    void shouldShowTheListForItsPassesAndDays()
    {
        QFETCH(int, rounds);
        QFETCH(int, daysLater);
        QFETCH(QList<int>, shown);
        QFETCH(int, requests);

        auto queue = newQueue();
        deliver(*queue, {recipe(1), recipe(2), recipe(3)}, rounds, 2);
        // The limiter has long run out.
        for (int second = 0; second < 60; ++second)
            QMetaObject::invokeMethod(queue.get(), "downloadLimiterTimerTick");
        // Moved after the delivery, which stamped the list with Now; the list is then daysLater
        // days old.
        Tavix::Clock::setFixed(Now.addDays(daysLater));
        QCOMPARE(take(*queue, shown.size()), shown);
        QCOMPARE(requestsSent(*queue), requests);
        // The flag stays down even in the rows that sent a request, unlike on a first start.
        QVERIFY(!queue->isDownloadPending());
    }

    void shouldPassOverRecipesThatDoNotFit()
    {
        auto queue = newQueue();
        deliver(*queue, {recipe(1), recipe(2, false, Size728x90), recipe(3)}, 0, 0);
        QCOMPARE(take(*queue, 1), QList<int>{1});
        QCOMPARE(Config::instance()->queuePosition, 1);
        QCOMPARE(take(*queue, 1), QList<int>{3});
        // The position is the index after the last recipe shown. From 1 the queue passes over
        // index 1, shows index 2 and stores 3.
        QCOMPARE(Config::instance()->queuePosition, 3);
    }

    void shouldChooseCacheableRecipesByMode()
    {
        auto queue = newQueue();
        deliver(*queue, {recipe(1, true), recipe(2), recipe(3, true)}, 0, 0);
        // By default cacheable recipes are passed over online, so just 2 remains and the list is
        // then used up.
        QCOMPARE(take(*queue, 2), (QList<int>{2, 0}));

        queue->setCacheableWhileOnline(true);
        // A new delivery starts again at the first recipe, whatever was left of the list before.
        deliver(*queue, {recipe(1, true), recipe(2), recipe(3, true)}, 0, 0);
        QCOMPARE(take(*queue, 3), (QList<int>{1, 2, 3}));

        // Offline only cacheable banners show, and the used-up list waits for online mode.
        AdTestEnvironment::goOffline();
        deliver(*queue, {recipe(1, true), recipe(2), recipe(3, true)}, 0, 0);
        QCOMPARE(take(*queue, 3), (QList<int>{1, 3, 0}));
        QVERIFY(queue->isDownloadPending());
        // The count covers the whole test. The list used up online above sent nothing either, as
        // no tick has run the limiter down.
        QCOMPARE(requestsSent(*queue), 0);
    }

    // Each row breaks a way of storing the list by id. Sorted as text, 9, 10, 100, 2 would come
    // back as 10, 100, 2, 9; falling ids would come back reversed; two recipes with id -1 would
    // overwrite each other.
    void shouldContinueWhereItStoppedAfterARestart_data()
    {
        QTest::addColumn<QList<int>>("delivered");
        QTest::addColumn<int>("shownBefore");

        QTest::newRow("ids of one length") << QList<int>{1, 2, 3} << 2;
        QTest::newRow("ids of different lengths") << QList<int>{9, 10, 100, 2} << 1;
        QTest::newRow("ids falling") << QList<int>{30, 20, 10} << 1;
        QTest::newRow("two recipes without an id") << QList<int>{-1, 7, -1} << 2;
    }

    // The rest of the pass after the restart is the rest of the delivered list, in order.
    void shouldContinueWhereItStoppedAfterARestart()
    {
        QFETCH(QList<int>, delivered);
        QFETCH(int, shownBefore);

        BannerAdRecipeList recipes;
        for (int id : delivered)
            recipes.append(recipe(id));
        {
            // The inner scope destroys the first queue before the second is built, so the list and
            // the position can reach the second just through Config.
            auto queue = newQueue();
            deliver(*queue, recipes, 0, 0);
            QCOMPARE(take(*queue, shownBefore), delivered.mid(0, shownBefore));
        }
        auto queue = newQueue();
        const BannerAdRecipe next = queue->nextRecipe(Sizes);
        QCOMPARE(next.id, delivered.at(shownBefore));
        QCOMPARE(next.sizeHtml, recipes.at(shownBefore).sizeHtml);
        // A missing validity must come back from storage as null and not as some valid time.
        QVERIFY(next.cacheValidity.isNull());
        // For 9, 10, 100, 2 with one shown, next is 10 and 4 - 1 - 1 = 2 recipes remain: 100 and
        // 2.
        QCOMPARE(take(*queue, delivered.size() - shownBefore - 1), delivered.mid(shownBefore + 1));
    }

    void shouldStoreTheDeliveredListAndCleanTheCache()
    {
        Config* config = Config::instance();
        BannerCacheRecord gone;
        gone.adId = 99;
        gone.sizeType = Size300x50;
        gone.validity = Now.addDays(5);
        config->writeCacheRecord(gone);
        // Differs from the other record in the ad id alone, so the id decides which one stays.
        // Both are valid for five more days; ad 99 goes because the new list does not have it.
        BannerCacheRecord kept = gone;
        kept.adId = 1;
        config->writeCacheRecord(kept);

        auto queue = newQueue();
        deliver(*queue, {recipe(1, true), recipe(2)}, 3, 4);
        QCOMPARE(config->queueRounds, 3);
        QCOMPARE(config->queueRunDays, 4);
        QCOMPARE(config->queueDownloadDate, Now);
        QCOMPARE(config->queuePosition, 0);
        QCOMPARE(config->queueRecipes().size(), 2);
        QList<int> cachedAds;
        for (const BannerCacheRecord& each : config->cacheRecords())
            cachedAds.append(each.adId);
        QCOMPARE(cachedAds, QList<int>{1});
    }
};

QTEST_MAIN(BannerQueueTest)
#include "bannerqueuetest.moc"
