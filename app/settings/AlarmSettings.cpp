/*
 * Runs the alarm page on top of the shared Config object: choosers for sound and volume, a preview
 * player, and two interval selectors that show one profile at a time. Sound and volume picks go
 * into Config from their slots. The selectors' picks reach it only through saveProfile(), which
 * therefore runs before another profile is loaded, before the interval list changes and when the
 * page hides. Setting a preview source ends in mediaObjectSourceChanged(), which shows or hides
 * the play button. A started preview is watched by a single-shot timer until the player reports
 * that it plays, and failures meet in previewFailed().
 */
#include "AlarmSettings.h"

#include "AlarmIntervalAddDialog.h"
#include "AlarmIntervalText.h"
#include "Config.h"
#include "Dialogs.h"
#include "MediaModule.h"
#include "Paths.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "SharedConstants.h"
#include "TavixLog.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "UiUtilities.h"

#include "ui_AlarmSettings.h"
#include "ThemeFont.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QUrl>


namespace {

// A path in the program's Qt resources and not on disk, so the player gets it as an open QFile
// instead of a file URL.
const QString BuiltInRingtone = QStringLiteral(":/Sounds/DefaultRingtone.wav");

// The preview's output volume for a stored level; any other level plays at full volume.
qreal previewVolume(int level)
{
    switch (level) {
    case 0: return 0.1;
    case 1: return 0.3;
    case 2: return 0.6;
    default: return 1.0;
    }
}

// A relative name is resolved against the current working directory, because fromLocalFile() would
// otherwise make a relative URL of it.
QUrl fileSource(const QString& fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
}

// The local file a player plays, or an empty path.
QString localFileOf(const MediaPlayback* player)
{
    const QUrl url = player->sourceUrl();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Width that the chooser look's right end (with its drop-down mark) takes from a label.
const int ChooserEndWidth = 44;
// The narrowest the two interval selectors of the bottom row get, empty.
const int SelectorMinimumWidth = 120;

// The screen's font, made smaller where the longest of the texts would not fit the room
// that the button leaves for its label.
void fitFont(TextureButton* button, const QStringList& texts, int room)
{
    QFont font = button->font();
    font.setPointSize(20);
    // Tries 20 points first and goes down one at a time. The loop ends at 12 without measuring, so
    // 12 is used even where the longest text is still too wide.
    for (; font.pointSize() > 12; font.setPointSize(font.pointSize() - 1)) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& text : texts)
            widest = qMax(widest, metrics.horizontalAdvance(text));
        if (widest <= room)
            break;
    }
    button->setFont(font);
}

// The first row whose interval equals the value, or -1 when none does. An invalid value, as from a
// profile list that is too short, fails the conversion and gives -1 as well, so it is not mistaken
// for 0 seconds.
int intervalRow(const QList<QVariant>& intervals, const QVariant& value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (!ok)
        return -1;
    for (int row = 0; row < intervals.size(); ++row) {
        if (intervals.at(row).toInt() == seconds)
            return row;
    }
    return -1;
}

} // namespace

AlarmSettings::AlarmSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_AlarmSettings)
    , config(Config::instance())
{
    ui->setupUi(this);
    // Comes before the connections below, so that filling the choosers cannot call the slots that
    // change the settings.
    setupLooks();

    connect(ui->ringtoneButton, &TextureButton::currentIndexChanged, this, &AlarmSettings::alarmSoundSelectorActivated);
    connect(ui->volumeButton, &TextureButton::currentIndexChanged, this, &AlarmSettings::changeAlarmSoundVolume);
    connect(ui->playControlButton, &QPushButton::clicked, this, &AlarmSettings::playStopRingTone);

    // Without the media plug-in (logged) the screen works without a preview.
    mediaObject = MediaModule::createPlayback(MediaPlayback::Music, this);
    if (mediaObject) {
        connect(mediaObject, &MediaPlayback::stateChanged, this, &AlarmSettings::mediaObjectStateChanged);
        connect(mediaObject, &MediaPlayback::sourceChanged, this, &AlarmSettings::mediaObjectSourceChanged);
    }

    previewWatchdog = new QTimer(this);
    previewWatchdog->setSingleShot(true);
    // In milliseconds. The timer is single-shot, so one start leads to at most one timeout.
    previewWatchdog->setInterval(previewStartTimeout());
    connect(previewWatchdog, &QTimer::timeout, this, &AlarmSettings::previewDidNotStart);

    for (TextureButton* level : {ui->firstLevelButton, ui->secondLevelButton, ui->thirdLevelButton,
                                 ui->fourthLevelButton})
        connect(level, &QPushButton::clicked, this, &AlarmSettings::profileSelectorClicked);
    connect(ui->addIntervalButton, &QPushButton::clicked, this, &AlarmSettings::addIntervalButtonClicked);
    connect(ui->deleteIntervalButton, &QPushButton::clicked, this, &AlarmSettings::removeIntervalButtonClicked);

    loadIntervalsFromConfig();
}

