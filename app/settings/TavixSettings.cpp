#include "TavixSettings.h"

#include "AlarmSettings.h"
#include "BackgroundSettings.h"
#include "Config.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "FieldtypeSettings.h"
#include "IconButton.h"
#include "NativeWindow.h"
#include "RegionalSettings.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "SharedConstants.h"
#include "ThemeEngine.h"
#include "UiUtilities.h"

#include "ui_TavixSettings.h"
#include "ThemeFont.h"

#include <QAction>
#include <QEvent>
#include <QHideEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QUrl>

struct TavixSettingsPrivate
{
    QPointer<AlarmSettings> alarmScreen;
    QPointer<FieldtypeSettings> actionScreen;
    QPointer<RegionalSettings> regionalScreen;
    QMenuBar* menuBar = nullptr;
    QPointer<BackgroundSettings> backgroundScreen;
    QAction* serviceAction = nullptr;
};

namespace {

// Opens the screen of a hub button: made on the first tap, stacked over the hub, and
// the same widget again on later taps.
template<class Screen>
void openScreen(QWidget* hub, QPointer<Screen>& screen)
{
    EventWatcher::blockInputEvents();
    if (!screen) {
        screen = new Screen(nullptr);
        // A stacked screen covers the one it comes from.
        screen->resize(hub->size());
        new NativeWindow<Screen>(screen, Window::fromWidget(hub));
    }
    if (Window* window = Window::fromWidget(screen))
        window->show();
}

// Hides every shown window that lives in the tree under root, the deepest first, so
// that each can hand over what it holds (a profile, an action's fields) while it goes.
void hideWindowsUnder(QWidget* root)
{
    const QList<QWidget*> children = root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        hideWindowsUnder(child);
        if (child->isWindow() && child->isVisible())
            child->hide();
    }
}

// Forgets a screen at once and lets it go once the running window change is over:
// deleting it here could pull it from under the navigation step that hides the hub.
template<class Screen>
void releaseScreen(QPointer<Screen>& screen)
{
    Screen* old = screen.data();
    screen.clear();
    if (old)
        old->deleteLater();
}

} // namespace

TavixSettings::TavixSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_TavixSettings)
    , d(new TavixSettingsPrivate)
{
    ui->setupUi(this);
    connect(ui->settingsAlarmButton, &QPushButton::clicked, this, &TavixSettings::showAlarmSettings);
    connect(ui->settingsFieldtypeButton, &QPushButton::clicked, this, &TavixSettings::showFieldTypeSettings);
    connect(ui->settingsOtherButton, &QPushButton::clicked, this, &TavixSettings::showRegionalSettings);
    connect(ui->backgroundSettingsButton, &QPushButton::clicked, this, &TavixSettings::showBackgroundSettings);

    const QFont font = ThemeFont::font(24);
    const QList<QPair<IconButton*, QString>> buttons = {
        {ui->settingsAlarmButton, QStringLiteral("AlarmSettingsIcon")},
        {ui->settingsFieldtypeButton, QStringLiteral("FieldTypeSettingsIcon")},
        {ui->backgroundSettingsButton, QStringLiteral("ThemeSettingsIcon")},
        {ui->settingsOtherButton, QStringLiteral("RegionalSettingsIcon")},
    };
    for (const auto& button : buttons) {
        button.first->setIcon(ThemeEngine::instance()->pixmap(button.second));
        button.first->setNormalBackgroundVisible(false);
        button.first->setFont(font);
        button.first->setTextColor(Qt::white);
    }
}

TavixSettings::~TavixSettings() = default;

void TavixSettings::loadSettings()
{
    Config::instance()->load();
}

void TavixSettings::showAlarmSettings()
{
    openScreen(this, d->alarmScreen);
}

void TavixSettings::showFieldTypeSettings()
{
    openScreen(this, d->actionScreen);
}

void TavixSettings::showRegionalSettings()
{
    openScreen(this, d->regionalScreen);
}

void TavixSettings::showBackgroundSettings()
{
    openScreen(this, d->backgroundScreen);
}

void TavixSettings::daemonSettings()
{
    Config* config = Config::instance();
    const QString text = config->enableDaemon
        ? tr("Tavix's notification and alarm services need to run a background service program at the device's "
             "startup.\nThese services are currently enabled. Do you want to disable them? \nThe service stops when "
             "you leave the settings; alarms then stay silent.")
        : tr("Tavix's notification and alarm services need to run a background service program at the device's "
             "startup.\nThese services are currently disabled. Do you want to enable them? \nThe service starts when "
             "you leave the settings.");
    const QMessageBox::StandardButton answer = Dialogs::question(
        this, tr("Tavix background services"), text, QMessageBox::Yes | QMessageBox::No);
    // Only the setting changes, written when the hub hides: then the service, which follows
    // the file, ends by itself, and Tavix's ServiceKeeper starts it. Nothing is started or
    // stopped from here.
    if (answer == QMessageBox::Yes)
        config->enableDaemon = !config->enableDaemon;
    updateServiceActionText();
}

void TavixSettings::updateServiceActionText()
{
    if (d->serviceAction)
        d->serviceAction->setText(Config::instance()->enableDaemon ? QStringLiteral("Disable background services")
                                                                   : QStringLiteral("Enable background services"));
}

bool TavixSettings::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !d->menuBar)
        buildMenu();
    return QWidget::event(event);
}

void TavixSettings::buildMenu()
{
    d->menuBar = ScreenMenu::createMenuBar(this);
    d->serviceAction = new QAction(this);
    d->serviceAction->setObjectName(QStringLiteral("serviceAction"));
    updateServiceActionText();
    connect(d->serviceAction, &QAction::triggered, this, &TavixSettings::daemonSettings, Qt::UniqueConnection);
    d->menuBar->addAction(d->serviceAction);
    ScreenMenu::addHelpAction(d->menuBar, this);
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/todo_manager_settings-lite.qml")));
}

void TavixSettings::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        ScreenBackground::paint(painter, this);
    }
    QWidget::paintEvent(event);
}

void TavixSettings::hideEvent(QHideEvent* event)
{
    // A window system hiding the hub (minimised, another desktop) is no leaving.
    if (event->spontaneous())
        return;
    hideWindowsUnder(this);
    showInfoprint(settingsSavedText);
    Config::instance()->save();
    releaseScreen(d->alarmScreen);
    releaseScreen(d->actionScreen);
    releaseScreen(d->regionalScreen);
    releaseScreen(d->backgroundScreen);
}

void TavixSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
