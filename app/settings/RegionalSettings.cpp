/*
 * Lets the user choose language, time zone and first day of the week, with Config as the shared
 * state. Showing the screen copies Config into the controls, after one save and reload per program
 * run. The week start is written back at the click, language and zone when the screen is hidden.
 * Nothing is saved to the store on hiding.
 */
#include "RegionalSettings.h"

#include "Clock.h"
#include "Config.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "ThemeEngine.h"
#include "TimeZoneMenu.h"

#include "ui_RegionalSettings.h"
#include "ThemeFont.h"

#include <QEvent>
#include <QPainter>
#include <QUrl>

namespace {

// Until the first show of the program, the settings object may not hold what the store
// holds: that show reads the store once.
bool storeToBeReread = true;

// The sign is dropped here because the caller writes it once for the whole offset: 7 and -7 both
// give "07".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(qAbs(value), 2, 10, QLatin1Char('0'));
}

} // namespace

RegionalSettings::RegionalSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_RegionalSettings)
{
    ui->setupUi(this);
    // clicked comes from the user's action and not from setChecked(), so showEvent() can set the
    // buttons without writing to Config.
    connect(ui->weekStartMondayButton, &QRadioButton::clicked, this, &RegionalSettings::weekStartMonday);
    connect(ui->weekStartSundayButton, &QRadioButton::clicked, this, &RegionalSettings::weekStartSunday);

    const QFont font = ThemeFont::font(20);
    for (QWidget* widget : std::initializer_list<QWidget*>{this, ui->label, ui->label_2, ui->label_3,
                                                           ui->languageSelector, ui->timeZoneMenu,
                                                           ui->weekStartMondayButton, ui->weekStartSundayButton})
        widget->setFont(font);

    ThemeEngine* theme = ThemeEngine::instance();
    // The only language on offer, so it has index 0.
    ui->languageSelector->addItem(tr("English"));
    for (TextureButton* chooser : std::initializer_list<TextureButton*>{ui->languageSelector, ui->timeZoneMenu}) {
        chooser->setNormalPixmap(theme->pixmap(QStringLiteral("ComboBox575Normal")));
        chooser->setPressedPixmap(theme->pixmap(QStringLiteral("ComboBox575Pressed")));
        chooser->setTextColors(Qt::white, Qt::black);
    }
    // The zone menu takes the row under its label, as wide as its longest zone needs.
    ui->horizontalLayout_3->setDirection(QBoxLayout::TopToBottom);
    ui->timeZoneMenu->setMinimumWidth(ui->timeZoneMenu->minimumSizeHint().width());
    // Lifts any upper limit on the width, so the layout can stretch the menu across its row.
    ui->timeZoneMenu->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->languageSelector->setTextMargin(12);
    ui->languageSelector->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    setStyleSheet(QStringLiteral(
        ".QComboBox {border-image: url(:/Theme/RegionalComboboxBg);color: white !important;selection-color: white "
        "!important;}TimeZoneMenu {border-image: url(:/Theme/RegionalComboboxBg);color: white "
        "!important;}QComboBox:!pressed { color: white; }QComboBox::drop-down { width: 0px;color: white "
        "!important;selection-color: white !important;}QRadioButton {padding: 0px 0px 0px 5px;border-image: "
        "url(:/Theme/ButtonBg);text-align: left; }QRadioButton::indicator {width: 0px;height: "
        "0px;}QRadioButton:pressed {border-image: url(:/Theme/ButtonBgPressed);text-align: left;}QRadioButton:checked "
        "{border-image: url(:/Theme/ButtonBgPressed);text-align: left; }"));
}

RegionalSettings::~RegionalSettings()
{
    delete ui;
}

QString RegionalSettings::deviceOffsetText()
{
    // The offset is in seconds. For -12600 the divisions cut towards zero to -3 hours and -30
    // minutes, giving "-03:30". The sign is taken from the whole offset, so -1800, with 0 hours,
    // still gives "-00:30".
    const int offset = Tavix::Clock::currentDateTime().offsetFromUtc();
    const int hours = offset / 3600;
    const int minutes = (offset / 60) % 60;
    return (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + twoDigits(hours) + QLatin1Char(':')
        + twoDigits(minutes);
}

void RegionalSettings::weekStartMonday()
{
    // True stands for Monday and false for Sunday; showEvent() reads the flag the same way.
    Config::instance()->weekStartsWith = true;
}

void RegionalSettings::weekStartSunday()
{
    Config::instance()->weekStartsWith = false;
}

void RegionalSettings::setLang(int index)
{
    ui->languageSelector->setCurrentIndex(index);
}

bool RegionalSettings::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !menuBuilt) {
        // Polish may come again, and the flag keeps the menu from being made twice.
        menuBuilt = true;
        ScreenMenu::addHelpAction(ScreenMenu::createMenuStrip(this), this);
        setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/regional_settings.qml")));
    }
    return QWidget::event(event);
}

void RegionalSettings::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    ScreenBackground::paint(painter, this);
}

void RegionalSettings::showEvent(QShowEvent*)
{
    // Null until the first show, which hideEvent() relies on.
    config = Config::instance();
    if (storeToBeReread) {
        // The store is read once, but what other screens changed in this visit is kept:
        // it goes into the store before the store is read.
        config->save();
        config->load();
        // The flag belongs to the file and not to the object, so a screen made later in the same
        // run does not read the store again.
        storeToBeReread = false;
    }
    setLang(config->language);
    // With index -1 the menu is given the device's own offset, such as "+02:00", before the index
    // is set.
    if (config->timeZoneIndex == -1)
        ui->timeZoneMenu->setTimeZone(deviceOffsetText());
    ui->timeZoneMenu->setCurrentIndex(config->timeZoneIndex);
    if (config->weekStartsWith)
        ui->weekStartMondayButton->setChecked(true);
    else
        ui->weekStartSundayButton->setChecked(true);
}

void RegionalSettings::hideEvent(QHideEvent*)
{
    // Without an earlier show the controls hold no values from Config, and copying them would
    // overwrite the settings.
    if (!config)
        return;
    // The offset is stored beside the index, both taken from the menu at the same moment so that
    // they agree.
    config->language = ui->languageSelector->currentIndex();
    config->timeZoneIndex = ui->timeZoneMenu->currentIndex();
    config->timeZoneOffset = ui->timeZoneMenu->timeZoneOffset();
}

void RegionalSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Handled after the base class; the form then sets its texts again in the new language.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
