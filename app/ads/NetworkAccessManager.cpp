#include "NetworkAccessManager.h"

#include "BannerDiskCache.h"
#include "OfflineMode.h"
#include "RefusedReply.h"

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
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("data")) {
        return new RefusedReply(op, request, QNetworkReply::ProtocolUnknownError,
                                tr("Banners may not load %1 addresses").arg(scheme), this);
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
    return QNetworkAccessManager::createRequest(op, changed, outgoingData);
}

} // namespace BannerAdFramework
