#ifndef VERSIONINFO_H
#define VERSIONINFO_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The update check: asks the ad server which version of the program it offers
// ("/lastversion/TAVIX/lite/n900") and compares it with the program's own version.
// GUI thread only.
class VersionInfo : public QObject
{
    Q_OBJECT

public:
    explicit VersionInfo(QObject* parent = nullptr);
    ~VersionInfo() override;

    // True when the request went out; false offline or without client credentials.
    bool requestVersionInfo();
    // Emits versionInfoDownloaded for every accepted variant of the answer.
    void parseAnswer(const QByteArray& answer);
    // Whether the last version offered is newer than this program.
    bool isNewerVersion() const;

    QString lastVersion() const;

signals:
    void versionInfoDownloaded(const QString& version, const QByteArray& appHash, bool isFreeVersion,
                               bool isUpdateForced, const QString& url);

private slots:
    void accessManagerFinished(QNetworkReply* reply);
    void accessManagerSslError(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    QNetworkAccessManager* accessManager = nullptr;
    QNetworkReply* versionReply = nullptr;
    QString m_lastVersion;
};

#endif