AlarmSettings::~AlarmSettings()
{
    // The player goes first: it may read the ringtone's device until it is gone.
    delete mediaObject;
    mediaObject = nullptr;
    // This frees only the struct of pointers; the widgets are children of the screen and go with
    // it.
    delete ui;
}

int AlarmSettings::previewStartTimeout()
{
    return 5000;
}

void AlarmSettings::setupLooks()
{
    ThemeEngine* theme = ThemeEngine::instance();
    const QFont font = ThemeFont::font(20);
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    auto images = [theme](TextureButton* button, const char* normal, const char* pressed) {
        button->setNormalPixmap(theme->pixmap(QString::fromLatin1(normal)));
        button->setPressedPixmap(theme->pixmap(QString::fromLatin1(pressed)));
    };
    auto comboLook = [theme](TextureButton* button, const QSize& size) {
        button->setNormalPixmap(theme->comboBoxPixmap(size, ThemeEngine::ComboNormal));
        button->setPressedPixmap(theme->comboBoxPixmap(size, ThemeEngine::ComboPressed));
    };
    auto words = [&font](TextureButton* button, int margin, Qt::Alignment alignment, bool light) {
        button->setTextMargin(margin);
        button->setFont(font);
        button->setTextAlignment(alignment);
        if (light)
            button->setTextColors(Qt::white, Qt::black);
    };

    comboLook(ui->ringtoneButton, comboBoxSize);
    words(ui->ringtoneButton, 12, leftAligned, true);
    for (const QString& item : {tr("Default ringtone"), tr("File"), tr("Silent")})
        ui->ringtoneButton->addItem(item);

    images(ui->volumeButton, "VolumeComboBoxNormal", "VolumeComboBoxPressed");
    // With the minimum raised to the maximum the layout cannot change the button's width.
    ui->volumeButton->setMinimumWidth(ui->volumeButton->maximumWidth());
    words(ui->volumeButton, 12, leftAligned, true);
    for (const QString& item : volumeLevelTexts())
        ui->volumeButton->addItem(item);

    images(ui->playControlButton, "RingtonePlayButtonNormal", "RingtonePlayButtonPressed");
    // Hidden until mediaObjectSourceChanged() finds a source that can be previewed.
    ui->playControlButton->hide();

    for (QLabel* spacer : {ui->spacerLabel1, ui->spacerLabel2}) {
        spacer->setPixmap(theme->pixmap(QStringLiteral("HorizontalSeparator")));
        // The separator follows the screen's width instead of setting it.
        spacer->setScaledContents(true);
        spacer->setMinimumWidth(4);
    }

    for (TextureButton* level : {ui->firstLevelButton, ui->secondLevelButton, ui->thirdLevelButton,
                                 ui->fourthLevelButton}) {
        images(level, "AlarmPresetSelectorInactive", "AlarmPresetSelectorActive");
        words(level, 0, centred, false);
        level->setCheckable(true);
        // The four share the row's width equally, all in the screen's one font: a caption
        // wider than its button goes on two lines, so the longest never widens the screen
        // past the phone's.
        level->setTextWordWrap(true);
        level->setSizePolicy(QSizePolicy::Ignored, level->sizePolicy().verticalPolicy());
    }
    // Matches the initial value of currentLevel; the two must name the same profile, or the first
    // one shown would be edited under another button.
    ui->firstLevelButton->setChecked(true);

    for (TextureButton* selector : {ui->alarmBeforeStartButton, ui->repeatEveryButton}) {
        images(selector, "VolumeComboBoxNormal", "VolumeComboBoxPressed");
        // Left of the drop-down mark, where a centred interval would run into it.
        words(selector, 12, leftAligned, true);
        // As wide as its longest interval needs at the screen's one size (fitTexts()).
        selector->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The row's two captions go on two lines where the selectors need the room.
    for (QLabel* caption : {ui->label_2, ui->label_3}) {
        caption->setWordWrap(true);
        caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Room for two lines, both margins and 2 spare pixels: a line height of 24 and a margin of
        // 3 give 48 + 6 + 2 = 56.
        caption->setMinimumHeight(2 * caption->fontMetrics().height() + 2 * caption->margin() + 2);
    }

    images(ui->addIntervalButton, "PlusButtonNormal", "PlusButtonPressed");
    images(ui->deleteIntervalButton, "MinusButtonNormal", "MinusButtonPressed");

    comboLook(ui->intervalsButton, wideComboBoxSize);
    words(ui->intervalsButton, 12, leftAligned, true);
}

// --- Ringtone and preview -----------------------------------------------------------

// Shrinks the volume words where they would run into the drop-down mark; widens the two
// interval selectors to their longest interval, which shows at the screen's one size.
void AlarmSettings::fitTexts()
{
    // The room is what the margin, 2 pixels and the drop-down end leave: a button 200 wide with a
    // margin of 12 has 200 - 12 - 2 - 44 = 142 for its words.
    fitFont(ui->volumeButton, ui->volumeButton->items(),
            ui->volumeButton->width() - ui->volumeButton->textMargin() - 2 - ChooserEndWidth);
    for (TextureButton* selector : {ui->alarmBeforeStartButton, ui->repeatEveryButton}) {
        QStringList texts = ui->intervalsButton->items();
        // The selector's own text is measured too, since loadProfile() can show a stored interval
        // that is not in the list.
        texts << selector->text();
        const QFontMetrics metrics(selector->font());
        int widest = 0;
        for (const QString& text : qAsConst(texts))
            widest = qMax(widest, metrics.horizontalAdvance(text));
        // With a margin of 12, a widest text of 80 needs 12 + 2 + 80 + 44 = 138; one of 50 needs
        // 108 and gets the minimum of 120.
        const int needed = qMax(SelectorMinimumWidth, selector->textMargin() + 2 + widest + ChooserEndWidth);
        selector->setFixedWidth(needed);
    }
}

void AlarmSettings::loadSettings()
{
    // The volume chooser has levels up to 3. A larger stored value is corrected in the settings
    // object itself, so the chooser, the player and the stored level agree.
    if (config->alarmSoundVolume > 3)
        config->alarmSoundVolume = 3;
    ui->volumeButton->setCurrentIndex(config->alarmSoundVolume);
    if (mediaObject)
        mediaObject->setVolume(previewVolume(config->alarmSoundVolume));
    ui->ringtoneButton->setCurrentIndex(config->alarmSoundType);
    // The source is set again on each show. Type 2 needs none, and any type but 0 and 1 leaves the
    // player's source as it was.
    if (config->alarmSoundType == 0) {
        stopPreview();
        useBuiltInRingtone();
    } else if (config->alarmSoundType == 1) {
        setPreviewSource(fileSource(config->alarmSoundFileName));
    }
}

void AlarmSettings::useBuiltInRingtone()
{
    // Phonon reads the device for as long as it is the source; the one before stays
    // until the player has let go of it.
    QFile* previous = ringtoneDevice;
    ringtoneDevice = new QFile(BuiltInRingtone, this);
    // A failed open is only logged here. The closed device still becomes the source, and
    // unplayableReason() tells the user when play is pressed.
    if (!ringtoneDevice->open(QIODevice::ReadOnly))
        tWarning() << "The built-in ringtone cannot be read:" << BuiltInRingtone;
    setPreviewSource(ringtoneDevice);
    if (previous)
        previous->deleteLater();
}

void AlarmSettings::setPreviewSource(QIODevice* device)
{
    // Works without a player too: the call below then finds an empty source and hides the play
    // button.
    if (mediaObject)
        mediaObject->setSource(device);
    // Phonon reports a new source only when its queue moves on, not when it is set.
    mediaObjectSourceChanged();
}

void AlarmSettings::setPreviewSource(const QUrl& file)
{
    if (mediaObject)
        mediaObject->setSource(file);
    mediaObjectSourceChanged();
}

void AlarmSettings::stopPreview()
{
    if (mediaObject)
        mediaObject->stop();
}

void AlarmSettings::alarmSoundSelectorActivated(int index)
{
    switch (index) {
    case 0:
        stopPreview();
        // The type first: the new source decides whether the play button shows by it.
        config->alarmSoundType = 0;
        useBuiltInRingtone();
        break;
    case 1:
        stopPreview();
        // The settings stay untouched while the file dialog is open; type and name change only
        // after a file is chosen.
        chosenFileName = Dialogs::getOpenFileName(this, tr("Open ringtone"), Tavix::Paths::homeDir(),
                                                  tr("Sound Files (*.wav *.mp3 *.ogg)"));
        if (chosenFileName.isNull()) {
            // On cancel the chooser goes back to the stored type, because it already shows "File".
            ui->ringtoneButton->setCurrentIndex(config->alarmSoundType);
            return;
        }
        config->alarmSoundFileName = chosenFileName;
        // Set before the source, as in case 0: mediaObjectSourceChanged() reads the type, and a
        // leftover 2 would keep the play button hidden.
        config->alarmSoundType = 1;
        setPreviewSource(fileSource(chosenFileName));
        break;
    case 2:
        stopPreview();
        config->alarmSoundType = 2;
        // The player keeps its old source, so the button is hidden here directly. The type stored
        // above keeps it hidden if a source change is reported later.
        ui->playControlButton->hide();
        break;
    default:
        break;
    }
}

void AlarmSettings::changeAlarmSoundVolume(int level)
{
    config->alarmSoundVolume = level;
    if (mediaObject)
        mediaObject->setVolume(previewVolume(level));
}

void AlarmSettings::playStopRingTone()
{
    if (!mediaObject)
        return;
    // Only a playing or a stopped player reacts to the button. While it is loading, buffering,
    // paused or in error, a press does nothing.
    const MediaPlayback::State state = mediaObject->state();
    if (state == MediaPlayback::PlayingState) {
        // Stopped first, so that a timeout cannot report a failure for a preview the user has
        // ended.
        previewWatchdog->stop();
        mediaObject->stop();
    } else if (state == MediaPlayback::StoppedState) {
        // A player without a sound output plays into silence and says it plays.
        QString reason = unplayableReason();
        if (reason.isEmpty())
            reason = mediaObject->outputProblem();
        if (!reason.isEmpty()) {
            previewFailed(reason);
            return;
        }
        mediaObject->play();
        // Gives the player the time of previewStartTimeout() to reach PlayingState. If play() got
        // there before this line, the timeout still comes, and previewDidNotStart() ignores it.
        previewWatchdog->start();
    }
}

// Why the current source cannot play, as far as can be told before trying; empty when
// it may.
QString AlarmSettings::unplayableReason() const
{
    // Needs a player; playStopRingTone() has checked for one. The path is empty for the built-in
    // ringtone, which is a stream and is judged by its open device in the second branch.
    const QString path = localFileOf(mediaObject);
    if (!path.isEmpty()) {
        const QFileInfo file(path);
        if (!file.exists())
            return tr("the file %1 does not exist").arg(file.filePath());
        // exists() is true for a folder as well, so isFile() is needed to turn one away.
        if (!file.isFile() || !file.isReadable())
            return tr("the file %1 cannot be read").arg(file.filePath());
        if (file.size() == 0)
            return tr("the file %1 is empty").arg(file.filePath());
    } else if (mediaObject->sourceType() == MediaPlayback::StreamSource
               && !(ringtoneDevice && ringtoneDevice->isOpen())) {
        return tr("the built-in ringtone cannot be read");
    }
    return QString();
}

void AlarmSettings::previewDidNotStart()
{
    // The player may have begun to play without the timer being stopped, so its state decides and
    // not the timeout alone.
    if (!mediaObject || mediaObject->state() == MediaPlayback::PlayingState)
        return;
    const QString error = mediaObject->errorString();
    previewFailed(error.isEmpty() ? tr("the sound did not start") : error);
}

// The button stays ▶, and the user reads why nothing sounds.
void AlarmSettings::previewFailed(const QString& reason)
{
    tWarning() << "Phonon error:" << reason;
    // Ends the wait before anything else, so that an error from the player is not followed by a
    // second message when the time runs out.
    previewWatchdog->stop();
    stopPreview();
    showPlayLook(false);
    showInfoprint(tr("Cannot play the ringtone: %1.").arg(reason));
}

void AlarmSettings::mediaObjectSourceChanged()
{
    // Without a player the source counts as empty and the button stays hidden. Invalid sources
    // hide it too, and so does type 2, whatever the player holds.
    const MediaPlayback::SourceType source = mediaObject ? mediaObject->sourceType() : MediaPlayback::EmptySource;
    const bool playable = source != MediaPlayback::InvalidSource && source != MediaPlayback::EmptySource;
    ui->playControlButton->setVisible(playable && config->alarmSoundType != 2);
}

void AlarmSettings::mediaObjectStateChanged(MediaPlayback::State state)
{
    const MediaPlayback::State previous = lastState;
    // Stored before the switch, because stop() below may report a new state before it returns;
    // storing afterwards would overwrite that newer state with the older one.
    lastState = state;
    switch (state) {
    case MediaPlayback::PausedState:
        // Starting passes through Paused; only a pause after playing ends the preview.
        if (previous == MediaPlayback::PlayingState)
            mediaObject->stop();
        break;
    case MediaPlayback::ErrorState:
        // previewFailed() calls stop() on the player, so a further state change can follow from
        // here.
        previewFailed(mediaObject->errorString());
        break;
    case MediaPlayback::PlayingState:
        previewWatchdog->stop();
        showPlayLook(true);
        break;
    case MediaPlayback::LoadingState:
    case MediaPlayback::StoppedState:
    case MediaPlayback::BufferingState:
        // Loading and buffering keep the play look, so the button turns into a stop button only
        // once sound is reported.
        showPlayLook(false);
        break;
    }
}

void AlarmSettings::showPlayLook(bool playing)
{
    ThemeEngine* theme = ThemeEngine::instance();
    const QString base = playing ? QStringLiteral("RingtoneStopButton") : QStringLiteral("RingtonePlayButton");
    ui->playControlButton->setNormalPixmap(theme->pixmap(base + QStringLiteral("Normal")));
    ui->playControlButton->setPressedPixmap(theme->pixmap(base + QStringLiteral("Pressed")));
    ui->playControlButton->setProperty("playing", playing);
    ui->playControlButton->update();
}

// --- Intervals and profiles ---------------------------------------------------------

void AlarmSettings::loadIntervalsFromConfig()
{
    ui->intervalsButton->clearItems();
    // The rows follow the order of config->alarmIntervals one to one.
    // removeIntervalButtonClicked() and saveProfile() depend on this when they use a row as an
    // index into that list.
    for (const QVariant& interval : qAsConst(config->alarmIntervals))
        ui->intervalsButton->addItem(alarmIntervalText(interval.toUInt()));
    if (!config->alarmIntervals.isEmpty())
        ui->intervalsButton->setCurrentIndex(0);
    fitTexts();
}

void AlarmSettings::loadProfile(AlarmLevel level)
{
    // From here on saveProfile(currentLevel) writes to the new profile, so the picks of the old
    // one must have been saved before this call.
    currentLevel = level;
    const QStringList items = ui->intervalsButton->items();
    const QList<QPair<TextureButton*, const QList<QVariant>*>> selectors = {
        {ui->alarmBeforeStartButton, &config->alarmBeforeStartTimes},
        {ui->repeatEveryButton, &config->alarmRemindEveryTimes},
    };
    for (const auto& selector : selectors) {
        TextureButton* button = selector.first;
        button->clearItems();
        button->setItems(items);
        // value() gives an invalid QVariant when the list has no entry for this level; the
        // selector then gets row -1 and an empty text.
        const QVariant value = selector.second->value(level);
        button->setCurrentIndex(intervalRow(config->alarmIntervals, value));
        // Set after the index, from the stored value and not from the row, so an interval that is
        // missing from the list can still be read on the button.
        button->setText(value.isValid() ? alarmIntervalText(value.toUInt()) : QString());
    }
    fitTexts();
}

void AlarmSettings::saveProfile(AlarmLevel level)
{
    QListWidgetItem* before = ui->alarmBeforeStartButton->currentItem();
    QListWidgetItem* repeat = ui->repeatEveryButton->currentItem();
    // Without a pick in both selectors nothing is written, so the stored pair is kept whole
    // instead of being half replaced.
    if (!before || !repeat)
        return;
    // The row is looked up in the settings' list, so the selectors must have been filled from that
    // list as it stands now. A row outside it gives an invalid value and ends the save below.
    const QVariant beforeValue = config->alarmIntervals.value(ui->alarmBeforeStartButton->indexOfItem(before));
    const QVariant repeatValue = config->alarmIntervals.value(ui->repeatEveryButton->indexOfItem(repeat));
    if (!beforeValue.isValid() || !repeatValue.isValid())
        return;
    // A profile list that lost entries gets them back up to this level.
    for (QList<QVariant>* list : {&config->alarmBeforeStartTimes, &config->alarmRemindEveryTimes}) {
        // A list of 2 entries saved at level 3 gets its last entry appended twice and then has 4,
        // so the index below is valid. An empty list is filled with the new first-alarm value.
        while (list->size() <= level)
            list->append(list->isEmpty() ? beforeValue : list->last());
    }
    config->alarmBeforeStartTimes[level] = beforeValue;
    config->alarmRemindEveryTimes[level] = repeatValue;
}

void AlarmSettings::profileSelectorClicked()
{
    const QObject* source = sender();
    AlarmLevel level;
    if (source == ui->firstLevelButton)
        level = TakeItEasyLevel;
    else if (source == ui->secondLevelButton)
        level = GoodToWarnLevel;
    else if (source == ui->thirdLevelButton)
        level = ImportantLevel;
    else if (source == ui->fourthLevelButton)
        level = InsaneLevel;
    else
        return;
    // Save, then load: loadProfile() empties both selectors and would lose picks not yet saved.
    saveProfile(currentLevel);
    loadProfile(level);
}

void AlarmSettings::addIntervalButtonClicked()
{
    // Made on the first press and kept, so newInterval() is connected once and one press of its
    // button adds one interval.
    if (!addDialog) {
        addDialog = new AlarmIntervalAddDialog(this);
        connect(addDialog, &AlarmIntervalAddDialog::newInterval, this, &AlarmSettings::addInterval);
    }
    addDialog->setVisible(true);
}

void AlarmSettings::addInterval(int seconds)
{
    // Must come before the list changes, since the selectors' rows are indexes into the old list
    // and a new entry may shift them.
    saveProfile(currentLevel);
    // Zero and negative values are passed as 0; a plain conversion would turn -1 into 4294967295
    // seconds.
    if (!config->addAlarmInterval(seconds > 0 ? unsigned(seconds) : 0u)) {
        Dialogs::warning(this, warningTitle,
                         tr("The new interval couldn't be added. Check that it exists and is not zero."));
        return;
    }
    // The interval chooser first, because loadProfile() copies its items into both selectors.
    loadIntervalsFromConfig();
    loadProfile(currentLevel);
}

void AlarmSettings::removeIntervalButtonClicked()
{
    if (QListWidgetItem* item = ui->intervalsButton->currentItem()) {
        const QMessageBox::StandardButton answer = Dialogs::question(
            this, deleteConfirmationTitle,
            tr("Do you really want to delete the selected interval?\n%1").arg(item->text()),
            QMessageBox::Yes | QMessageBox::No);
        const int row = ui->intervalsButton->indexOfItem(item);
        if (answer == QMessageBox::Yes && row >= 0) {
            // Saved while the rows still fit the list. With 300, 600 and 900, row 2 means 900;
            // once row 0 is removed, row 2 lies past the end.
            saveProfile(currentLevel);
            if (config->removeAlarmInterval(row))
                loadIntervalsFromConfig();
            else
                Dialogs::warning(this, warningTitle, tr("Cannot delete the selected interval"));
        }
    }
    loadProfile(currentLevel);
}

// --- Widget events ------------------------------------------------------------------

bool AlarmSettings::event(QEvent* event)
{
    // The check for an existing menu bar keeps a repeated Polish event from adding a second one.
    if (event->type() == QEvent::Polish && !findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        ScreenMenu::addHelpAction(ScreenMenu::createMenuBar(this), this);
        setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/alarm_settings.qml")));
    }
    return QWidget::event(event);
}

void AlarmSettings::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class handles the event, as a widget
        // may have only one active painter at a time.
        QPainter painter(this);
        ScreenBackground::paint(painter, this);
    }
    QWidget::paintEvent(event);
}

void AlarmSettings::showEvent(QShowEvent* event)
{
    loadSettings();
    // Writes what the selectors hold before loadProfile() rebuilds them. While they have no
    // current item, this changes nothing.
    saveProfile(currentLevel);
    loadProfile(currentLevel);
    fitTexts();
    QWidget::showEvent(event);
}

void AlarmSettings::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The volume button's room depends on its width, so its font is chosen again once the new size
    // is in place.
    fitTexts();
}

void AlarmSettings::hideEvent(QHideEvent* event)
{
    // Stops the wait and the sound together, so that neither a failure message nor the ringtone
    // comes from a hidden page. The save below keeps the last picks in the selectors, which no
    // signal has written.
    previewWatchdog->stop();
    stopPreview();
    saveProfile(currentLevel);
    QWidget::hideEvent(event);
}

void AlarmSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
