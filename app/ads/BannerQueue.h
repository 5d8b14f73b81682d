#ifndef BANNERADFRAMEWORK_BANNERQUEUE_H
#define BANNERADFRAMEWORK_BANNERQUEUE_H

#include "BannerAdRecipe.h"

#include <QDateTime>
#include <QObject>

class QTimer;

namespace BannerAdFramework {

class Config;
class OfflineMode;
class RecipeDownloader;

// The list of banner recipes the ad server last delivered, and which one is shown next.
// The list is walked in order, for the passes and days the server allows; then a new list
// is asked for, at most once every 30 seconds after a delivery or a failed download (the
// seconds are counted only during those 30, so an idle queue sets no timer off). The
// rotation state and the list persist in the framework's store. GUI thread only.
class BannerQueue : public QObject
{
    Q_OBJECT

public:
    // Seconds that must pass after a delivery or a failed download before the next
    // request.
    static constexpr int DownloadLimitSecs = 30;

    explicit BannerQueue(QObject* parent = nullptr);
    ~BannerQueue() override;

    // The next recipe that offers one of sizes and may be shown now, or the empty recipe.
    BannerAdRecipe nextRecipe(const QList<BannerSize>& sizes);

    void setCacheableWhileOnline(bool allowed);
    bool cacheableWhileOnline() const;

    bool isDownloadPending() const;
    RecipeDownloader* recipeDownloader() const;

signals:
    void queueUpdated();

private slots:
    void downloadFinished(const BannerAdFramework::BannerAdRecipeList& recipes, int rounds, int runDays);
    void downloadFailed();
    void onlineModeStarted();
    void downloadLimiterTimerTick();

private:
    void loadState();
    void saveState();
    // Counts the seconds to the next allowed request from zero.
    void restartLimiter();
    bool mayShow(const BannerAdRecipe& recipe, const QList<BannerSize>& sizes) const;

    Config* config;
    RecipeDownloader* downloader;
    OfflineMode* offlineMode;
    BannerAdRecipeList recipes;
    int position = 0;
    int rounds = 0;
    bool m_cacheableWhileOnline = false;
    bool downloadPending = false;
    int runDays = 0;
    QDateTime downloadDate;
    QTimer* downloadLimiterTimer;
    int limiterTicks = 1000;
};

} // namespace BannerAdFramework

#endif
