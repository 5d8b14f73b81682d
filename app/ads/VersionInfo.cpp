/*
 * Fetches the version offer from the ad server and reads it out of the XML. requestVersionInfo
 * sends the request and remembers its reply, accessManagerFinished takes the body of that reply
 * alone, and parseAnswer stores the version and emits versionInfoDownloaded. isNewerVersion
 * compares the stored version as a number and stays false until an answer has been parsed.
 */
#include "VersionInfo.h"

#include "AdServerRequest.h"
#include "BannerLog.h"
#include "OfflineMode.h"
#include "TavixVersion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace BannerAdFramework;

namespace {

// A version "A.B.C" as the number A * 10^8 + B * 10^4 + C; -1 when the text is no
// version. Parts too large for 32 bits count as 0.
qint64 versionValue(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    // 1.10.0 becomes 100100000 and 1.9.9 becomes 100090009, so the order is numeric, where a
    // comparison of the texts would put 1.9.9 last.
    qint64 value = 0;
    for (int i = 1; i <= 3; ++i)
        value = value * 10000 + match.captured(i).toInt();
    return value;
}

bool isAcceptedVariant(const QXmlStreamAttributes& attributes)
{
    // The attribute "free" is not required here: parseAnswer reads a missing one as not free.
    return attributes.value(QStringLiteral("name")) == QLatin1String("lite")
        && attributes.hasAttribute(QStringLiteral("version")) && attributes.hasAttribute(QStringLiteral("md5"))
        && attributes.hasAttribute(QStringLiteral("forced_upgrade")) && attributes.hasAttribute(QStringLiteral("url"));
}

} // namespace

VersionInfo::VersionInfo(QObject* parent)
    : QObject(parent)
{
}

VersionInfo::~VersionInfo() = default;

QString VersionInfo::lastVersion() const
{
    return m_lastVersion;
}

bool VersionInfo::requestVersionInfo()
{
    if (!OfflineMode::instance()->isOnline())
        return false;
    QNetworkRequest request;
    if (!AdServerRequest::prepare(QStringLiteral("/lastversion/TAVIX/lite/n900"), &request))
        return false;
    QNetworkAccessManager* network = AdServerRequest::managerOf(this, accessManager, &VersionInfo::accessManagerFinished,
                                                                &VersionInfo::accessManagerSslError);
    // A further request replaces the remembered reply, so the answer to the earlier one is dropped
    // when it finishes.
    versionReply = AdServerRequest::get(network, request, AdServerRequest::AnswerLimit);
    return true;
}

void VersionInfo::accessManagerFinished(QNetworkReply* reply)
{
    // Queued before the check, so that a superseded reply is freed as well. The object lives until
    // control is back in the event loop and can still be read below.
    reply->deleteLater();
    if (reply != versionReply)
        return;
    versionReply = nullptr;
    QByteArray body;
    if (!AdServerRequest::readAnswer(reply, &body))
        return;
    parseAnswer(body);
}

void VersionInfo::accessManagerSslError(QNetworkReply*, const QList<QSslError>&)
{
    // The expected errors are set on each reply when it is sent.
}

void VersionInfo::parseAnswer(const QByteArray& answer)
{
    const QByteArray document = AdServerRequest::answerDocument(answer);
    if (document.isEmpty()) {
        bannerWarning() << "Invalid version info XML response.";
        return;
    }
    QXmlStreamReader reader(document);
    // Two scans share one reader: the outer finds the matching product, the inner reads on from
    // there to the first accepted variant.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("product"))
            continue;
        const QXmlStreamAttributes product = reader.attributes();
        if (product.value(QStringLiteral("group")) != QLatin1String("TAVIX")
            || product.value(QStringLiteral("platform")) != QLatin1String("n900"))
            continue;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QLatin1String("variant"))
                continue;
            const QXmlStreamAttributes variant = reader.attributes();
            if (!isAcceptedVariant(variant))
                continue;
            const QString version = variant.value(QStringLiteral("version")).toString();
            const QByteArray appHash = QByteArray::fromHex(variant.value(QStringLiteral("md5")).toLatin1());
            const bool isUpdateForced = variant.value(QStringLiteral("forced_upgrade")) == QLatin1String("true");
            const bool isFreeVersion = variant.value(QStringLiteral("free")) == QLatin1String("true");
            const QString url = variant.value(QStringLiteral("url")).toString();
            // Set before the signal goes out, so that a slot calling lastVersion or isNewerVersion
            // already gets this version.
            m_lastVersion = version;
            emit versionInfoDownloaded(version, appHash, isFreeVersion, isUpdateForced, url);
            // Leaves the inner scan only; the outer one goes on to look for another matching
            // product.
            break;
        }
    }
}

bool VersionInfo::isNewerVersion() const
{
    // An empty or malformed offer has the value -1 and never counts as newer.
    const qint64 offered = versionValue(m_lastVersion);
    return offered >= 0 && offered > versionValue(QStringLiteral(TAVIX_VERSION));
}
