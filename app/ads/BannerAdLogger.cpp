#include "BannerAdLogger.h"

#include "AdServerRequest.h"
#include "BannerLog.h"
#include "Clock.h"
#include "Crypto.h"
#include "FrameworkSettings.h"
#include "OfflineMode.h"
#include "Paths.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace BannerAdFramework {

namespace {

// A block holds the text, zero-filled to TextSize bytes, and its MD5 digest, encrypted.
const int TextSize = 48;
const int PlainSize = 64;

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

} // namespace

BannerAdLogger* BannerAdLogger::instance()
{
    static BannerAdLogger* logger = new BannerAdLogger;
    return logger;
}

QString BannerAdLogger::logFilePath()
{
    return Tavix::Paths::userDataDir() + QStringLiteral("/banner.log");
}

QString BannerAdLogger::temporaryLogFilePath()
{
    return Tavix::Paths::userDataDir() + QStringLiteral("/log.tmp");
}

BannerAdLogger::BannerAdLogger(QObject* parent)
    : QObject(parent)
    , logFile(logFilePath())
{
    // A write torn by a crash or a full disk leaves part of a block at the end; without
    // the cut every later block would be out of step and the log unreadable for good.
    cutTornTail(logFilePath());
    cutTornTail(temporaryLogFilePath());
    if (!logFile.open(QIODevice::ReadWrite | QIODevice::Append))
        bannerCritical() << "Cannot open log file.";
    crypto = Crypto::instance();
    accessManager = new QNetworkAccessManager(this);
    connect(accessManager, &QNetworkAccessManager::finished, this, &BannerAdLogger::accessManagerFinished);
    connect(accessManager, &QNetworkAccessManager::sslErrors, this, &BannerAdLogger::accessManagerSslError);
}

BannerAdLogger::~BannerAdLogger() = default;

void BannerAdLogger::cutTornTail(const QString& path)
{
    QFile file(path);
    const qint64 torn = file.size() % BlockSize;
    if (!file.exists() || torn == 0)
        return;
    bannerCritical() << "Log file size invalid. Possibly the file is corrupted.";
    if (file.resize(file.size() - torn))
        bannerWarning() << "Cut" << torn << "bytes of a torn record off the end of" << path;
    else
        bannerCritical() << "Cannot cut the torn record off the end of" << path;
}

void BannerAdLogger::logBannerShown(qint32 adId)
{
    logEvent(adId, QStringLiteral("SHOWN"));
}

void BannerAdLogger::logBannerClicked(qint32 adId)
{
    logEvent(adId, QStringLiteral("CLICKED"));
}

void BannerAdLogger::logBannerHidden(qint32 adId)
{
    logEvent(adId, QStringLiteral("HIDDEN"));
}

void BannerAdLogger::logEvent(qint32 adId, const QString& status)
{
    const QString time = Tavix::Clock::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    writeRecord(QStringLiteral("%1,%2Z,%3").arg(adId).arg(time, status));
}

QByteArray BannerAdLogger::encodeRecord(const QString& text)
{
    QByteArray plain = text.toUtf8();
    plain.append(QByteArray(TextSize - plain.size(), '\0'));
    plain.append(md5(plain));
    return crypto->encrypt(plain);
}

QString BannerAdLogger::decodeRecord(const QByteArray& block)
{
    const QByteArray plain = crypto->decrypt(block);
    const QByteArray text = plain.left(TextSize);
    const QByteArray digest = md5(text);
    if (plain.size() != PlainSize || plain.mid(TextSize) != digest) {
        bannerCritical() << "Log record checksum error. Possibly the file is corrupted.";
        bannerCritical() << "Calculated MD5:" << QString::fromLatin1(digest.toHex());
    }
    const int end = text.indexOf('\0');
    return QString::fromLatin1(end < 0 ? text : text.left(end));
}

void BannerAdLogger::writeRecord(const QString& text, const QString& path)
{
    if (text.toUtf8().size() >= TextSize) {
        // It would not fit its block and would put every later block out of step.
        bannerCritical() << "Log record too long; not written.";
        return;
    }
    if (path.isEmpty()) {
        if (logFileInUse) {
            pendingRecords.append(text);
            return;
        }
        appendBlock(logFile, encodeRecord(text));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        bannerCritical() << "Cannot open custom log file.";
        return;
    }
    appendBlock(file, encodeRecord(text));
}

