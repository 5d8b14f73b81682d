#include "SummaryMainWindow.h"

#include "ui_SummaryMainWindow.h"

#include <QPointer>
#include <QSplashScreen>

struct SummaryMainWindowPrivate {
    QPointer<QSplashScreen> splashScreen;
    bool storeStarted = false;
};

const char* const SummaryMainWindow::LocalServiceName = "TavixLocalService";

SummaryMainWindow::SummaryMainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::SummaryMainWindow), d(new SummaryMainWindowPrivate)
{
    ui->setupUi(this);
}

SummaryMainWindow::~SummaryMainWindow() = default;
bool SummaryMainWindow::storeStarted() const { return d->storeStarted; }
void SummaryMainWindow::setSplashScreen(QSplashScreen* splash) { d->splashScreen = splash; }
void SummaryMainWindow::connectLocalService(LocalService*) {}
void SummaryMainWindow::startLocalServer() {}
void SummaryMainWindow::stopLocalServer() {}
bool SummaryMainWindow::event(QEvent* event) { return QMainWindow::event(event); }
bool SummaryMainWindow::eventFilter(QObject* watched, QEvent* event) { return QMainWindow::eventFilter(watched, event); }
void SummaryMainWindow::shutdown(int) {}
void SummaryMainWindow::showMainWindowCommand() {}
void SummaryMainWindow::shutdownCommand() {}
void SummaryMainWindow::todoAlarmUpdated(int, int, int, int, uint) {}
void SummaryMainWindow::taskInstancingDone() {}
void SummaryMainWindow::poolCreated() {}
void SummaryMainWindow::poolDied() {}
void SummaryMainWindow::mainWindowLoaded() {}
void SummaryMainWindow::offlineMode() {}
void SummaryMainWindow::bannerAdWarning(const QString&) {}
void SummaryMainWindow::launchWarnings() {}
void SummaryMainWindow::reloadBanner() {}
void SummaryMainWindow::taskSwitcherClicked() {}
void SummaryMainWindow::updatePreviews() {}
void SummaryMainWindow::queryFinished() {}
void SummaryMainWindow::alarmQueryFinished() {}
void SummaryMainWindow::aboutClicked() {}
void SummaryMainWindow::alarmPopup(Tavix::Todo*) {}
void SummaryMainWindow::recurrencePopup(Tavix::Todo*) {}
void SummaryMainWindow::loadLandscapeTextures() {}
void SummaryMainWindow::setupLandscapeLayout() {}
void SummaryMainWindow::loadPortraitTextures() {}
void SummaryMainWindow::setupPortraitLayout() {}
void SummaryMainWindow::scrollAreaScrolled(int) {}
void SummaryMainWindow::buttonClicked() {}
void SummaryMainWindow::actionClicked() {}
void SummaryMainWindow::newButtonClicked(bool) {}
void SummaryMainWindow::longPressed_slot_for_previews(int) {}
void SummaryMainWindow::updateScrollArrows() {}
void SummaryMainWindow::paintEvent(QPaintEvent* event) { QMainWindow::paintEvent(event); }
void SummaryMainWindow::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
void SummaryMainWindow::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }
void SummaryMainWindow::changeEvent(QEvent* event) { QMainWindow::changeEvent(event); }
void SummaryMainWindow::showTaskList(const QString&, int) {}
void SummaryMainWindow::showCalendar() {}
void SummaryMainWindow::startPreviewQuery(int) {}
