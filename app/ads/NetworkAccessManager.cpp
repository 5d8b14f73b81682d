#include "NetworkAccessManager.h"

#include "AdServerRequest.h"
#include "BannerDiskCache.h"
#include "OfflineMode.h"
#include "RefusedReply.h"

#include <QSslConfiguration>
#include <QWebPage>
#include <QWebSettings>

namespace BannerAdFramework {

NetworkAccessManager::NetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
    connect(this, &QNetworkAccessManager::finished, this, &NetworkAccessManager::requestFinished);
    setCache(new BannerDiskCache(this));
}

NetworkAccessManager::~NetworkAccessManager() = default;

NetworkAccessManager* NetworkAccessManager::attachTo(QWebPage* page)
{
    QWebSettings* settings = page->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    auto* manager = new NetworkAccessManager(page);
    page->setNetworkAccessManager(manager);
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
        if (op != HeadOperation && op != GetOperation) {
            return new RefusedReply(op, request, QNetworkReply::NetworkSessionFailedError,
                                    tr("The banner framework is offline"), this);
        }
        changed.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
    }
    if (dataUrl)
        return QNetworkAccessManager::createRequest(op, changed, outgoingData);

    // The ad server is reached as for its own requests: its CA alone, the client credentials.
    QSslConfiguration tls;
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
