#include "SummaryMainWindow.h"

#include "ui_SummaryMainWindow.h"

#include "AboutWidget.h"
#include "AddressBook.h"
#include "AlarmPreview.h"
#include "Alarm.h"
#include "AlarmPopup.h"
#include "BannerAdControl.h"
#include "CalendarEntry.h"
#include "Clock.h"
#include "Config.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "GuideModule.h"
#include "HelpOverlay.h"
#include "LocalDay.h"
#include "LocalService.h"
#include "MenuPreview.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "Pool.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "Query.h"
#include "Recurrence.h"
#include "RecurrencePopup.h"
#include "ReplacedStoreReload.h"
#include "StoreWatch.h"
#include "SharedConstants.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TaskSorter.h"
#include "TavixLog.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "TodoView.h"
#include "TavixSettings.h"
#include "UiUtilities.h"
#include "UnifiedPluginManager.h"
#include "Window.h"
#include "WindowStacking.h"
#include "ThemeFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QSplashScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <malloc.h>

namespace {

const int ContentWidth = 800;
const int ContentHeight = 424;
const int FirstWarningsMs = 4000;
// Banner warnings show at the next of the warning ticks, every WarningIntervalMs from the
// window's start.
const qint64 WarningIntervalMs = 300000;
// The strip looks again a second after its soonest alarm has passed, at most once a
// second and at least once a day.
const qint64 MinimumAlarmPassWaitMs = 1000;
const qint64 MaximumAlarmPassWaitMs = 24 * 3600 * 1000;
// How long after the home's first paint the plug-ins load: the splash goes and the window
// reaches the screen first.
const int PluginLoadDelayMs = 200;
const int LandscapeButtonWidth = 292;
const int PortraitButtonWidth = 150;
const int ArrowX = 200;
const int ArrowWidth = 146;
const int ArrowHeight = 26;
// How far from either end of the tile area the scroll arrows begin to show.
const int ArrowMargin = 50;
// How long a tap on a scroll arrow takes to glide the tiles a row on.
const int ArrowScrollMs = 250;
const int ButtonFontPointSize = 24;
const int PortraitFontPointSize = 16;
const int MinimumFontPointSize = 9;
const int PortraitTextMargin = 8;
// Room kept free at the right of a portrait button for its two-digit count.
const int PortraitNumberRoom = 40;

// The menu bar in the theme's colours.
const char* const MenuBarStyleSheet =
    "QMenuBar { background-color: #1b2029; color: #ebeef2; border-bottom: 1px solid #2f3744; }"
    "QMenuBar::item { background: transparent; padding: 4px 12px; }"
    "QMenuBar::item:selected { background-color: #34506e; }"
    "QMenuBar::item:disabled { color: #737b87; }"
    "QMenu { background-color: #1f252f; color: #ebeef2; border: 1px solid #3a4352; }"
    "QMenu::item { padding: 8px 28px; }"
    "QMenu::item:selected { background-color: #34506e; }";

// The theme image stem of each tile button, in the order of the tiles.
const char* const TileImageNames[] = {"Things", "Today", "Asap", "Calendar", "NextActions", "Projects"};

enum Orientation { NoOrientation = 0, Landscape = 1, Portrait = 2 };

using TodoViewDataset::Asap;
using TodoViewDataset::NextActions;
using TodoViewDataset::Projects;
using TodoViewDataset::Things;
using TodoViewDataset::Today;

// The start-up load of the plug-ins, run once the home is on screen or by the first call
// that needs them: the address book first (the contact plug-ins read it from their first
// call on), then every plug-in file with load errors only logged, as before the first
// warnings step; a plug-in that cannot be loaded leaves "EnabledPluginList", which is
// written back then.
void loadStartupPlugins()
{
    if (AddressBook::contacts().isEmpty())
        AddressBook::loadVCardFile(Tavix::Paths::addressBookFile());
    Config* config = Config::instance();
    const QStringList enabled = config->enabledPluginList;
    Tavix::UnifiedPluginManager* plugins = Tavix::UnifiedPluginManager::instance();
    const bool showLoadErrors = plugins->showLoadErrors;
    plugins->showLoadErrors = false;
    plugins->loadPlugins();
    plugins->showLoadErrors = showLoadErrors;
    if (config->enabledPluginList != enabled)
        config->save();
}

} // namespace

struct SummaryMainWindowPrivate {
    QPointer<Tavix::Pool> pool;
    bool storeStarted = false;
    bool poolDead = false;
    bool closing = false;
    bool poolDeletionScheduled = false;
    bool loaded = true;
    int landscapeTextMargin = 0;
    int orientation = NoOrientation;
    bool offline = false;
    bool startupNoticesShown = false;
    bool showingWarnings = false;
    QStringList warnings;
    QPointer<QSplashScreen> splashScreen;
    // Set only while a banner warning waits, to warningDue: the warning tick after the
    // first waiting warning came, counted on the clock from warningsStart (a moved clock
    // moves the timer too). A window at rest with nothing to tell sets no timer off.
    QTimer* warningTimer = nullptr;
    QDateTime warningsStart;
    QDateTime warningDue;
    int clockListener = 0;
    QLabel* scrollDownArrow = nullptr;
    QLabel* scrollUpArrow = nullptr;
    QAction* aboutAction = nullptr;
    QAction* helpAction = nullptr;
    QPointer<TavixSettings> settingsHub;
    QPointer<TodoView> taskList;
    // The list of a caller's tasks; the pool frees it.
    QPointer<Tavix::Query> contactQuery;
    QPointer<AboutWidget> aboutPage;
    QPointer<Window> calendar;
    ReplacedStoreReload* storeReload = nullptr;
    // Tells of a file put at the store's path (and of every write beside it) while the
    // home sits idle, without a timer.
    StoreWatch* storeWatch = nullptr;

