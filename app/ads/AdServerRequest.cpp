/*
 * Builds authenticated HTTPS requests to the configured ad server, sends them under a size cap and
 * turns the finished reply into a body or a logged refusal. A requester calls prepare() first,
 * sends the request through get() or post(), and passes the finished reply to readAnswer(). Both
 * senders go through watchReply(), which sets the tolerated TLS errors and aborts an oversized
 * answer. The one thing carried from sending to reading is a dynamic property on the reply, so
 * requests in flight don't affect each other.
 */
#include "AdServerRequest.h"

#include "BannerLog.h"
#include "Crypto.h"
#include "FrameworkSettings.h"
#include "Paths.h"
#include "TavixVersion.h"
#include "UserFile.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslKey>

namespace BannerAdFramework {

namespace {

// Set on a reply just before its abort for size and holds the limit it broke; its presence tells
// that abort from a network failure.
const char* const TooLargeProperty = "tavixAnswerTooLarge";

QString dataFile(const QString& name)
{
    return Tavix::Paths::userDataDir() + QLatin1Char('/') + name;
}

void warnAboutKeyPermissions(const QString& path)
{
    // One warning per process: once it is given, the permissions are not looked at again. The key
    // is used either way.
    static bool warned = false;
    if (warned || !(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return;
    warned = true;
    bannerWarning() << "The private key file is readable by other users; it should be readable by its owner only.";
}

} // namespace

QUrl AdServerRequest::serverUrl(const QString& path)
{
    const FrameworkSettings& settings = FrameworkSettings::instance();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(settings.host());
    url.setPort(settings.port());
    url.setPath(path);
    return url;
}

QByteArray AdServerRequest::userAgent()
{
    return QByteArrayLiteral("Tavix/Tablet/" TAVIX_VERSION);
}

// Writes to *tls only after both files are read and the key has parsed, so a false return leaves
// the caller's configuration as it was.
bool AdServerRequest::prepareTls(QSslConfiguration* tls)
{
    // The user's own regular files only, read without waiting on anything else at the path.
    const QString keyPath = dataFile(QStringLiteral("private.key"));
    QByteArray keyData;
    if (Tavix::UserFile(keyPath).read(&keyData) != Tavix::UserFile::Status::Ok) {
        bannerCritical() << "Cannot open private key file!";
        return false;
    }
    warnAboutKeyPermissions(keyPath);
    const QSslKey key(keyData, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, QByteArray());
    if (key.isNull()) {
        bannerCritical() << "Cannot load private key!";
        return false;
    }
    QByteArray certificateData;
    if (Tavix::UserFile(dataFile(QStringLiteral("host.crt"))).read(&certificateData) != Tavix::UserFile::Status::Ok) {
        bannerCritical() << "Cannot open local certificate";
        return false;
    }
    const QSslCertificate certificate(certificateData, QSsl::Pem);

    *tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default CA list instead of adding to it, so the system's own authorities cannot
    // vouch for the server.
    tls->setCaCertificates({Crypto::instance()->caCertificate()});
    tls->setPeerVerifyMode(QSslSocket::AutoVerifyPeer);
    tls->setPrivateKey(key);
    tls->setLocalCertificate(certificate);
    return true;
}

bool AdServerRequest::isServerUrl(const QUrl& url)
{
    const FrameworkSettings& settings = FrameworkSettings::instance();
    const int defaultPort = 443;
    const int port = url.port(defaultPort);
    return settings.hasAdServer() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && url.host().compare(settings.host(), Qt::CaseInsensitive) == 0
        && (port == settings.port() || port == defaultPort);
}

bool AdServerRequest::prepare(const QString& path, QNetworkRequest* request)
{
    QSslConfiguration tls;
    if (!prepareTls(&tls))
        return false;
    *request = QNetworkRequest(serverUrl(path));
    request->setSslConfiguration(tls);
    request->setTransferTimeout(FrameworkSettings::instance().requestTimeoutMs());
    request->setRawHeader("Host", FrameworkSettings::instance().host().toUtf8());
    request->setRawHeader("User-Agent", userAgent());
    request->setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml");
    return true;
}

QNetworkReply* AdServerRequest::get(QNetworkAccessManager* manager, const QNetworkRequest& request, qint64 limit)
{
    QNetworkReply* reply = manager->get(request);
    watchReply(reply, limit);
    return reply;
}

QNetworkReply* AdServerRequest::post(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                     const QByteArray& body, qint64 limit)
{
    QNetworkReply* reply = manager->post(request, body);
    watchReply(reply, limit);
    return reply;
}

void AdServerRequest::acceptCaCertificate(QNetworkReply* reply)
{
    // A server that presents the CA certificate itself is accepted; every other TLS error
    // fails the request.
    const QSslCertificate ca = Crypto::instance()->caCertificate();
    // QSslError compares by error type and certificate, so the same two errors raised for a
    // different certificate still fail the request.
    reply->ignoreSslErrors({QSslError(QSslError::SelfSignedCertificate, ca),
                            QSslError(QSslError::CertificateUntrusted, ca)});
}

void AdServerRequest::watchReply(QNetworkReply* reply, qint64 limit)
{
    acceptCaCertificate(reply);

    // The limit itself is still accepted: with 65536, a size of 65536 passes and 65537 aborts. The
    // mark goes on before abort() because abort() can emit finished() at once, and readAnswer()
    // must find it by then. It also keeps later signals from aborting a second time.
    auto tooLarge = [reply, limit](qint64 size) {
        if (size <= limit || reply->property(TooLargeProperty).toBool())
            return;
        reply->setProperty(TooLargeProperty, limit);
        reply->abort();
    };
    // Refuses by the announced length as soon as the headers are in, before the body is
    // transferred.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            tooLarge(length.toLongLong());
    });
    // Counts the bytes that really arrive, which covers answers that announce no length or a wrong
    // one.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [tooLarge](qint64 received, qint64) { tooLarge(received); });
}

bool AdServerRequest::readAnswer(QNetworkReply* reply, QByteArray* body)
{
    // Stays 0 when no HTTP response came at all, for instance after a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant limit = reply->property(TooLargeProperty);
    // Looked at before the error code: the size abort also leaves an error on the reply, and the
    // general warning below would hide the real reason.
    if (limit.isValid()) {
        bannerWarning() << "Ad server answer refused. Status:" << status << "Error: the answer exceeds"
                        << limit.toLongLong() << "bytes.";
        return false;
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        bannerWarning() << "Ad server request failed. Status:" << status << "Error:" << int(reply->error())
                        << reply->errorString();
        return false;
    }
    *body = reply->readAll();
    return true;
}

QByteArray AdServerRequest::answerDocument(const QByteArray& body)
{
    // In "xx<?xml?><answer>1</answer>yy" start is 2 and end is 18, so mid(2, 18 + 9 - 2) takes 25
    // bytes and drops the text on both sides.
    const int start = body.indexOf("<?xml");
    if (start < 0)
        return QByteArray();
    const int end = body.lastIndexOf("</answer>");
    // Covers a missing end tag (-1) as well as one that stands only before the declaration.
    if (end < start)
        return QByteArray();
    return body.mid(start, end + int(qstrlen("</answer>")) - start);
}

} // namespace BannerAdFramework