void BannerAdLogger::appendBlock(QFile& file, const QByteArray& block)
{
    if (!file.isOpen())
        return;
    const qint64 records = file.size() / BlockSize;
    if (records >= MaxRecords) {
        if (!fullFilesWarned.contains(file.fileName())) {
            fullFilesWarned.append(file.fileName());
            bannerWarning() << "The log" << file.fileName() << "holds" << MaxRecords
                            << "records; the oldest are dropped.";
        }
        file.seek((records - MaxRecords + 1) * BlockSize);
        const QByteArray kept = file.readAll();
        file.resize(0);
        file.seek(0);
        file.write(kept);
    }
    file.seek(file.size());
    file.write(block);
    file.flush();
}

QStringList BannerAdLogger::readRecords(const QString& path)
{
    QFile custom(path);
    QFile* file = &logFile;
    if (!path.isEmpty()) {
        if (!custom.open(QIODevice::ReadOnly)) {
            bannerCritical() << "Cannot open custom log file.";
            return QStringList();
        }
        file = &custom;
    }
    const qint64 size = file->size();
    if (!file->isOpen() || size <= 0 || size % BlockSize != 0) {
        bannerCritical() << "Log file size invalid. Possibly the file is corrupted.";
        return QStringList();
    }
    file->seek(0);
    const QByteArray content = file->read(size);
    QStringList texts;
    for (int offset = 0; offset + BlockSize <= content.size(); offset += BlockSize)
        texts.append(decodeRecord(content.mid(offset, BlockSize)));
    return texts;
}

void BannerAdLogger::flushPendingRecords()
{
    if (pendingRecords.isEmpty())
        return;
    if (logFileInUse) {
        bannerWarning() << "Log file is still in use. Flushing aborted.";
        return;
    }
    const QStringList texts = pendingRecords;
    pendingRecords.clear();
    for (const QString& text : texts)
        writeRecord(text);
}

bool BannerAdLogger::uploadLog()
{
    if (!OfflineMode::instance()->isOnline())
        return false;
    const QStringList records = readRecords();
    if (records.isEmpty())
        return true;
    const QStringList unconfirmed =
        QFile::exists(temporaryLogFilePath()) ? readRecords(temporaryLogFilePath()) : QStringList();

    logFileInUse = true;
    QNetworkRequest request;
    if (!AdServerRequest::prepare(QStringLiteral("/log"), &request)) {
        logFileInUse = false;
        flushPendingRecords();
        return false;
    }

    QString text = QStringLiteral("csv=");
    for (const QString& record : records + unconfirmed)
        text += record + QStringLiteral("%0D%0A");
    text += QLatin1Char('&') + FrameworkSettings::instance().uploadToken();
    const QByteArray body = text.toUtf8();
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    uploadReply = AdServerRequest::post(accessManager, request, body, AdServerRequest::AnswerLimit);

    for (const QString& record : records)
        writeRecord(record, temporaryLogFilePath());
    if (!logFile.resize(0))
        bannerWarning() << "Cannot delete contents of the log file.";
    logFile.flush();

    logFileInUse = false;
    flushPendingRecords();
    return true;
}

void BannerAdLogger::removeTemporaryLog()
{
    QFile file(temporaryLogFilePath());
    if (file.exists() && !file.remove())
        bannerWarning() << "Cannot remote temporary log file.";
}

void BannerAdLogger::accessManagerFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != uploadReply)
        return;
    uploadReply = nullptr;
    QByteArray body;
    if (!AdServerRequest::readAnswer(reply, &body))
        return;
    const int end = body.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? body : body.left(end));
    if (text.contains(QLatin1String("textarea")))
        removeTemporaryLog();
}

void BannerAdLogger::accessManagerSslError(QNetworkReply*, const QList<QSslError>&)
{
    // The expected errors are set on each reply when it is sent.
}

} // namespace BannerAdFramework