    // The query behind the things and today tiles, and the number of its run: a finish
    // counts only when it carries the number of the run in progress.
    QPointer<Tavix::Query> previewQuery;
    int previewRun = 0;
    // The query behind the alarm strip, numbered the same way.
    QPointer<Tavix::Query> alarmQuery;
    int alarmRun = 0;
    bool stripShown = false;
    AlarmPreview* alarmPreview = nullptr;
    // Runs the alarm query again once the soonest coming alarm has passed, so that the
    // strip shows it as missed while it waits for an answer.
    QTimer* alarmPassTimer = nullptr;
    bool countsShown = false;
    bool firstPaintLogged = false;

    QList<TextureButton*> tileButtons;
    QList<MenuPreview*> tiles;
};

const char* const SummaryMainWindow::LocalServiceName = "TavixLocalService";

SummaryMainWindow::SummaryMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::SummaryMainWindow)
    , d(new SummaryMainWindowPrivate)
{
    ThemeEngine::instance();
    Config::instance()->load();
    loadPlugins();
    Config::instance()->save();
    startLocalServer();
    BannerAdFramework::BannerAdControl* bannerAds = BannerAdFramework::BannerAdControl::instance();
    connect(bannerAds, &BannerAdFramework::BannerAdControl::offlineMode, this, &SummaryMainWindow::offlineMode);
    connect(bannerAds, &BannerAdFramework::BannerAdControl::guiWarningMessage, this,
            &SummaryMainWindow::bannerAdWarning);

    d->loaded = false;
    ui->setupUi(this);
    connect(ui->BannerAdWidget, &BannerAdFramework::BannerAdWidget::aboutPageRequested, this,
            &SummaryMainWindow::aboutClicked);
    d->tileButtons = {ui->thingsButton, ui->todayButton, ui->asapButton,
                      ui->calendarButton, ui->nextActionButton, ui->projectsButton};
    d->tiles = {ui->thingsWidget, ui->todayWidget, ui->asapWidget,
                ui->calendarPreview, ui->nextActionsWidget, ui->projectsWidget};
    d->landscapeTextMargin = ui->thingsButton->textMargin();
    // The menu bar takes its own strip above the content, which keeps its full size.
    menuBar()->setStyleSheet(QLatin1String(MenuBarStyleSheet));
    setFixedSize(ContentWidth, ContentHeight + menuBar()->sizeHint().height());

    menuBar()->setEnabled(false);
    ui->scrollArea_2->installEventFilter(this);
    loadLandscapeTextures();

    d->pool = Tavix::Pool::instance();
    connect(d->pool, &Tavix::Pool::poolStarted, this, &SummaryMainWindow::poolCreated);
    connect(d->pool, &Tavix::Pool::poolDied, this, &SummaryMainWindow::poolDied);
    d->storeReload = new ReplacedStoreReload(this);
    connect(d->pool, &Tavix::Pool::storeReplaced, this, [this](const QString& path) {
        failureWarning(tr("The task store %1 was replaced by another file. Tavix writes your changes into the new "
                          "file and shows its tasks when you are back on the home screen.")
                         .arg(path));
        d->storeReload->follow();
    });
    connect(d->pool, &Tavix::Pool::editsWrittenAsNewTasks, this, [this](int tasks) {
        failureWarning(tr("%n of the tasks you changed are not in the new task store as they were: Tavix saved them "
                          "there as new tasks, and changed none of the tasks that store holds.",
                          nullptr, tasks));
    });
    connect(d->pool, &Tavix::Pool::writeRefused, this, [this](int, const QString& reason) {
        failureWarning(tr("Tavix cannot write your changes into the task store: %1. It tries again at the next "
                          "change; what is not written when Tavix closes is lost.")
                         .arg(reason));
    });
    d->storeStarted = d->pool->start();
    d->storeWatch = new StoreWatch(Tavix::Paths::databaseFile(), this);
    connect(d->storeWatch, &StoreWatch::changed, this, [this] {
        // Quiet or not: the reload of what is shown waits for a quiet moment by itself.
        if (d->pool && d->pool->started && !d->closing)
            d->pool->followReplacedStore();
        d->storeWatch->watch();
    });

    Tavix::Platform::setOrientation(this, Tavix::Platform::Orientation::Landscape);
    ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(ui->scrollArea->viewport(), QScroller::LeftMouseButtonGesture);

    ui->asapWidget->setColor(QColor(0, 204, 255));
    ui->nextActionsWidget->setColor(QColor(112, 198, 2));
    ui->thingsWidget->setColor(QColor(178, 130, 68));
    ui->todayWidget->setColor(QColor(255, 134, 0));
    ui->calendarPreview->setColor(Qt::white);
    ui->calendarPreview->setVisible(true);

    for (MenuPreview* tile : {ui->thingsWidget, ui->asapWidget, ui->nextActionsWidget,
                              ui->todayWidget, ui->projectsWidget})
        connect(tile, &MenuPreview::previewClicked, this, &SummaryMainWindow::buttonClicked);
    connect(ui->calendarPreview, &QAbstractButton::clicked, this, &SummaryMainWindow::buttonClicked);

    d->alarmPreview = new AlarmPreview;
    d->alarmPreview->setObjectName(QStringLiteral("alarmPreview"));
    d->alarmPreview->setMinimumWidth(AlarmPreview::MinimumWidth);
    d->alarmPreview->setMinimumHeight(AlarmPreview::MinimumHeight);
    // The strip takes the place of the form's empty "alarmContent", which goes with it.
    ui->scrollArea_2->setWidget(d->alarmPreview);
    ui->alarmContent = nullptr;
    QScroller::grabGesture(ui->scrollArea_2->viewport(), QScroller::LeftMouseButtonGesture);
    connect(d->alarmPreview, &AlarmPreview::alarmPreviewClicked, this, &SummaryMainWindow::alarmPopup,
            Qt::UniqueConnection);
    connect(d->alarmPreview, &AlarmPreview::recurrencePreviewClicked, this, &SummaryMainWindow::recurrencePopup,
            Qt::UniqueConnection);

    d->aboutAction = new QAction(tr("About..."), this);
    ui->menuFile->insertAction(ui->actionExit, d->aboutAction);
    connect(d->aboutAction, &QAction::triggered, this, &SummaryMainWindow::aboutClicked);
    d->helpAction = new QAction(helpText, this);
    ui->menuFile->insertAction(ui->actionExit, d->helpAction);
    setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl(QStringLiteral("main-lite.qml"))));
    setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(ui->scrollArea));
    connect(d->helpAction, &QAction::triggered, HelpOverlay::instance(), &HelpOverlay::show);

    d->loaded = true;
    styleTiles();
    createScrollArrows();
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SummaryMainWindow::scrollAreaScrolled);
    connect(bar, &QScrollBar::rangeChanged, this, &SummaryMainWindow::updateScrollArrows);

    d->alarmPassTimer = new QTimer(this);
    d->alarmPassTimer->setSingleShot(true);
    connect(d->alarmPassTimer, &QTimer::timeout, this, [this]() {
        if (!d->closing && d->pool && d->pool->started)
            startAlarmQuery();
    });
    // Once the tiles, the strip and their timer are made.
    Tavix::StoreReload* reload = Tavix::StoreReload::notifier();
    connect(reload, &Tavix::StoreReload::aboutToReload, this, &SummaryMainWindow::letGoOfStore);
    connect(reload, &Tavix::StoreReload::reloaded, this, &SummaryMainWindow::updatePreviews);

    d->warningTimer = new QTimer(this);
    d->warningTimer->setObjectName(QStringLiteral("warningTimer"));
    d->warningTimer->setSingleShot(true);
    connect(d->warningTimer, &QTimer::timeout, this, &SummaryMainWindow::launchWarnings);
    d->warningsStart = Tavix::Clock::currentDateTimeUtc();
    // Heard on the mover's thread.
    d->clockListener = Tavix::Clock::addMoveListener(
        [this] { QMetaObject::invokeMethod(this, &SummaryMainWindow::armWarningTimer, Qt::QueuedConnection); });
    QTimer::singleShot(FirstWarningsMs, this, &SummaryMainWindow::launchWarnings);
}

