/*
 * Turns the ad server's queue answer into recipes and fills the banner cache by loading banners in
 * hidden web views. downloadRecipes sends the request, accessManagerFinished passes the answer on,
 * and parseAnswer announces the recipes without waiting for the renders. waitingRenders holds the
 * banners not yet started, pendingRenders those still loading, and liveViews counts the views that
 * exist. The destruction of a view starts the next render, which keeps the queue moving without a
 * timer of its own.
 */
#include "RecipeDownloader.h"

#include "AdServerRequest.h"
#include "BannerConfig.h"
#include "BannerMarkup.h"
#include "BannerLog.h"
#include "BannerWebViewFactory.h"
#include "BannerWebViews.h"
#include "Clock.h"
#include "OfflineMode.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

namespace BannerAdFramework {

namespace {

const int DefaultInterval = 60;

// An absent attribute reads as empty text, which is no number, so it gets the fallback just like a
// malformed one: with the fallback 60, "30" gives 30, while "abc" and a missing value give 60.
int intAttribute(const QXmlStreamAttributes& attributes, const QString& name, int fallback)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? value : fallback;
}

// Reads on to the end of the current element (or of the document), showing visit every
// token on the way. visit returns true when it read a start element to its end itself.
template <typename Visit>
void readElement(QXmlStreamReader& reader, Visit visit)
{
    // The start tag of the current element has already been read, hence 1. In <a><b/></a>, called
    // on a, the start of b raises the depth to 2, its end lowers it to 1 and the end of a brings
    // 0. An element that visit read itself must not count, because its end tag is already gone.
    int depth = 1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!visit())
                ++depth;
        } else if (reader.isEndElement()) {
            if (--depth == 0)
                return;
        } else {
            visit();
        }
    }
}

// The reader must stand on the recipe's start tag and is left on its end tag, so the caller's loop
// goes on with the next element. The attributes are taken first because reading on loses them.
BannerAdRecipe readRecipe(QXmlStreamReader& reader)
{
    BannerAdRecipe recipe;
    recipe.interval = DefaultInterval;
    const QXmlStreamAttributes attributes = reader.attributes();
    recipe.id = intAttribute(attributes, QStringLiteral("id"), -1);
    recipe.url = QUrl(attributes.value(QStringLiteral("url")).toString());
    const bool cacheable = attributes.value(QStringLiteral("cacheable")).compare(QLatin1String("true"),
                                                                                  Qt::CaseInsensitive) == 0;
    bool validDate = false;
    if (attributes.hasAttribute(QStringLiteral("Cache_valid_to"))) {
        const QDateTime validity =
            QDateTime::fromString(attributes.value(QStringLiteral("Cache_valid_to")).toString(), Qt::ISODate);
        if (validity.isValid()) {
            recipe.cacheValidity = validity.toUTC();
            validDate = true;
        } else {
            bannerWarning() << "Cache validity date is invalid.";
        }
    }
    // "true" alone is not enough: without a readable expiry date the recipe stays in the queue but
    // is never rendered for the cache.
    if (cacheable && validDate)
        recipe.setFlag(BannerAdRecipe::Cacheable);
    recipe.interval = intAttribute(attributes, QStringLiteral("interval"), DefaultInterval);

    readElement(reader, [&reader, &recipe] {
        if (!reader.isStartElement() || reader.name() != QLatin1String("code"))
            return false;
        const BannerSize size = BannerSize(intAttribute(reader.attributes(), QStringLiteral("size"), NoBannerSize));
        QString html;
        // Only CDATA counts as banner markup. Plain text is passed over, and of several CDATA
        // sections the last one wins.
        readElement(reader, [&reader, &html] {
            if (reader.isCDATA())
                html = reader.text().toString().trimmed();
            return false;
        });
        recipe.sizeHtml.insert(size, html);
        // Tells the outer readElement that the end tag of this element has been consumed.
        return true;
    });
    return recipe;
}

} // namespace

RecipeDownloader::RecipeDownloader(QObject* parent)
    : QObject(parent)
{
}

RecipeDownloader::~RecipeDownloader()
{
    // Works on a copy of the keys. Each view is disconnected before it is deleted, since its
    // destroyed signal would otherwise call startRenders and create new views during the
    // destruction.
    const QList<QWidget*> views = pendingRenders.keys();
    for (QWidget* view : views) {
        view->disconnect(this);
        delete view;
    }
}

bool RecipeDownloader::downloadRecipes()
{
    if (!OfflineMode::instance()->isOnline())
        return false;
    QNetworkRequest request;
    if (!AdServerRequest::prepare(QStringLiteral("/givequeue"), &request))
        return false;
    QNetworkAccessManager* network = AdServerRequest::managerOf(
        this, accessManager, &RecipeDownloader::accessManagerFinished, &RecipeDownloader::accessManagerSslError);
    queueReply = AdServerRequest::get(network, request, AdServerRequest::QueueAnswerLimit);
    return true;
}

void RecipeDownloader::accessManagerFinished(QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply can still be read below. An outdated reply
    // is freed too, but dropped without a signal.
    reply->deleteLater();
    if (reply != queueReply)
        return;
    // Cleared before any signal goes out, so a listener may call downloadRecipes at once without
    // its new reply being forgotten here.
    queueReply = nullptr;
    QByteArray body;
    if (!AdServerRequest::readAnswer(reply, &body)) {
        emit downloadFailed();
        return;
    }
    parseAnswer(body);
}

