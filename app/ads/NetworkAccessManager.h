#ifndef BANNERADFRAMEWORK_NETWORKACCESSMANAGER_H
#define BANNERADFRAMEWORK_NETWORKACCESSMANAGER_H

#include <QNetworkAccessManager>

class QWidget;

namespace BannerAdFramework {

// The network access of the framework's web views. Online, resources come from the
// banner cache when it has them and from the network otherwise; offline (or before the
// connectivity watch has decided) GET and HEAD are answered from the cache alone and every
// other request fails at once. Only data addresses and https addresses of the configured
// ad server are fetched, the latter with the ad server's TLS set-up (its CA alone, the
// client credentials).
class NetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit NetworkAccessManager(QObject* parent = nullptr);
    ~NetworkAccessManager() override;

    // Gives a web view of BannerWebViews a manager of its own (a child of its page) and
    // turns off what banners must not use: plug-ins, Java, local file access, local storage
    // and windows opened by scripts. Scripts start off; BannerMarkup::load turns them on for
    // markup that has some. nullptr without the web view plug-in.
    static NetworkAccessManager* attachTo(QWidget* view);

public slots:
    void requestFinished(QNetworkReply* reply);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

} // namespace BannerAdFramework

#endif
