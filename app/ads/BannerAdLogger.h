#ifndef BANNERADFRAMEWORK_BANNERADLOGGER_H
#define BANNERADFRAMEWORK_BANNERADLOGGER_H

#include <QObject>
#include <QSslError>
#include <QStringList>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace BannerAdFramework {

class Crypto;

// The banner event log: one encrypted 80-byte block per shown, hidden or clicked banner in
// "banner.log" of the data folder, uploaded to the ad server ("/log"). Sent records wait
// in "log.tmp" until the server confirms an upload, so a failed upload loses nothing.
//
// The log stays small at the cost of one append per event: "banner.log" takes
// MaxRecords / 2 records, then is renamed to "banner.log.1" (replacing the older half)
// and a new one begins, so both hold at most MaxRecords and the oldest go first. No file
// is ever cut short in place: a process killed at any moment leaves whole records behind
// (and a torn last block, cut off at the next start). "log.tmp" is replaced as a whole,
// also keeping at most MaxRecords.
//
// A record given for the log is not encrypted and written at once: the records wait in
// memory, in order, and are written from the event loop shortly after (FlushDelayMs), at
// once when FlushThreshold of them wait, before any read or upload of the log, when the
// logger is destroyed and when the application quits (and as they come from then on).
// Without the cipher they are dropped with an error, never written in the clear.
//
// One logger serves the process (instance(), never deleted). GUI thread only.
class BannerAdLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 80;
    static constexpr int MaxRecords = 100000;
    static constexpr int FlushDelayMs = 1000;
    static constexpr int FlushThreshold = 100;

    static BannerAdLogger* instance();

    // Opens (or creates) the log in the data folder, which must exist.
    explicit BannerAdLogger(QObject* parent = nullptr);
    ~BannerAdLogger() override;

    void logBannerShown(qint32 adId);
    void logBannerClicked(qint32 adId);
    void logBannerHidden(qint32 adId);

    // An empty path means the log, written later; a file at another path is written at once.
    void writeRecord(const QString& text, const QString& path = QString());
    QStringList readRecords(const QString& path = QString());
    // Writes the records that wait for the log, unless an upload holds it.
    void flushPendingRecords();

    // True when there was nothing to send or the request went out; false when offline or
    // without client credentials.
    bool uploadLog();
    void removeTemporaryLog();

    // The 80-byte block of a record text, and its text again.
    QByteArray encodeRecord(const QString& text);
    QString decodeRecord(const QByteArray& block);

    static QString logFilePath();
    static QString previousLogFilePath();
    static QString temporaryLogFilePath();

private slots:
    void accessManagerFinished(QNetworkReply* reply);
    void accessManagerSslError(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    void logEvent(qint32 adId, const QString& status);
    void appendToLog(QByteArray blocks);
    void cutTornTail(const QString& path);
    // The whole records of the file at path, as raw blocks.
    static QByteArray wholeBlocks(const QString& path);

    static Crypto* crypto();

    QTimer flushTimer;
    QNetworkAccessManager* accessManager = nullptr;
    QNetworkReply* uploadReply = nullptr;
    QStringList pendingRecords;
    bool logFileInUse = false;
    bool writingAtOnce = false;
    bool droppedRecordsWarned = false;
    bool writeFailureTold = false; // until the log is written again
};

} // namespace BannerAdFramework

#endif
