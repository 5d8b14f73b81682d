#ifndef BANNERADFRAMEWORK_BANNERADBACKEND_H
#define BANNERADFRAMEWORK_BANNERADBACKEND_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
class VersionInfo;

namespace BannerAdFramework {

class BannerAdControl;
class BannerAdLogger;
class Config;
class OfflineMode;

// The core of the banner framework. Made by the first banner widget, it brings up the
// data folder, the settings stores, the event log, the connectivity watch and the update
// check; it relays the connectivity signals to the control and the widgets, writes the
// banner events the widgets report, uploads the event log while online (a minute after
// each online start, then every quarter of an hour), asks once per run whether a newer
// version is offered, and flushes the stores when the program quits.
//
// One backend serves the process (instance(), never deleted). GUI thread only.
class BannerAdBackend : public QObject
{
    Q_OBJECT

public:
    // Delay of the update check after an online start, and of the first upload; the
    // interval of the later uploads.
    static constexpr int UpdateCheckDelayMs = 30000;
    static constexpr int FirstUploadDelayMs = 60000;
    static constexpr int UploadIntervalMs = 15 * 60 * 1000;

    static BannerAdBackend* instance();

    // Made by instance(); tests make backends of their own.
    explicit BannerAdBackend(QObject* parent = nullptr);
    ~BannerAdBackend() override;

signals:
    void offlineModeStarted();
    void onlineModeStarted();
    void guiWarningMessage(const QString& message);

public slots:
    void bannerAdClicked(qint32 id);
    void bannerAdShown(qint32 id);
    void bannerAdHidden(qint32 id);

private slots:
    void uploadBannerLog();
    void appAboutToQuit();
    void checkForUpdates();
    void versionInfoDownloaded(const QString& version, const QByteArray& appHash, bool isFreeVersion,
                               bool isUpdateForced, const QString& url);
    void requestVersionUpdateCheck();
    void scheduleUploads();
    void stopUploads();

private:
    Q_DISABLE_COPY(BannerAdBackend)

    BannerAdLogger* logger = nullptr;
    OfflineMode* connectivityWatch = nullptr;
    BannerAdControl* control = nullptr;
    Config* config = nullptr;
    VersionInfo* versionInfo = nullptr;
    bool updateChecked = false;
    QTimer* uploadTimer = nullptr;
};

} // namespace BannerAdFramework

#endif
