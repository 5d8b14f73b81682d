/*
 * Carries its error from construction on but announces it from a zero timer, so the caller has
 * time to connect to the signals.
 */
#include "RefusedReply.h"

#include <QTimer>

namespace BannerAdFramework {

RefusedReply::RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                           NetworkError error, const QString& reason, QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    setError(error, reason);
    open(QIODevice::ReadOnly);
    QTimer::singleShot(0, this, [this, error] {
        emit errorOccurred(error);
        setFinished(true);
        emit finished();
    });
}

RefusedReply::~RefusedReply() = default;

void RefusedReply::abort()
{
}

qint64 RefusedReply::readData(char*, qint64)
{
    // -1 says that no data will come, where 0 would mean none yet.
    return -1;
}

} // namespace BannerAdFramework
