#include "AlarmForm.h"

#include "Alarm.h"
#include "AlarmFormPrivate.h"
#include "Config.h"
#include "HelpMenu.h"
#include "IntervalText.h"
#include "NiceSlider.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "WindowStacking.h"

#include "ui_AlarmForm.h"
#include "ThemeFont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QUrl>
#include <QVariant>

namespace {

QList<int> toInts(const QList<QVariant>& values)
{
    QList<int> result;
    result.reserve(values.size());
    for (const QVariant& value : values)
        result.append(value.toInt());
    return result;
}

QFont formFont()
{
    QFont font(ThemeFont::family());
    font.setPointSize(20);
    return font;
}

// Row of a value among the settings' intervals (row 0 being "none"), 0 when missing.
int rowOf(const QList<int>& intervals, int seconds)
{
    const int at = intervals.indexOf(seconds, 1);
    return at < 0 ? 0 : at;
}

} // namespace

AlarmForm* AlarmForm::instance()
{
    static AlarmForm* form = new AlarmForm;
    return form;
}

AlarmForm::AlarmForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::alarmForm)
    , d(new AlarmFormPrivate)
{
    ui->setupUi(this);
    d->levelSlider = ui->horizontalSlider;
    Tavix::Platform::setOrientation(this, Tavix::Platform::Orientation::Landscape);

    for (QWidget* widget : std::initializer_list<QWidget*>{ui->label_2, ui->label_3, ui->label_4, ui->alarmdate,
                                                           ui->beforeSelector, ui->snoozeIntervalSelector})
        widget->setFont(formFont());

    retranslate();
    d->levelSlider->setSnapToSteps(true);
    d->levelSlider->setStepCount(4);
    d->levelSlider->addLabels(d->levelNames);

    const QPixmap off = ThemeEngine::instance()->pixmap(QStringLiteral("AlarmDisabledButton"));
    ui->alarmEnabled->setNormalPixmap(off);
    ui->alarmEnabled->setPressedPixmap(off);

    for (TextureButton* selector : {ui->beforeSelector, ui->snoozeIntervalSelector}) {
        selector->setTextMargin(12);
        selector->setTextColors(Qt::white, Qt::black);
        selector->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    connect(d->levelSlider, &NiceSlider::valueChanged, this, &AlarmForm::alarmSliderChanged);
    connect(ui->beforeSelector, &TextureButton::currentIndexChanged, this, &AlarmForm::setAlarmBefore);
    connect(ui->snoozeIntervalSelector, &TextureButton::currentIndexChanged, this, &AlarmForm::setSnoozeTime);
    connect(ui->alarmEnabled, &TextureButton::clicked, this, &AlarmForm::setAlarmEnabledButton);
}

AlarmForm::~AlarmForm() = default;

void AlarmForm::retranslate()
{
    auto translate = [](const char* text) { return QCoreApplication::translate("alarmForm", text); };
    d->levelNames = QStringList{translate(QT_TRANSLATE_NOOP("alarmForm", "Take it easy")),
                                translate(QT_TRANSLATE_NOOP("alarmForm", "Good to warn")),
                                translate(QT_TRANSLATE_NOOP("alarmForm", "Important")),
                                translate(QT_TRANSLATE_NOOP("alarmForm", "Insane"))};
}

Tavix::Todo* AlarmForm::todo() const
{
    return d->todo;
}

void AlarmForm::fillIntervalSelectors()
{
    ui->beforeSelector->clearItems();
    ui->beforeSelector->addItem(tr("Custom time"));
    ui->beforeSelector->setFirstItemHidden(true);
    ui->snoozeIntervalSelector->clearItems();
    ui->snoozeIntervalSelector->addItem(tr("No repeat"));

    const Config* config = Config::instance();
    d->intervals = QList<int>{0};
    d->beforeLevels = toInts(config->alarmBeforeStartTimes);
    d->remindLevels = toInts(config->alarmRemindEveryTimes);
    for (int seconds : toInts(config->alarmIntervals)) {
        d->intervals.append(seconds);
        const QString text = IntervalText::text(seconds);
        ui->beforeSelector->addItem(text);
        ui->snoozeIntervalSelector->addItem(text);
    }
}

int AlarmForm::selectedLevel() const
{
    if (!ui->alarmEnabled->isChecked())
        return -1;
    const int before = d->beforeLevels.indexOf(d->intervals.value(d->beforeIndex, -1));
    const int remind = d->remindLevels.indexOf(d->intervals.value(d->remindIndex, -1));
    return before == remind ? before : -1;
}

void AlarmForm::updateLevelSlider()
{
    if (d->beforeLevels.isEmpty())
        return;
    const int level = selectedLevel();
    if (level >= 0) {
        d->levelSlider->setValue(level);
        d->levelSlider->setKnobVisible(true);
    } else {
        d->levelSlider->setKnobVisible(false);
    }
}

void AlarmForm::showDateOfRow(int row)
{
    if (!d->todo)
        return;
    const QDateTime start = d->todo->startDate(Tavix::Utc);
    ui->alarmdate->setText(IntervalText::wallTimeText(d->todo, start.addSecs(-d->intervals.value(row))));
}

void AlarmForm::setAlarmBefore(int row)
{
    d->beforeIndex = row;
    updateLevelSlider();
    if (row != 0)
        showDateOfRow(row);
}

void AlarmForm::setSnoozeTime(int row)
{
    d->remindIndex = row;
    updateLevelSlider();
}

void AlarmForm::alarmSliderChanged(int level)
{
    const Config* config = Config::instance();
    if (level < 0 || level >= config->alarmBeforeStartTimes.size() || level >= config->alarmRemindEveryTimes.size())
        return;
    const QList<int> intervals = toInts(config->alarmIntervals);
    d->beforeIndex = intervals.indexOf(config->alarmBeforeStartTimes.at(level).toInt()) + 1;
    d->remindIndex = intervals.indexOf(config->alarmRemindEveryTimes.at(level).toInt()) + 1;
    ui->beforeSelector->setCurrentIndex(d->beforeIndex);
    ui->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    if (!ui->alarmEnabled->isChecked()) {
        ui->alarmEnabled->setChecked(true);
        setAlarmEnabledButton();
    }
    if (d->beforeIndex != 0)
        showDateOfRow(d->beforeIndex);
}

void AlarmForm::setAlarmEnabledButton()
{
    const bool on = ui->alarmEnabled->isChecked();
    const QPixmap look = ThemeEngine::instance()->pixmap(on ? QStringLiteral("AlarmEnabledButton")
                                                            : QStringLiteral("AlarmDisabledButton"));
    ui->alarmEnabled->setNormalPixmap(look);
    ui->alarmEnabled->setPressedPixmap(look);
    ui->beforeSelector->setEnabled(on);
    ui->snoozeIntervalSelector->setEnabled(on);
    if (!on) {
        d->levelSlider->setKnobVisible(false);
        ui->alarmdate->setText(QStringLiteral("Alarm disabled"));
        return;
    }
    updateLevelSlider();
    if (!d->todo)
        return;
    if (d->beforeIndex != 0) {
        showDateOfRow(d->beforeIndex);
    } else if (!d->todo->alarms->isEmpty()) {
        ui->alarmdate->setText(IntervalText::wallTimeText(d->todo, d->todo->alarms->first()->alarmTime(Tavix::Utc)));
    } else {
        showDateOfRow(0);
    }
}

void AlarmForm::setTodo(Tavix::Todo* task, int beforeSeconds)
{
    d->todo = task;
    if (!task)
        return;
    fillIntervalSelectors();

    if (task->alarms->isEmpty()) {
        ui->alarmEnabled->setChecked(false);
        setAlarmEnabledButton();
        d->beforeIndex = 1;
        d->remindIndex = 0;
        updateLevelSlider();
        ui->beforeSelector->setCurrentIndex(1);
        ui->snoozeIntervalSelector->setCurrentIndex(0);
        showDateOfRow(1);
        recordLoaded(false);
        return;
    }

    const Tavix::Alarm* alarm = task->alarms->first();
    if (beforeSeconds == -1)
        beforeSeconds = int(alarm->alarmTime(Tavix::Utc).secsTo(task->startDate(Tavix::Utc)));
    d->beforeIndex = rowOf(d->intervals, beforeSeconds);
    d->remindIndex = rowOf(d->intervals, alarm->snooze_interval);
    ui->beforeSelector->setCurrentIndex(d->beforeIndex);
    ui->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    ui->alarmEnabled->setChecked(alarm->is_active);
    setAlarmEnabledButton();
    recordLoaded(true);
}

void AlarmForm::recordLoaded(bool hadAlarm)
{
    d->hadAlarm = hadAlarm;
    d->loadedActive = ui->alarmEnabled->isChecked();
    d->loadedBeforeIndex = d->beforeIndex;
    d->loadedRemindIndex = d->remindIndex;
}

void AlarmForm::reset()
{
    d->todo = nullptr;
    d->hadAlarm = false;
    ui->alarmEnabled->setChecked(false);
    d->beforeIndex = 1;
    d->remindIndex = 0;
    updateLevelSlider();
    d->levelSlider->setKnobVisible(false);
    ui->beforeSelector->setCurrentIndex(1);
    ui->snoozeIntervalSelector->setCurrentIndex(0);
    ui->alarmdate->clear();
}

void AlarmForm::saveAlarm()
{
    if (!d->todo)
        return;
    writeAlarm(true);
    Tavix::Pool::instance()->synchronizeToDatabase();
}

bool AlarmForm::applyAlarm()
{
    return writeAlarm(false);
}

bool AlarmForm::writeAlarm(bool whole)
{
    Tavix::Todo* task = d->todo;
    if (!task)
        return false;
    Tavix::StoreLocker locker;
    Tavix::Alarm* alarm = task->alarms->isEmpty() ? nullptr : task->alarms->first();
    const bool active = ui->alarmEnabled->isChecked();
    // Against the selection the form was bound with; an alarm made since is written whole.
    const bool known = !whole && alarm && d->hadAlarm;
    const bool activeChanged = !known || active != d->loadedActive;
    const bool beforeChanged = !known || d->beforeIndex != d->loadedBeforeIndex;
    const bool remindChanged = !known || d->remindIndex != d->loadedRemindIndex;
    if (!activeChanged && !beforeChanged && !remindChanged)
        return false;
    const bool isNew = !alarm;
    if (isNew) {
        // Linked first, so that the time set below is read in the task's zone.
        alarm = Tavix::Pool::instance()->newAlarm();
        task->addAlarm(alarm);
    }
    if (activeChanged)
        alarm->is_active = active;
    if (beforeChanged) {
        const QDateTime start = task->startDate(Tavix::Utc);
        if (d->beforeIndex != 0)
            alarm->setAlarmTime(start.addSecs(-d->intervals.value(d->beforeIndex)));
        else if (isNew)
            alarm->setAlarmTime(start);
    }
    alarm->snooze = selectedLevel();
    if (remindChanged)
        alarm->snooze_interval = d->intervals.value(d->remindIndex);
    alarm->modified();
    return true;
}

bool AlarmForm::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        HelpMenu::install(this);
        setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/alarm.qml")));
    }
    return QWidget::event(event);
}

void AlarmForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    d->background.paint(this);
}

void AlarmForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
    }
}
