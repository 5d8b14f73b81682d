/*
 * Shows the database path and save time-out from Config, and runs the attachment test from the
 * menu. Each show goes through loadSettings(), while slider moves go straight into Config by
 * changeRefreshInterval(); nothing here calls save(). A test passes from startBinaryTest() through
 * BinaryTest::run() to binaryTestReady(), with testRunning barring a second start in between.
 */
#include "DatabaseSettings.h"

#include "BinaryTest.h"
#include "Config.h"
#include "ProgressIndicator.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "UiUtilities.h"
#include "Window.h"

#include "ui_DatabaseSettings.h"
#include "ThemeFont.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// Has every screen that shows tasks from the store look them up again.
void refreshTaskScreens(const QList<Window*>& windows)
{
    // The method is looked up by its signature at run time, so this code need not know the
    // screens' classes, and a screen without it is passed over. Child windows are visited even
    // when their parent has no such method.
    for (Window* window : windows) {
        QWidget* content = window->contentWidget();
        if (content && content->metaObject()->indexOfMethod("updatePreviews()") >= 0)
            QMetaObject::invokeMethod(content, "updatePreviews");
        refreshTaskScreens(window->childWindows());
    }
}

} // namespace

DatabaseSettings::DatabaseSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_DatabaseSettings)
    , config(Config::instance())
{
    ui->setupUi(this);
    // Connected after setupUi(), so values the form sets do not overwrite the one in Config.
    connect(ui->sliderRefreshInterval, &QSlider::valueChanged, this, &DatabaseSettings::changeRefreshInterval);
    const QFont font = ThemeFont::font(20);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->label, ui->dbFilePath, ui->label_2,
                                                           ui->refreshIntervalLabel})
        widget->setFont(font);
    // The name is only shown: the store stays where the program keeps it.
    ui->dbFilePath->setReadOnly(true);
    setStyleSheet(QStringLiteral(
        "QLineEdit {color: white; padding-left: 8px; min-height: 56px; border-image: url(:/Theme/InputBg);}"
        "QSlider {min-height: 56px;}"
        "QSlider::groove:horizontal {height: 8px; border-radius: 4px; background: rgba(255, 255, 255, 60);}"
        "QSlider::sub-page:horizontal {height: 8px; border-radius: 4px; background: rgb(255, 168, 0);}"
        "QSlider::handle:horizontal {width: 44px; margin: -18px 0; border-image: url(:/Theme/NiceSliderButton);}"));
    binaryTest = new BinaryTest(this);
    connect(binaryTest, &BinaryTest::ready, this, &DatabaseSettings::binaryTestReady);
}

DatabaseSettings::~DatabaseSettings()
{
    delete ui;
}

void DatabaseSettings::changeRefreshInterval(int value)
{
    ui->refreshIntervalLabel->setText(QStringLiteral("%1 s").arg(value));
    config->databaseSaveTimeout = value;
}

void DatabaseSettings::loadSettings()
{
    ui->dbFilePath->setText(config->databaseFilePath);
    {
        // One path for every value, also for the one the slider already shows.
        const QSignalBlocker blocker(ui->sliderRefreshInterval);
        // setValue() clamps to the slider's range, and the call below stores the slider's value,
        // so a setting outside the range is replaced by the nearest limit on show.
        ui->sliderRefreshInterval->setValue(config->databaseSaveTimeout);
    }
    changeRefreshInterval(ui->sliderRefreshInterval->value());
}

void DatabaseSettings::startBinaryTest()
{
    if (testRunning)
        return;
    testRunning = true;
    // The action does not exist until the first Polish event has built the menu.
    if (binaryTestAction)
        binaryTestAction->setEnabled(false);
    // Switched on before run(), which reads the files on this thread before it returns.
    Tavix::Platform::setProgressIndicator(window(), true);
    binaryTest->run();
    showInfoprint(tr("Binary Test started. Please wait."));
}

void DatabaseSettings::binaryTestReady()
{
    testRunning = false;
    Tavix::Platform::setProgressIndicator(window(), false);
    if (binaryTestAction)
        binaryTestAction->setEnabled(true);
    refreshTaskScreens(Window::topLevelWindows());
}

bool DatabaseSettings::event(QEvent* event)
{
    // Polish can arrive more than once; the pointer test keeps a second menu from being built.
    if (event->type() == QEvent::Polish && !menuBar) {
        menuBar = ScreenMenu::createMenuStrip(this);
        binaryTestAction = menuBar->addAction(QStringLiteral("Binary Test"), this, &DatabaseSettings::startBinaryTest);
        binaryTestAction->setObjectName(QStringLiteral("binaryTestAction"));
        binaryTestAction->setEnabled(!testRunning);
        menuBar->adjustSize();
    }
    return QWidget::event(event);
}

void DatabaseSettings::showEvent(QShowEvent* event)
{
    loadSettings();
    QWidget::showEvent(event);
}

void DatabaseSettings::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ScreenBackground::paint(painter, this);
}

// Nothing is left to store here, as each slider change has already reached Config.
void DatabaseSettings::hideEvent(QHideEvent*)
{
}

void DatabaseSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
