#include "BannerAdLogger.h"

#include "AdServerRequest.h"
#include "BannerLog.h"
#include "Clock.h"
#include "Crypto.h"
#include "FrameworkSettings.h"
#include "OfflineMode.h"
#include "Paths.h"
#include "UserFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace BannerAdFramework {

namespace {

// A block holds the text, zero-filled to TextSize bytes, and its MD5 digest, encrypted.
const int TextSize = 48;
const int PlainSize = 64;
// Records "banner.log" takes before it becomes "banner.log.1".
const int RecordsPerLogFile = BannerAdLogger::MaxRecords / 2;
// No log file of ours holds more than every record once ("log.tmp" at its fullest).
const qint64 LargestLogFile = qint64(BannerAdLogger::MaxRecords + 1) * BannerAdLogger::BlockSize;

// The user's own log file at path, checked at each read and write: never a pipe, a
// device, a folder or another user's file (logged once, left as it is).
Tavix::UserFile logFileAt(const QString& path)
{
    return Tavix::UserFile(path, LargestLogFile);
}

// The bytes of the user's own log file; empty for anything else.
QByteArray readLogFile(const QString& path)
{
    QByteArray content;
    logFileAt(path).read(&content);
    return content;
}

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

QString BannerAdLogger::previousLogFilePath()
{
    return logFilePath() + QStringLiteral(".1");
}

QString BannerAdLogger::temporaryLogFilePath()
{
    return Tavix::Paths::userDataDir() + QStringLiteral("/log.tmp");
}

BannerAdLogger::BannerAdLogger(QObject* parent)
    : QObject(parent)
{
    // A write torn by a crash or a full disk leaves part of a block at the end; without
    // the cut every later block would be out of step and the log unreadable for good.
    cutTornTail(logFilePath());
    cutTornTail(previousLogFilePath());
    cutTornTail(temporaryLogFilePath());
    flushTimer.setSingleShot(true);
    flushTimer.setInterval(FlushDelayMs);
    connect(&flushTimer, &QTimer::timeout, this, &BannerAdLogger::flushPendingRecords);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            // No event loop runs any more: what comes later is written as it comes.
            writingAtOnce = true;
            flushPendingRecords();
        });
}

BannerAdLogger::~BannerAdLogger()
{
    flushPendingRecords();
}

// Made on first need: the cipher's library stays out of the program until a record is
// written or read.
Crypto* BannerAdLogger::crypto()
{
    return Crypto::instance();
}

void BannerAdLogger::cutTornTail(const QString& path)
{
    // The size alone first: a whole log is not read at each start.
    Tavix::UserFile file = logFileAt(path);
    if (file.inspect() != Tavix::UserFile::Status::Ok || QFileInfo(path).size() % BlockSize == 0)
        return;
    QByteArray content;
    if (file.read(&content) != Tavix::UserFile::Status::Ok)
        return;
    const int torn = content.size() % BlockSize;
    if (torn == 0)
        return;
    bannerCritical() << "Log file size invalid. Possibly the file is corrupted.";
    content.chop(torn);
    if (file.write(content) == Tavix::UserFile::Status::Ok)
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
    return crypto()->encrypt(plain);
}

QString BannerAdLogger::decodeRecord(const QByteArray& block)
{
    const QByteArray plain = crypto()->decrypt(block);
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
        pendingRecords.append(text);
        if ((writingAtOnce || pendingRecords.size() >= FlushThreshold) && !logFileInUse)
            flushPendingRecords();
        else if (!flushTimer.isActive())
            flushTimer.start();
        return;
    }
    if (!crypto()->isAvailable()) {
        bannerCritical() << "Log record not written to" << path << "- no cipher.";
        return;
    }
    if (logFileAt(path).append(encodeRecord(text)) != Tavix::UserFile::Status::Ok)
        bannerCritical() << "Cannot open custom log file.";
}

