#ifndef BANNERADFRAMEWORK_RECIPEDOWNLOADER_H
#define BANNERADFRAMEWORK_RECIPEDOWNLOADER_H

#include "BannerAdRecipe.h"
#include "BannerCacheRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslError>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace BannerAdFramework {

// Fetches the banner queue from the ad server ("/givequeue"), reads the answer into
// recipes and renders the cacheable banners off screen, so that the resources they load
// land in the banner cache for offline use. At most four banners render at a time, each
// for at most a minute. GUI thread only.
class RecipeDownloader : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxParallelRenders = 4;
    static constexpr int RenderTimeoutMs = 60000;

    explicit RecipeDownloader(QObject* parent = nullptr);
    ~RecipeDownloader() override;

    // Sends the queue request; false when offline or without client credentials. Only the
    // answer to the latest request counts.
    bool downloadRecipes();

    // Reads an answer and delivers its recipes (or reports the failure).
    void parseAnswer(const QByteArray& answer);

signals:
    void recipesDownloaded(const BannerAdFramework::BannerAdRecipeList& recipes, int rounds, int runDays);
    // The latest request brought no usable answer.
    void downloadFailed();

private slots:
    void accessManagerFinished(QNetworkReply* reply);
    void accessManagerSslError(QNetworkReply* reply, const QList<QSslError>& errors);
    void webViewLoadFinished(bool ok);
    void renderTimedOut();

private:
    void renderCacheableBanners(const BannerAdRecipeList& recipes);
    void startRenders();
    void finishRender(QWidget* view, bool ok);

    QNetworkAccessManager* accessManager = nullptr;
    QNetworkReply* queueReply = nullptr;
    QHash<QWidget*, BannerCacheRecord> pendingRenders;
    QList<BannerCacheRecord> waitingRenders;
    int liveViews = 0;
};

} // namespace BannerAdFramework

#endif
