#ifndef BANNERADFRAMEWORK_ADSERVERREQUEST_H
#define BANNERADFRAMEWORK_ADSERVERREQUEST_H

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslConfiguration;
class QUrl;

namespace BannerAdFramework {

// How every HTTPS request to the ad server is made and its answer taken: the server's
// address, the client key "private.key" and certificate "host.crt" of the data folder, the
// one trusted CA certificate (Crypto::caCertificate), the fixed headers, a transfer
// time-out and a size cap. GUI thread only.
class AdServerRequest
{
public:
    // Largest answers taken: the banner queue, and everything else.
    static constexpr qint64 QueueAnswerLimit = 1024 * 1024;
    static constexpr qint64 AnswerLimit = 64 * 1024;

    // Fills request for the given path; false (with the matching line logged) when the
    // client credentials cannot be loaded. Nothing may be sent then.
    static bool prepare(const QString& path, QNetworkRequest* request);

    // The TLS set-up of every connection to the ad server: the one trusted CA certificate
    // and the client credentials. False (with the matching line logged) when the
    // credentials cannot be loaded.
    static bool prepareTls(QSslConfiguration* tls);
    // Whether url names the configured ad server: https, its host, and its port or the
    // default one.
    static bool isServerUrl(const QUrl& url);
    // Lets reply accept the TLS errors of a server that presents the CA certificate itself.
    static void acceptCaCertificate(QNetworkReply* reply);

    // Send a prepared request; the reply accepts only the expected TLS errors of the CA
    // certificate and is aborted once its body passes limit bytes.
    static QNetworkReply* get(QNetworkAccessManager* manager, const QNetworkRequest& request, qint64 limit);
    // The requester's access manager, made on its first request: the first manager of a
    // process loads the network bearer plug-ins, which a program without an ad server
    // never needs. Its answers and TLS errors go to the requester's two slots.
    template <class Requester>
    static QNetworkAccessManager* managerOf(Requester* requester, QNetworkAccessManager*& manager,
                                            void (Requester::*finished)(QNetworkReply*),
                                            void (Requester::*sslErrors)(QNetworkReply*, const QList<QSslError>&))
    {
        if (!manager) {
            manager = new QNetworkAccessManager(requester);
            QObject::connect(manager, &QNetworkAccessManager::finished, requester, finished);
            QObject::connect(manager, &QNetworkAccessManager::sslErrors, requester, sslErrors);
        }
        return manager;
    }
    static QNetworkReply* post(QNetworkAccessManager* manager, const QNetworkRequest& request,
                               const QByteArray& body, qint64 limit);

    // The body of a finished reply when it is a whole answer with status 200. Otherwise
    // one warning with the status and the error, and false.
    static bool readAnswer(QNetworkReply* reply, QByteArray* body);

    // The XML document of an answer: from the first "<?xml" to the end of the last
    // "</answer>" after it; empty when there is none.
    static QByteArray answerDocument(const QByteArray& body);

    static QUrl serverUrl(const QString& path);
    static QByteArray userAgent();

private:
    static void watchReply(QNetworkReply* reply, qint64 limit);
};

} // namespace BannerAdFramework

#endif