void BannerAdLogger::appendToLog(QByteArray blocks)
{
    const qint64 full = qint64(RecordsPerLogFile) * BlockSize;
    while (!blocks.isEmpty()) {
        qint64 size = QFileInfo(logFilePath()).size();
        if (size >= full) {
            if (!droppedRecordsWarned && QFile::exists(previousLogFilePath())) {
                droppedRecordsWarned = true;
                bannerWarning() << "The log holds" << MaxRecords << "records; the oldest are dropped.";
            }
            // One rename replaces the older half: a crash leaves one or the other.
            if (!logFileAt(logFilePath()).moveAside(previousLogFilePath())) {
                if (!writeFailureTold)
                    bannerCritical() << "Cannot move the full log file aside.";
                writeFailureTold = true;
                return;
            }
            size = 0;
        }
        // Up to the file's share, in whole blocks.
        const int part = int(qMin<qint64>(blocks.size(), qMax<qint64>(BlockSize, (full - size) / BlockSize * BlockSize)));
        if (logFileAt(logFilePath()).append(blocks.left(part)) != Tavix::UserFile::Status::Ok) {
            if (!writeFailureTold)
                bannerCritical() << "Cannot open log file.";
            writeFailureTold = true;
            return;
        }
        writeFailureTold = false;
        blocks.remove(0, part);
    }
}

QByteArray BannerAdLogger::wholeBlocks(const QString& path)
{
    const QByteArray content = readLogFile(path);
    return content.left(content.size() - content.size() % BlockSize);
}

QStringList BannerAdLogger::readRecords(const QString& path)
{
    if (path.isEmpty())
        flushPendingRecords();
    if (!crypto()->isAvailable()) {
        bannerCritical() << "Log records not read: no cipher.";
        return QStringList();
    }
    QByteArray content;
    if (path.isEmpty()) {
        content = wholeBlocks(previousLogFilePath()) + wholeBlocks(logFilePath());
    } else {
        Tavix::UserFile custom(path, LargestLogFile);
        if (custom.read(&content) != Tavix::UserFile::Status::Ok) {
            bannerCritical() << "Cannot open custom log file.";
            return QStringList();
        }
    }
    if (content.isEmpty() || content.size() % BlockSize != 0) {
        bannerCritical() << "Log file size invalid. Possibly the file is corrupted.";
        return QStringList();
    }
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
    flushTimer.stop();
    const QStringList texts = pendingRecords;
    pendingRecords.clear();
    if (!crypto()->isAvailable()) {
        bannerCritical() << texts.size() << "log records dropped: no cipher.";
        return;
    }
    QByteArray blocks;
    for (const QString& text : texts)
        blocks += encodeRecord(text);
    appendToLog(blocks);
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
    QNetworkAccessManager* network = AdServerRequest::managerOf(
        this, accessManager, &BannerAdLogger::accessManagerFinished, &BannerAdLogger::accessManagerSslError);
    uploadReply = AdServerRequest::post(network, request, body, AdServerRequest::AnswerLimit);

    // The sent records join the unconfirmed ones in a new "log.tmp", which replaces the old
    // one whole; only then do the log files go. A crash in between sends records twice
    // and loses none.
    QByteArray waiting = wholeBlocks(temporaryLogFilePath()) + wholeBlocks(previousLogFilePath())
        + wholeBlocks(logFilePath());
    if (waiting.size() > qint64(MaxRecords) * BlockSize)
        waiting = waiting.right(MaxRecords * BlockSize);
    if (logFileAt(temporaryLogFilePath()).write(waiting) == Tavix::UserFile::Status::Ok) {
        logFileAt(previousLogFilePath()).remove();
        if (logFileAt(logFilePath()).remove() == Tavix::UserFile::Status::Failed)
            bannerWarning() << "Cannot delete contents of the log file.";
    } else {
        bannerCritical() << "Cannot keep the sent records in" << temporaryLogFilePath();
    }

    logFileInUse = false;
    flushPendingRecords();
    return true;
}

void BannerAdLogger::removeTemporaryLog()
{
    if (logFileAt(temporaryLogFilePath()).remove() == Tavix::UserFile::Status::Failed)
        bannerWarning() << "Cannot remove the temporary log file.";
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