SummaryMainWindow::~SummaryMainWindow()
{
    Tavix::Clock::removeMoveListener(d->clockListener);
    // The task list and the settings hub are deleted here once they exist.
    delete d->taskList.data();
    if (d->pool && !d->poolDead) {
        disconnect(d->pool, nullptr, this, nullptr);
        if (d->previewQuery)
            d->pool->deleteQuery(d->previewQuery);
        if (d->alarmQuery)
            d->pool->deleteQuery(d->alarmQuery);
    }
}

bool SummaryMainWindow::storeStarted() const
{
    return d->storeStarted;
}

bool SummaryMainWindow::restartStore()
{
    if (!d->storeStarted && d->pool)
        d->storeStarted = d->pool->start();
    return d->storeStarted;
}

void SummaryMainWindow::setSplashScreen(QSplashScreen* splash)
{
    d->splashScreen = splash;
}

void SummaryMainWindow::connectLocalService(LocalService* service)
{
    connect(service, &LocalService::showMainWindowCommand, this,
            &SummaryMainWindow::showMainWindowCommand, Qt::UniqueConnection);
    connect(service, &LocalService::shutdownCommand, this, &SummaryMainWindow::shutdownCommand,
            Qt::UniqueConnection);
    connect(service, &LocalService::updateTodoAlarmCommand, this, &SummaryMainWindow::todoAlarmUpdated,
            Qt::UniqueConnection);
    // The new tasks show as soon as they are made; their write goes on meanwhile.
    connect(service, &LocalService::taskInstancesMade, this, &SummaryMainWindow::taskInstancingDone,
            Qt::UniqueConnection);
    connect(service, &LocalService::openSmartPageForContact, this, &SummaryMainWindow::showContactTasks,
            Qt::UniqueConnection);
}

void SummaryMainWindow::startLocalServer()
{
    // A server that cannot listen leaves the program running without commands; the
    // service logs why.
    LocalService::instance()->start(QString::fromLatin1(LocalServiceName));
}

void SummaryMainWindow::stopLocalServer()
{
    LocalService::instance()->stop();
}

void SummaryMainWindow::loadPlugins()
{
    // On a first start the plug-in files become "EnabledPluginList". Loading them (a GUI
    // toolkit and the address book come with them) waits until the home is on screen.
    Config* config = Config::instance();
    Tavix::UnifiedPluginManager* plugins = Tavix::UnifiedPluginManager::instance();
    if (config->firstStart)
        config->enabledPluginList = plugins->pluginFiles();
    plugins->loadLater(loadStartupPlugins);
}

bool SummaryMainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        EventWatcher::unblockInputEvents();
        // A store replaced while the user was away is seen when they come back.
        if (d->pool && d->pool->started && !d->closing)
            d->pool->followReplacedStore();
    }
    return QMainWindow::event(event);
}

