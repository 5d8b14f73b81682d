/*
 * Steps through the delivered recipes, one nextRecipe() call at a time, and decides when to ask
 * for a new list. The counters travel through Config: loadState() copies them in before a choice,
 * saveState() writes position and rounds back after it. A delivery replaces list and counters and
 * restarts the limiter. While downloadPending is set, nextRecipe() returns the empty recipe; a
 * delivery, a failure or the return online clears it.
 */
#include "BannerQueue.h"

#include "BannerConfig.h"
#include "Clock.h"
#include "OfflineMode.h"
#include "RecipeDownloader.h"

#include <QTimer>

#include <algorithm>

namespace BannerAdFramework {

BannerQueue::BannerQueue(QObject* parent)
    : QObject(parent)
    , config(Config::instance())
    , downloader(new RecipeDownloader(this))
    , offlineMode(OfflineMode::instance())
    , downloadLimiterTimer(new QTimer(this))
{
    connect(downloader, &RecipeDownloader::recipesDownloaded, this, &BannerQueue::downloadFinished);
    connect(downloader, &RecipeDownloader::downloadFailed, this, &BannerQueue::downloadFailed);
    connect(offlineMode, &OfflineMode::onlineModeStarted, this, &BannerQueue::onlineModeStarted);
    downloadLimiterTimer->setObjectName(QStringLiteral("downloadLimiterTimer"));
    connect(downloadLimiterTimer, &QTimer::timeout, this, &BannerQueue::downloadLimiterTimerTick);
    // It counts only from a delivery or a failed download until the count allows the next
    // request: a queue at rest wakes nobody.
    downloadLimiterTimer->setInterval(1000);
    loadState();
    recipes = config->queueRecipes();
}

BannerQueue::~BannerQueue() = default;

void BannerQueue::setCacheableWhileOnline(bool allowed)
{
    m_cacheableWhileOnline = allowed;
}

bool BannerQueue::cacheableWhileOnline() const
{
    return m_cacheableWhileOnline;
}

bool BannerQueue::isDownloadPending() const
{
    return downloadPending;
}

RecipeDownloader* BannerQueue::recipeDownloader() const
{
    return downloader;
}

void BannerQueue::loadState()
{
    config->load();
    position = config->queuePosition;
    rounds = config->queueRounds;
    runDays = config->queueRunDays;
    downloadDate = config->queueDownloadDate;
}

void BannerQueue::saveState()
{
    // Run days and download date aren't copied back here; downloadFinished() puts them into Config
    // itself before calling this.
    config->queuePosition = position;
    config->queueRounds = rounds;
    config->save();
}

bool BannerQueue::mayShow(const BannerAdRecipe& recipe, const QList<BannerSize>& sizes) const
{
    const QList<BannerSize> offered = recipe.sizeHtml.keys();
    const bool fits = std::any_of(offered.cbegin(), offered.cend(),
                                  [&sizes](BannerSize size) { return sizes.contains(size); });
    if (!fits)
        return false;
    // A recipe without the Cacheable flag needs a connection. A cacheable one is kept for offline
    // use, unless setCacheableWhileOnline() lets it show online too.
    const bool online = offlineMode->isOnline();
    if (!recipe.testFlag(BannerAdRecipe::Cacheable))
        return online;
    return !online || m_cacheableWhileOnline;
}

BannerAdRecipe BannerQueue::nextRecipe(const QList<BannerSize>& sizes)
{
    if (downloadPending)
        return BannerAdRecipe();
    loadState();

    if (recipes.isEmpty()) {
        // limiterTicks starts at 1000, so the first request of a run isn't held back.
        if (limiterTicks >= DownloadLimitSecs) {
            downloadPending = true;
            downloader->downloadRecipes();
        }
        return BannerAdRecipe();
    }

    while (position < recipes.size()) {
        const BannerAdRecipe& recipe = recipes.at(position);
        // Advanced before the test, so recipes that don't qualify are passed over as well. If
        // recipe 0 fails and recipe 1 is shown, the stored position is 2.
        ++position;
        if (mayShow(recipe, sizes)) {
            saveState();
            return recipe;
        }
    }

    const QDate today = Tavix::Clock::currentDateTimeUtc().date();
    // Calendar days in UTC, not spans of 24 hours: from 23:50 to 00:10 counts as one day. Without
    // a valid date the list counts as fresh.
    const qint64 daysSinceDownload = downloadDate.isValid() ? downloadDate.toUTC().date().daysTo(today) : 0;
    // rounds counts the repeats after the first pass: with 2, the list is walked three times. The
    // call that rewinds returns the empty recipe, and the following one starts again at the first
    // entry.
    if (rounds != 0 && daysSinceDownload <= runDays) {
        position = 0;
        --rounds;
        saveState();
        return BannerAdRecipe();
    }

    if (offlineMode->isOnline()) {
        if (limiterTicks >= DownloadLimitSecs)
            downloader->downloadRecipes();
    } else {
        // Offline the request is only noted; onlineModeStarted() sends it.
        downloadPending = true;
    }
    saveState();
    return BannerAdRecipe();
}

void BannerQueue::downloadFinished(const BannerAdRecipeList& delivered, int deliveredRounds, int deliveredRunDays)
{
    runDays = deliveredRunDays;
    rounds = deliveredRounds;
    position = 0;
    recipes.clear();
    downloadPending = false;
    recipes = delivered;
    config->writeQueueRecipes(recipes);
    // The downloadDate member still holds the old value here; the next loadState() brings this one
    // in.
    config->queueDownloadDate = Tavix::Clock::currentDateTimeUtc();
    config->queueRounds = rounds;
    config->queueRunDays = runDays;
    saveState();
    // Banners of ads that left the queue, and those past their validity, leave the cache.
    config->cleanCache(recipes);
    restartLimiter();
    emit queueUpdated();
}

void BannerQueue::downloadFailed()
{
    // Without this the queue would wait for a delivery that never comes and show nothing
    // for the rest of the run; the next request goes out after the limiter's interval.
    downloadPending = false;
    restartLimiter();
}

void BannerQueue::onlineModeStarted()
{
    if (!downloadPending)
        return;
    downloadPending = false;
    downloader->downloadRecipes();
}

void BannerQueue::restartLimiter()
{
    limiterTicks = 0;
    downloadLimiterTimer->start();
}

void BannerQueue::downloadLimiterTimerTick()
{
    // One tick is one second, so the timer stops itself after 30 of them.
    ++limiterTicks;
    // Past the limit a higher count changes nothing.
    if (limiterTicks >= DownloadLimitSecs)
        downloadLimiterTimer->stop();
}

} // namespace BannerAdFramework
