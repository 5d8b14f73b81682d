#ifndef BANNERADFRAMEWORK_REFUSEDREPLY_H
#define BANNERADFRAMEWORK_REFUSEDREPLY_H

#include <QNetworkReply>

namespace BannerAdFramework {

// A reply to a request that the framework does not let out: it fails with the given error
// once control returns to the event loop, and nothing goes on the network.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                 NetworkError error, const QString& reason, QObject* parent = nullptr);
    ~RefusedReply() override;

    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
};

} // namespace BannerAdFramework

#endif