bool SummaryMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on a scroll arrow glides the tiles a row on in its direction.
    if (event->type() == QEvent::MouseButtonRelease && d->scrollDownArrow
        && (watched == d->scrollDownArrow || watched == d->scrollUpArrow)) {
        auto* arrow = static_cast<QWidget*>(watched);
        if (arrow->rect().contains(static_cast<QMouseEvent*>(event)->pos()))
            scrollTilesByRow(watched == d->scrollDownArrow ? 1 : -1);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- Commands ----------------------------------------------------------------------

void SummaryMainWindow::showMainWindowCommand()
{
    if (!isVisible())
        setVisible(true);
    // The launcher means "bring Tavix to the front": the screen on top comes back from
    // being minimised and takes the focus, and the home under it with it.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    QWidget* front = this;
    if (Window* current = Window::currentWindow()) {
        if (QWidget* widget = current->topLevelWidget())
            front = widget->window();
    }
    if (front != this && front->isMinimized())
        front->setWindowState((front->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    front->raise();
    front->activateWindow();
}

void SummaryMainWindow::shutdownCommand()
{
    if (isVisible())
        return;
    setVisible(false);
    close();
}

void SummaryMainWindow::todoAlarmUpdated(int, int, int, int, uint)
{
    updatePreviews();
}

void SummaryMainWindow::taskInstancingDone()
{
    updatePreviews();
}

// --- Store life and shutdown --------------------------------------------------------

void SummaryMainWindow::poolCreated()
{
    startPreviewQuery(Tavix::SortType::CreationDateDesc);
    startAlarmQuery();
}

void SummaryMainWindow::failureWarning(const QString& text)
{
    if (d->warnings.contains(text))
        return;
    d->warnings.append(text);
    // Within a moment, from the event loop: the write that refused may run inside a box.
    QTimer::singleShot(0, this, &SummaryMainWindow::launchWarnings);
}

void SummaryMainWindow::letGoOfStore()
{
    // Queries finishing now belong to the records that go.
    ++d->previewRun;
    ++d->alarmRun;
    d->alarmPassTimer->stop();
    dropPreviews();
    // The screens kept hidden for the next visit hold records too: they are made anew then.
    if (d->taskList && !d->taskList->isVisible())
        delete d->taskList.data();
    if (d->calendar && !(d->calendar->topLevelWidget() && d->calendar->topLevelWidget()->isVisible()))
        delete d->calendar.data();
    if (d->settingsHub && !d->settingsHub->isVisible())
        delete d->settingsHub.data();
}

void SummaryMainWindow::poolDied()
{
    d->poolDead = true;
    d->pool = nullptr;
    d->previewQuery = nullptr;
    d->alarmQuery = nullptr;
    ++d->previewRun;
    ++d->alarmRun;
    // The tiles and the strip point into the pool that is gone.
    dropPreviews();
    if (Window* window = Window::fromWidget(this))
        window->close();
    else
        close();
}

void SummaryMainWindow::closeEvent(QCloseEvent* event)
{
    if (d->poolDead) {
        event->accept();
        emit closed();
        return;
    }
    if (d->pool && !d->poolDeletionScheduled && !confirmUnwrittenChanges()) {
        event->ignore();
        return;
    }
    tInfo() << "Shutting down...";
    d->closing = true;
    showInfoprint(tr("Shutting down. Please wait..."));
    if (d->pool) {
        // The way out may wait the whole busy time-out for another program's write.
        d->pool->synchronizeToDatabase(Tavix::Pool::Wait::Full);
        // Deleted from the event loop, whichever (nested) loop runs next; a second close
        // before then finds it scheduled already.
        if (!d->poolDeletionScheduled) {
            d->poolDeletionScheduled = true;
            QTimer::singleShot(0, this, [pool = d->pool]() { delete pool.data(); });
        }
    }
    event->ignore();
    stopLocalServer();
    if (!d->pool) {
        // No store to wait for: close at once.
        d->poolDead = true;
        QTimer::singleShot(0, this, [this]() { close(); });
    }
}

bool SummaryMainWindow::confirmUnwrittenChanges()
{
    // A file put at the store's path meanwhile is taken first, where it can be.
    d->pool->followReplacedStore();
    if (d->pool->synchronizeToDatabase(Tavix::Pool::Wait::Full))
        return true;
    const int unwritten = d->pool->pendingChanges();
    if (unwritten == 0)
        return true;
    hideSplashScreen();
    const QMessageBox::StandardButton answer = Dialogs::question(
        this, tr("Changes not written"),
        tr("%n of your changes could not be written into the task store. If Tavix closes now, they are lost; "
           "if it stays open, it writes them as soon as the store takes them.",
           nullptr, unwritten),
        QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) {
        tError() << unwritten << "changes are lost: the user closed Tavix before the task store took them.";
        return true;
    }
    return false;
}

void SummaryMainWindow::shutdown(int signal)
{
    if (signal != -1)
        tWarning() << "Received signal:" << signal;
    d->closing = true;
    if (d->pool && !d->poolDead && !d->pool->synchronizeToDatabase(Tavix::Pool::Wait::Full))
        tError() << "Some changes could not be written before exiting";
    stopLocalServer();
    QCoreApplication::exit(0);
}

void SummaryMainWindow::mainWindowLoaded()
{
    d->loaded = true;
}

void SummaryMainWindow::taskSwitcherClicked()
{
    showNormal();
    resize(ContentWidth, height());
}

// --- Warnings -----------------------------------------------------------------------

void SummaryMainWindow::offlineMode()
{
    d->offline = true;
}

void SummaryMainWindow::bannerAdWarning(const QString& text)
{
    d->warnings.append(text);
    armWarningTimer();
}

void SummaryMainWindow::armWarningTimer()
{
    if (d->warnings.isEmpty()) {
        d->warningDue = QDateTime();
        d->warningTimer->stop();
        return;
    }
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    if (!d->warningDue.isValid()) {
        // A clock set back before the start counts as the start.
        const qint64 ticks = qMax<qint64>(d->warningsStart.msecsTo(now), 0) / WarningIntervalMs + 1;
        d->warningDue = d->warningsStart.addMSecs(ticks * WarningIntervalMs);
    }
    d->warningTimer->start(int(qBound<qint64>(0, now.msecsTo(d->warningDue), WarningIntervalMs)));
}

void SummaryMainWindow::hideSplashScreen()
{
    if (d->splashScreen && d->splashScreen->isVisible())
        d->splashScreen->hide();
}

void SummaryMainWindow::launchWarnings()
{
    // A box runs its own event loop, in which the warning timer may fire.
    if (d->showingWarnings)
        return;
    d->showingWarnings = true;

    const QStringList warnings = d->warnings;
    d->warnings.clear();
    armWarningTimer();
    for (const QString& text : warnings) {
        tInfo().noquote() << QStringLiteral("Told on screen: %1").arg(text);
        hideSplashScreen();
        Dialogs::warning(nullptr, tr("Warning!"), text, QMessageBox::Ok);
    }

    Config* config = Config::instance();
    if (config->firstStart) {
        hideSplashScreen();
        const QString text = tr("Tavix's notification and alarm services need to run a background service "
                                "program at the device's startup. Do you want to enable the background services? ")
            + QLatin1Char('\n') + tr("You can change this later in the top bar of the Settings menu");
        const QMessageBox::StandardButton answer = Dialogs::question(
            this, tr("Tavix background services"), text, QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::No)
            config->enableDaemon = false;
        config->firstStart = false;
        config->save();
    }

    if (!d->startupNoticesShown) {
        Tavix::UnifiedPluginManager::instance()->showLoadErrors = true;
        if (d->offline) {
            hideSplashScreen();
            const QString text = tr("You are currently using the free (banner ad) version of Tavix, which needs a "
                                    "working Internet connection to show advertisements properly. ")
                + QLatin1Char('\n') + tr("Please connect your device to the Internet.");
            Dialogs::warning(nullptr, tr("Offline mode"), text, QMessageBox::Ok);
        }
        d->startupNoticesShown = true;
    }

    menuBar()->setEnabled(true);
    d->showingWarnings = false;
    // A banner warning that came while the boxes showed waits for its tick, or shows now
    // when its tick passed meanwhile.
    armWarningTimer();
}

void SummaryMainWindow::reloadBanner()
{
    ui->BannerAdWidget->reloadBanner();
}

// --- Previews -----------------------------------------------------------------------

void SummaryMainWindow::updatePreviews()
{
    if (d->closing || !d->pool || !d->pool->started)
        return;
    dropPreviews();
    startPreviewQuery(Config::instance()->taskListSortBy);
    startAlarmQuery();
}

void SummaryMainWindow::dropPreviews()
{
    ui->thingsWidget->clear();
    ui->todayWidget->clear();
    d->alarmPreview->clear();
}

void SummaryMainWindow::startAlarmQuery()
{
    if (!d->pool)
        return;
    if (d->alarmQuery)
        d->pool->deleteQuery(d->alarmQuery);
    Tavix::Query* query = d->pool->newQuery();
    query->alarm_active = 1;
    query->is_done = 0;
    d->alarmQuery = query;
    const int run = ++d->alarmRun;
    connect(query, &Tavix::Query::queryFinished, this, [this, run]() {
        if (run == d->alarmRun)
            alarmQueryFinished();
    });
    query->executeInBackground();
}

void SummaryMainWindow::startPreviewQuery(int sortOrder)
{
    if (!d->pool)
        return;
    // Freeing a running query waits for its run; a query not run yet is skipped.
    if (d->previewQuery)
        d->pool->deleteQuery(d->previewQuery);
    Tavix::Query* query = d->pool->newQuery();
    query->sort_order = sortOrder;
    d->previewQuery = query;
    // A freed query's address can come back for a new one, so its identity is the run
    // number, not the sender.
    const int run = ++d->previewRun;
    connect(query, &Tavix::Query::queryFinished, this, [this, run]() { queryFinished(run); });
    query->executeInBackground();
}

void SummaryMainWindow::queryFinished(int run)
{
    if (run != d->previewRun || !d->previewQuery)
        return;
    Tavix::Query* query = d->previewQuery;
    disconnect(query, &Tavix::Query::queryFinished, this, nullptr);
    ui->calendarPreview->updateCalendarCounts();

    Tavix::StoreLocker locker;
    const LocalDay today(Tavix::Clock::currentDate());
    const QList<Tavix::Todo*> results = *query->results;
    int todayCount = 0;
    for (Tavix::Todo* task : results) {
        ui->thingsWidget->addTodo(task);
        if (today.contains(task->startDate(Tavix::Utc)) || today.contains(task->endDate(Tavix::Utc))) {
            ui->todayWidget->addTodo(task);
            ++todayCount;
        }
    }
    locker.unlock();
    // The previews keep what they show; the query's list of every task goes.
    d->previewQuery = nullptr;
    d->pool->deleteQuery(query);

    ui->thingsButton->setNumber(results.size());
    ui->todayButton->setNumber(todayCount);
    d->countsShown = true;
    update();
}

void SummaryMainWindow::alarmQueryFinished()
{
    if (!d->alarmQuery || !d->pool)
        return;
    AlarmPreview* strip = d->alarmPreview;
    strip->holdLayout();
    strip->clear();
    // A worker query links occurrence copies into the rules while it runs.
    Tavix::StoreLocker locker;
    // Each task with the instant of its alarm, read once rather than at every comparison:
    // the instant is what QDateTime compares, at a fraction of its cost.
    struct Ringing
    {
        qint64 instant;
        Tavix::Todo* task;
    };
    std::vector<Ringing> ringing;
    ringing.reserve(size_t(d->alarmQuery->results->size()));
    for (Tavix::Todo* task : qAsConst(*d->alarmQuery->results)) {
        if (task->is_deleted || !task->isAlarmTimeActive() || task->is_done || task->alarms->isEmpty()
            || !task->alarms->first()->is_active)
            continue;
        ringing.push_back({task->alarms->first()->alarmTime(Tavix::Utc).toMSecsSinceEpoch(), task});
    }
    // The alarm that rings soonest comes first; those whose time has passed unanswered
    // come before all, apart.
    std::stable_sort(ringing.begin(), ringing.end(),
                     [](const Ringing& a, const Ringing& b) { return a.instant < b.instant; });
    const qint64 nowInstant = Tavix::Clock::currentDateTimeUtc().toMSecsSinceEpoch();
    const auto firstComing = std::find_if(ringing.cbegin(), ringing.cend(),
                                          [nowInstant](const Ringing& entry) { return entry.instant >= nowInstant; });
    for (auto it = ringing.cbegin(); it != firstComing; ++it)
        strip->addMissedAlarm(it->task);
    for (auto it = firstComing; it != ringing.cend(); ++it)
        strip->addAlarm(it->task);
    if (firstComing != ringing.cend())
        d->alarmPassTimer->start(int(qBound<qint64>(MinimumAlarmPassWaitMs, firstComing->instant - nowInstant + 1000,
                                                    MaximumAlarmPassWaitMs)));
    else
        d->alarmPassTimer->stop();
    const QList<Tavix::Todo*> samples = *d->pool->samples;
    for (Tavix::Todo* sample : samples) {
        if (sample->recurrence && sample->recurrence->is_active)
            strip->addRecurrence(sample);
    }
    locker.unlock();
    // The strip keeps what it shows; the query's list of every task goes.
    d->pool->deleteQuery(d->alarmQuery);
    d->alarmQuery = nullptr;
    strip->releaseLayout();
    d->stripShown = true;
    update();
}

// --- Navigation ---------------------------------------------------------------------

void SummaryMainWindow::buttonClicked()
{
    QObject* source = sender();
    if (source == ui->thingsWidget)
        showTaskList(tr("Tasks"), Things);
    else if (source == ui->thingsButton)
        newButtonClicked(false);
    else if (source == ui->asapWidget || source == ui->asapButton)
        showTaskList(tr("Tasks"), Asap);
    else if (source == ui->nextActionsWidget || source == ui->nextActionButton)
        showTaskList(tr("Tasks"), NextActions);
    else if (source == ui->todayWidget)
        showTaskList(tr("Today"), Today);
    else if (source == ui->todayButton)
        newButtonClicked(true);
    else if (source == ui->calendarButton || source == ui->calendarPreview)
        showCalendar();
    else if (source == ui->projectsWidget || source == ui->projectsButton)
        showTaskList(tr("Tasks"), Projects);
}

void SummaryMainWindow::showContactTasks(uint contactId)
{
    if (!d->storeStarted || !d->pool || d->closing) {
        tWarning() << "The tasks of a caller cannot be shown before the store is loaded.";
        return;
    }
    if (!d->contactQuery)
        d->contactQuery = d->pool->newQuery();
    Tavix::Query* query = d->contactQuery;
    query->reset();
    query->contact_id = QStringLiteral("QCONTACTLOCALID:%1").arg(contactId);
    query->is_done = 0;
    query->sort_order = Config::instance()->taskListSortBy;
    query->batch_size = Config::instance()->listBatchSize;
    showMainWindowCommand();
    TodoView* list = taskListWindow();
    list->setWindowTitle(tr("Caller's tasks"));
    list->setQuery(query);
    if (Window* window = Window::fromWidget(list))
        window->show();
    list->window()->raise();
}

void SummaryMainWindow::showTaskList(const QString& title, int kind)
{
    TodoView* list = taskListWindow();
    if (Window* window = Window::fromWidget(list))
        window->show();
    list->setWindowTitle(title);
    list->setDataset(kind);
}

TodoView* SummaryMainWindow::taskListWindow()
{
    EventWatcher::blockInputEvents();
    if (!d->taskList) {
        d->taskList = new TodoView(nullptr, false);
        auto* window = new NativeWindow<TodoView>(d->taskList, Window::fromWidget(this));
        connect(window, &Window::hidden, this, &SummaryMainWindow::updatePreviews, Qt::UniqueConnection);
        if (d->orientation == Portrait)
            d->taskList->switchToPortraitMode();
        else if (d->orientation == Landscape)
            d->taskList->switchToLandscapeMode();
    }
    return d->taskList;
}

void SummaryMainWindow::longPressed_slot_for_previews(int kind)
{
    showTaskList(tr("Tasks"), kind);
}

void SummaryMainWindow::showCalendar()
{
    if (!CalendarEntry::available()) {
        tError() << "No calendar is installed";
        return;
    }
    if (!d->calendar) {
        d->calendar = CalendarEntry::make(Window::fromWidget(this));
        if (!d->calendar)
            return;
        connect(d->calendar.data(), &Window::hidden, this, &SummaryMainWindow::updatePreviews, Qt::UniqueConnection);
    }
    EventWatcher::blockInputEvents();
    CalendarEntry::reloadAndShow(d->calendar);
}

void SummaryMainWindow::newButtonClicked(bool forToday)
{
    EventWatcher::blockInputEvents();
    PopupWindow* chooser = PopupWindow::instance();
    connect(chooser, &PopupWindow::updateMainWindow, this, &SummaryMainWindow::updatePreviews, Qt::UniqueConnection);
    chooser->setForToday(forToday);
    PopupManager::instance()->showPopup(chooser);
}

AlarmPreview* SummaryMainWindow::alarmPreview() const
{
    return d->alarmPreview;
}

namespace {

// Shows a popup of the strip over the home screen. Taps wait until it has painted; a
// popup already on top gets no new showing, and nothing would lift the block.
template<class Popup>
void showStripPopup(Popup* popup, Tavix::Todo* task, SummaryMainWindow* home)
{
    if (PopupManager::currentPopup() != popup)
        EventWatcher::blockInputEvents();
    popup->setTodo(task);
    PopupManager::instance()->showPopup(popup);
    QObject::connect(popup, &Popup::updateMainWindow, home, &SummaryMainWindow::updatePreviews, Qt::UniqueConnection);
}

} // namespace

void SummaryMainWindow::alarmPopup(Tavix::Todo* task)
{
    showStripPopup(AlarmPopup::instance(), task, this);
}

void SummaryMainWindow::recurrencePopup(Tavix::Todo* task)
{
    showStripPopup(RecurrencePopup::instance(), task, this);
}

void SummaryMainWindow::actionClicked()
{
    QObject* source = sender();
    if (source == ui->actionSettings) {
        if (!d->settingsHub) {
            d->settingsHub = new TavixSettings(nullptr);
            d->settingsHub->resize(size().expandedTo(d->settingsHub->minimumSize()));
            new NativeWindow<TavixSettings>(d->settingsHub, Window::fromWidget(this));
        }
        if (Window* window = Window::fromWidget(d->settingsHub))
            window->show();
    } else if (source == ui->actionExit) {
        stopLocalServer();
        close();
    }
}

void SummaryMainWindow::aboutClicked()
{
    if (!d->aboutPage) {
        d->aboutPage = new AboutWidget(nullptr);
        d->aboutPage->resize(size());
        new NativeWindow<AboutWidget>(d->aboutPage, Window::fromWidget(this));
    }
    if (Window* window = Window::fromWidget(d->aboutPage))
        window->show();
}

// --- Layout -------------------------------------------------------------------------

void SummaryMainWindow::styleTiles()
{
    QFont font = ThemeFont::font(ButtonFontPointSize);
    font.setItalic(true);
    for (TextureButton* button : qAsConst(d->tileButtons)) {
        button->setFont(font);
        button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void SummaryMainWindow::createScrollArrows()
{
    ThemeEngine* theme = ThemeEngine::instance();
    d->scrollDownArrow = new QLabel(this);
    d->scrollDownArrow->setObjectName(QStringLiteral("scrollDownArrow"));
    d->scrollDownArrow->setPixmap(theme->pixmap(QStringLiteral("ScrollDownArrow")));
    d->scrollUpArrow = new QLabel(this);
    d->scrollUpArrow->setObjectName(QStringLiteral("scrollUpArrow"));
    d->scrollUpArrow->setPixmap(theme->pixmap(QStringLiteral("ScrollUpArrow")));
    for (QLabel* arrow : {d->scrollDownArrow, d->scrollUpArrow}) {
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        arrow->setScaledContents(true);
        arrow->installEventFilter(this);
        arrow->raise();
        arrow->hide();
    }
    placeScrollArrows();
}

void SummaryMainWindow::placeScrollArrows()
{
    if (!d->scrollDownArrow)
        return;
    // The up arrow at the top of the tile area; the down arrow hangs from the bottom edge
    // of the tile area over the banner's top, so that it covers no tile's text.
    const int top = ui->scrollArea->mapTo(this, QPoint(0, 0)).y();
    const QWidget* viewport = ui->scrollArea->viewport();
    const int bottom = viewport->mapTo(this, QPoint(0, viewport->height())).y();
    d->scrollUpArrow->setGeometry(ArrowX, top, ArrowWidth, ArrowHeight);
    d->scrollDownArrow->setGeometry(ArrowX, qMin(bottom, height() - ArrowHeight), ArrowWidth, ArrowHeight);
}

void SummaryMainWindow::scrollAreaScrolled(int value)
{
    if (!d->scrollDownArrow)
        return;
    const int maximum = ui->scrollArea->verticalScrollBar()->maximum();
    d->scrollDownArrow->setVisible(value < maximum - ArrowMargin);
    const bool upShown = value > ArrowMargin - 1;
    d->scrollUpArrow->setVisible(upShown);
    // While the up arrow shows, the tiles begin under it, so that it covers no tile's
    // bullet or words; the arrow keeps its place at the top of the tile area.
    ui->scrollArea->setTopBand(upShown ? ArrowHeight : 0);
}

void SummaryMainWindow::updateScrollArrows()
{
    // The range follows the tile area's size, and so do the down arrow's place and the
    // rows a glide may stop at.
    placeScrollArrows();
    QScroller::scroller(ui->scrollArea->viewport())->setSnapPositionsY(tileRowStops());
    scrollAreaScrolled(ui->scrollArea->verticalScrollBar()->value());
}

QList<qreal> SummaryMainWindow::tileRowStops() const
{
    // The scroll positions that show a row at the top of the tile area, and the end, where
    // the last row stands whole at its bottom: a drag or an arrow never leaves the tiles
    // stopped on a cut row.
    const int maximum = ui->scrollArea->verticalScrollBar()->maximum();
    QList<qreal> stops{0};
    for (int row = 1; row < d->tileButtons.size(); ++row) {
        const int top = d->tileButtons.at(row)->y();
        if (top > stops.last() && top < maximum)
            stops << top;
    }
    if (maximum > stops.last())
        stops << maximum;
    return stops;
}

void SummaryMainWindow::scrollTilesByRow(int direction)
{
    const int value = ui->scrollArea->verticalScrollBar()->value();
    const QList<qreal> stops = tileRowStops();
    qreal target = value;
    if (direction > 0) {
        for (qreal stop : stops) {
            if (stop > value) {
                target = stop;
                break;
            }
        }
    } else {
        for (qreal stop : stops) {
            if (stop < value)
                target = stop;
        }
    }
    if (qFuzzyCompare(target, qreal(value)))
        return;
    QScroller::scroller(ui->scrollArea->viewport())->scrollTo(QPointF(0, target), ArrowScrollMs);
}

void SummaryMainWindow::loadLandscapeTextures()
{
    ThemeEngine* theme = ThemeEngine::instance();
    for (int i = 0; i < d->tileButtons.size(); ++i) {
        const QString name = QLatin1String(TileImageNames[i]);
        d->tileButtons.at(i)->setNormalPixmap(theme->pixmap(name + QLatin1String("ButtonNormal")));
        d->tileButtons.at(i)->setPressedThemeImage(name + QLatin1String("ButtonPressed"));
        d->tiles.at(i)->setTexture(theme->pixmap(QStringLiteral("ContentBackground")));
        d->tiles.at(i)->setIcon(theme->pixmap(QStringLiteral("ThingsBullet")));
    }
    ui->BannerAdWidget->setBackgroundPixmap(theme->pixmap(QStringLiteral("BannerBg")));
}

void SummaryMainWindow::loadPortraitTextures()
{
    ThemeEngine* theme = ThemeEngine::instance();
    for (int i = 0; i < d->tileButtons.size(); ++i) {
        const QString name = QLatin1String(TileImageNames[i]);
        d->tileButtons.at(i)->setNormalPixmap(theme->pixmap(name + QLatin1String("ButtonNormalPortrait")));
        d->tileButtons.at(i)->setPressedThemeImage(name + QLatin1String("ButtonPressedPortrait"));
    }
}

void SummaryMainWindow::setupLandscapeLayout()
{
    d->alarmPreview->show();
    ui->scrollArea_2->show();
    QFont font = ThemeFont::font(ButtonFontPointSize);
    font.setItalic(true);
    for (TextureButton* button : qAsConst(d->tileButtons)) {
        button->setFixedWidth(LandscapeButtonWidth);
        button->setFont(font);
        button->setTextMargin(d->landscapeTextMargin);
    }
}

void SummaryMainWindow::setupPortraitLayout()
{
    // The narrow screen has no room for the empty strip frame; the captions move under
    // the buttons' icons in a font that fits.
    d->alarmPreview->hide();
    ui->scrollArea_2->hide();
    QFont font = ThemeFont::font(PortraitFontPointSize);
    font.setItalic(true);
    const int room = PortraitButtonWidth - 2 * PortraitTextMargin - PortraitNumberRoom;
    for (TextureButton* button : qAsConst(d->tileButtons)) {
        while (font.pointSize() > MinimumFontPointSize
               && QFontMetrics(font).horizontalAdvance(button->text()) > room)
            font.setPointSize(font.pointSize() - 1);
    }
    for (TextureButton* button : qAsConst(d->tileButtons)) {
        button->setFixedWidth(PortraitButtonWidth);
        button->setFont(font);
        button->setTextMargin(PortraitTextMargin);
    }
}

void SummaryMainWindow::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const QPixmap background = Config::instance()->backgroundPixmap();
        painter.drawPixmap(QRect(0, 0, width(), height()), background, background.rect());
    }
    QMainWindow::paintEvent(event);
    if (d->countsShown && d->stripShown && !d->firstPaintLogged) {
        d->firstPaintLogged = true;
        tInfo() << qPrintable(QStringLiteral("Home shown with %1 things, %2 today")
                                  .arg(ui->thingsButton->number())
                                  .arg(ui->todayButton->number()));
        // The plug-ins load once the home is on screen, unless something asked for them
        // before.
        Tavix::UnifiedPluginManager* plugins = Tavix::UnifiedPluginManager::instance();
        QTimer::singleShot(PluginLoadDelayMs, plugins, &Tavix::UnifiedPluginManager::loadPending);
        // What the home's start used and let go goes back to the system, and so does the
        // scratch of its sorts: the home at rest holds only what it shows.
        QTimer::singleShot(0, this, [] {
            Tavix::TaskSorter::releaseScratch();
            malloc_trim(0);
        });
    }
}

void SummaryMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!d->loaded)
        return;
    placeScrollArrows();
    if (width() > height() && d->orientation != Landscape) {
        setWindowTitle(tr("Tavix"));
        loadLandscapeTextures();
        setupLandscapeLayout();
        if (d->taskList)
            d->taskList->switchToLandscapeMode();
        d->orientation = Landscape;
        emit orientationChanged(Landscape);
    } else if (height() > width() && d->orientation != Portrait) {
        setWindowTitle(tr("Tavix"));
        loadPortraitTextures();
        setupPortraitLayout();
        if (d->taskList)
            d->taskList->switchToPortraitMode();
        d->orientation = Portrait;
        emit orientationChanged(Portrait);
    }
}

void SummaryMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        if (d->aboutAction)
            d->aboutAction->setText(tr("About..."));
        if (d->helpAction)
            d->helpAction->setText(helpText);
    }
}
