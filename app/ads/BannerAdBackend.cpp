/*
 * Wires the framework's process-wide objects together and drives its timed work. Connectivity
 * changes from OfflineMode are passed on through the backend's own signals, and the same changes
 * start or stop the upload timer and arm a delayed version check. A version answer comes back from
 * VersionInfo as a signal and ends in a dialog and perhaps the product page. The constructor makes
 * the connections, so the application object must exist before instance() is first called.
 */
#include "BannerAdBackend.h"

#include "BannerAdControl.h"
#include "BannerAdLogger.h"
#include "BannerConfig.h"
#include "BannerLog.h"
#include "Dialogs.h"
#include "OfflineMode.h"
#include "Paths.h"
#include "VersionInfo.h"
#include "WebAddress.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace BannerAdFramework {

BannerAdBackend* BannerAdBackend::instance()
{
    static BannerAdBackend* backend = new BannerAdBackend;
    return backend;
}

BannerAdBackend::BannerAdBackend(QObject* parent)
    : QObject(parent)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &BannerAdBackend::appAboutToQuit);
    updateChecked = false;

    // The folder comes before the objects below, since the logger's constructor already inspects
    // its files there.
    const QString dataDir = Tavix::Paths::userDataDir();
    if (!QDir(dataDir).exists()) {
        bannerWarning() << "Banner Ad Framework home directory not exists. Creating it.";
        QDir().mkpath(dataDir);
    }

    config = Config::instance();

    control = BannerAdControl::instance();
    // The control's slots are private; its friend declaration is what lets the backend connect to
    // them.
    connect(this, &BannerAdBackend::offlineModeStarted, control, &BannerAdControl::offlineModeStarted,
            Qt::UniqueConnection);
    connect(this, &BannerAdBackend::onlineModeStarted, control, &BannerAdControl::onlineModeStarted,
            Qt::UniqueConnection);
    connect(this, &BannerAdBackend::guiWarningMessage, control, &BannerAdControl::guiWarningMessage,
            Qt::UniqueConnection);

    logger = BannerAdLogger::instance();

    connectivityWatch = OfflineMode::instance();
    // Signal to signal: the backend adds nothing, but listeners need to know only the backend and
    // not the watch.
    connect(connectivityWatch, &OfflineMode::offlineModeStarted, this, &BannerAdBackend::offlineModeStarted);
    connect(connectivityWatch, &OfflineMode::onlineModeStarted, this, &BannerAdBackend::onlineModeStarted);
    connect(connectivityWatch, &OfflineMode::guiWarningMessage, this, &BannerAdBackend::guiWarningMessage);

    versionInfo = new VersionInfo(this);
    versionInfo->setObjectName(QStringLiteral("versionInfo"));
    connect(versionInfo, &VersionInfo::versionInfoDownloaded, this, &BannerAdBackend::versionInfoDownloaded);

    connect(connectivityWatch, &OfflineMode::onlineModeStarted, this, &BannerAdBackend::requestVersionUpdateCheck);

    // The event log goes up while the framework is online.
    uploadTimer = new QTimer(this);
    uploadTimer->setObjectName(QStringLiteral("uploadTimer"));
    connect(uploadTimer, &QTimer::timeout, this, &BannerAdBackend::uploadBannerLog);
    connect(connectivityWatch, &OfflineMode::onlineModeStarted, this, &BannerAdBackend::scheduleUploads);
    connect(connectivityWatch, &OfflineMode::offlineModeStarted, this, &BannerAdBackend::stopUploads);
    // The watch may already be online by now, and its signal would then have come before the
    // connections above.
    if (connectivityWatch->isOnline())
        scheduleUploads();
}

BannerAdBackend::~BannerAdBackend() = default;

void BannerAdBackend::bannerAdClicked(qint32 id)
{
    logger->logBannerClicked(id);
}

void BannerAdBackend::bannerAdShown(qint32 id)
{
    logger->logBannerShown(id);
}

void BannerAdBackend::bannerAdHidden(qint32 id)
{
    logger->logBannerHidden(id);
}

void BannerAdBackend::uploadBannerLog()
{
    // The first tick comes after FirstUploadDelayMs (60000), so the interval differs and the timer
    // restarts at 900000; later ticks find it equal and leave the timer running. The result of
    // uploadLog() is not used: when it returns false, the records stay in the log files for a
    // later tick.
    if (uploadTimer->interval() != UploadIntervalMs)
        uploadTimer->start(UploadIntervalMs);
    logger->uploadLog();
}

void BannerAdBackend::scheduleUploads()
{
    // Restarts a timer that is already running, so each online start returns to the short first
    // delay.
    uploadTimer->start(FirstUploadDelayMs);
}

void BannerAdBackend::stopUploads()
{
    uploadTimer->stop();
}

void BannerAdBackend::appAboutToQuit()
{
    config->sync();
    connectivityWatch->stop();
    uploadTimer->stop();
}

void BannerAdBackend::requestVersionUpdateCheck()
{
    // Each online start arms a check of its own; the first answer ends them all.
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("updateCheckTimer"));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &BannerAdBackend::checkForUpdates);
    // The timer has done its work after one shot; without this, one would pile up under the
    // backend for each online start.
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(UpdateCheckDelayMs);
}

void BannerAdBackend::checkForUpdates()
{
    // The flag is set by an answer, not by a request, so a check that got no answer leaves the
    // next one free to ask again.
    if (updateChecked)
        return;
    versionInfo->requestVersionInfo();
}

void BannerAdBackend::versionInfoDownloaded(const QString& version, const QByteArray& appHash, bool isFreeVersion,
                                            bool isUpdateForced, const QString& url)
{
    Q_UNUSED(appHash)
    // One answer may offer several matching products; the user hears of one per run.
    if (updateChecked)
        return;
    // Set before the version is compared and before a dialog opens: an answer without a newer
    // version also settles the run, and a further offer arriving while a dialog waits for the user
    // is dropped above.
    updateChecked = true;
    if (!versionInfo->isNewerVersion())
        return;

    QString message = tr("New Tavix version available: %1.").arg(version);
    if (isUpdateForced)
        message += tr("\nYou have to update to this version.");
    message += isFreeVersion ? tr("\nThe update is free of charge.")
                             : tr("\nYou might be required to pay for the update.");

    const QString title = tr("Tavix update");
    if (isUpdateForced) {
        message += tr("\nAfter closing this dialog you will be navigated to the product page.");
        // The dialog's result is ignored: a forced update opens the product page however the box
        // is closed.
        Dialogs::information(QApplication::activeWindow(), title, message, QMessageBox::Ok);
        openWebAddress(QUrl(url));
    } else {
        message += tr("\nDo you want to open the product page?");
        const QMessageBox::StandardButton answer = Dialogs::question(
            QApplication::activeWindow(), title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Only an explicit Yes opens the page; any other way of closing the box leaves it
        // unopened.
        if (answer == QMessageBox::Yes)
            openWebAddress(QUrl(url));
    }
}

} // namespace BannerAdFramework