void RecipeDownloader::accessManagerSslError(QNetworkReply*, const QList<QSslError>&)
{
    // The expected errors are set on each reply when it is sent.
}

// Ends with exactly one signal, downloadFailed or recipesDownloaded. Recipes are collected locally
// and given out only after the whole document was read without an error.
void RecipeDownloader::parseAnswer(const QByteArray& answer)
{
    const QByteArray document = AdServerRequest::answerDocument(answer);
    if (document.isEmpty()) {
        bannerWarning() << "Invalid Banner XML response.";
        emit downloadFailed();
        return;
    }

    BannerAdRecipeList recipes;
    int rounds = 0;
    int runDays = 0;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        // The server's answers declare no entities; declared ones only serve to blow an
        // answer up or to read what it should not.
        if (reader.tokenType() == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
            reader.raiseError(QStringLiteral("The answer declares entities."));
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("roundrobin")) {
            rounds = intAttribute(reader.attributes(), QStringLiteral("rounds"), 0);
            runDays = intAttribute(reader.attributes(), QStringLiteral("days"), 0);
        } else if (reader.name() == QLatin1String("recipe")) {
            recipes.append(readRecipe(reader));
        }
    }
    // Malformed XML and the error raised for entities both end the loop above and arrive here.
    if (reader.hasError()) {
        // A damaged answer would replace the queue with whatever came before the damage.
        bannerWarning() << "Invalid Banner XML response." << qPrintable(QStringLiteral("Line %1, column %2: %3 The queue stays as it was.")
                                                                            .arg(reader.lineNumber())
                                                                            .arg(reader.columnNumber())
                                                                            .arg(reader.errorString()));
        emit downloadFailed();
        return;
    }
    if (rounds < 0 || runDays < 0) {
        bannerWarning() << "Negative rounds or days in the banner queue answer; read as 0.";
        rounds = qMax(rounds, 0);
        runDays = qMax(runDays, 0);
    }

    renderCacheableBanners(recipes);
    emit recipesDownloaded(recipes, rounds, runDays);
}

void RecipeDownloader::renderCacheableBanners(const BannerAdRecipeList& recipes)
{
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    for (const BannerAdRecipe& recipe : recipes) {
        // A recipe that expires exactly now still renders; only an earlier expiry is skipped.
        if (!recipe.testFlag(BannerAdRecipe::Cacheable) || recipe.cacheValidity < now)
            continue;
        // Each size becomes a render of its own, so a recipe with three sizes takes three places
        // in the queue.
        for (auto it = recipe.sizeHtml.cbegin(); it != recipe.sizeHtml.cend(); ++it) {
            BannerCacheRecord record;
            record.adId = recipe.id;
            record.sizeType = it.key();
            record.url = recipe.url;
            record.bannerHtml = it.value();
            record.validity = recipe.cacheValidity;
            record.interval = recipe.interval;
            waitingRenders.append(record);
        }
    }
    startRenders();
}

void RecipeDownloader::startRenders()
{
    // liveViews is compared, not the size of pendingRenders, because a finished view exists until
    // its deferred deletion. With six banners waiting and no views, four start and the other two
    // follow as views are destroyed.
    while (liveViews < MaxParallelRenders && !waitingRenders.isEmpty()) {
        // Without the web view plug-in (logged) nothing can render: the banners are not cached.
        QWidget* view = BannerWebViews::create();
        if (!view) {
            waitingRenders.clear();
            return;
        }
        const BannerCacheRecord record = waitingRenders.takeFirst();
        ++liveViews;
        connect(view, &QObject::destroyed, this, [this] {
            --liveViews;
            startRenders();
        });
        // Entered before the load starts, so that finishRender knows the view however early the
        // load ends.
        pendingRenders.insert(view, record);
        // The record exists before the page loads: the cache files resources only under
        // a record it finds.
        Config::instance()->writeCacheRecord(record);
        // The view is known only as a QWidget here, so the signal and slot are matched by name at
        // run time; renaming the slot would compile and then fail to connect.
        connect(view, SIGNAL(loadFinished(bool)), this, SLOT(webViewLoadFinished(bool)));

        // As a child of the view the timer goes away with it, and its parent tells renderTimedOut
        // which view ran out of time.
        auto* timer = new QTimer(view);
        timer->setObjectName(QStringLiteral("renderTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &RecipeDownloader::renderTimedOut);
        timer->start(RenderTimeoutMs);

        BannerMarkup::load(view, record.bannerHtml);
    }
}

void RecipeDownloader::webViewLoadFinished(bool ok)
{
    finishRender(qobject_cast<QWidget*>(sender()), ok);
}

void RecipeDownloader::renderTimedOut()
{
    QObject* timer = sender();
    finishRender(timer ? qobject_cast<QWidget*>(timer->parent()) : nullptr, false);
}

// The end of the load and the time-out both lead here, and the first one wins: it removes the
// entry, so a later call for the same view does nothing.
void RecipeDownloader::finishRender(QWidget* view, bool ok)
{
    const auto it = pendingRenders.find(view);
    if (!view || it == pendingRenders.end())
        return;
    if (ok)
        Config::instance()->writeCacheRecord(it.value());
    // Removed before the view is stopped, so a load end reported by the stopping finds no entry.
    // The iterator is not used after this.
    pendingRenders.erase(it);
    BannerWebViews::factory()->stop(view);
    // Deferred because the view or its timer may be the sender of the signal being handled.
    view->deleteLater();
}

} // namespace BannerAdFramework
