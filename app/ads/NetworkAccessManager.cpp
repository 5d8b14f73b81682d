/*
 * Screens each request of a banner's web view and either refuses it or hands it to Qt's own
 * manager. attachTo gives a view its manager; createRequest then checks the address first, the
 * connectivity watch second and the TLS set-up last, so a later step can rely on the earlier ones.
 * A refusal is a reply object too, so the caller handles it like any failed load.
 */
#include "NetworkAccessManager.h"

#include "AdServerRequest.h"
#include "BannerDiskCache.h"
#include "BannerWebViewFactory.h"
#include "BannerWebViews.h"
#include "OfflineMode.h"
#include "RefusedReply.h"

#include <QSslConfiguration>
#include <QWidget>

namespace BannerAdFramework {

NetworkAccessManager::NetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
    connect(this, &QNetworkAccessManager::finished, this, &NetworkAccessManager::requestFinished);
    // PreferCache and AlwaysCache in createRequest are answered from this cache; the manager owns
    // it.
    setCache(new BannerDiskCache(this));
}

NetworkAccessManager::~NetworkAccessManager() = default;

NetworkAccessManager* NetworkAccessManager::attachTo(QWidget* view)
{
    BannerWebViewFactory* views = BannerWebViews::factory();
    // Tested before the allocation, so a nullptr result leaves no manager behind.
    if (!view || !views)
        return nullptr;
    auto* manager = new NetworkAccessManager(view);
    views->attach(view, manager);
    return manager;
}

void NetworkAccessManager::requestFinished(QNetworkReply* reply)
{
    // Answers are taken by the web views; nothing here changes them.
    Q_UNUSED(reply)
}

QNetworkReply* NetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* outgoingData)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    const bool dataUrl = scheme == QLatin1String("data");
    if (!dataUrl && scheme != QLatin1String("https")) {
        return new RefusedReply(op, request, QNetworkReply::ProtocolUnknownError,
                                tr("Banners may not load %1 addresses").arg(scheme), this);
    }
    if (!dataUrl && !AdServerRequest::isServerUrl(url)) {
        return new RefusedReply(op, request, QNetworkReply::ContentAccessDenied,
                                tr("Banners load only from the ad server"), this);
    }

    QNetworkRequest changed(request);
    if (OfflineMode::instance()->isOnline()) {
        changed.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        changed.setRawHeader("Expires", "Mon, 15 Jun 2020 00:00:00 GMT");
        changed.setRawHeader("Cache-Control", "max-age=3600000");
    } else {
        // A cache can only answer reads, so a POST must fail here. This holds for data addresses
        // as well.
        if (op != HeadOperation && op != GetOperation) {
            return new RefusedReply(op, request, QNetworkReply::NetworkSessionFailedError,
                                    tr("The banner framework is offline"), this);
        }
        changed.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    }
    // A data address carries its own content, so it needs no credentials.
    if (dataUrl)
        return QNetworkAccessManager::createRequest(op, changed, outgoingData);

    // The ad server is reached as for its own requests: its CA alone, the client credentials.
    QSslConfiguration tls;
    // Without the credentials the request fails instead of going out with a default TLS set-up.
    if (!AdServerRequest::prepareTls(&tls)) {
        return new RefusedReply(op, request, QNetworkReply::ContentAccessDenied,
                                tr("The client credentials cannot be loaded"), this);
    }
    changed.setSslConfiguration(tls);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, changed, outgoingData);
    AdServerRequest::acceptCaCertificate(reply);
    return reply;
}

} // namespace BannerAdFramework
