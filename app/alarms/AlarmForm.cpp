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

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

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
    QFont font(QStringLiteral("Nokia Sans"));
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
    , d(new AlarmFormPrivate)
{
    buildForm();
    Tavix::Platform::setOrientation(this, Tavix::Platform::Orientation::Landscape);

    for (QWidget* widget : {static_cast<QWidget*>(d->beforeTitle), static_cast<QWidget*>(d->dateTitle),
                            static_cast<QWidget*>(d->remindTitle), static_cast<QWidget*>(d->alarmDate),
                            static_cast<QWidget*>(d->beforeSelector),
                            static_cast<QWidget*>(d->snoozeIntervalSelector)})
        widget->setFont(formFont());

    retranslate();
    d->levelSlider->setSnapToSteps(true);
    d->levelSlider->setStepCount(4);
    d->levelSlider->addLabels(d->levelNames);

    const QPixmap off = ThemeEngine::instance()->pixmap(QStringLiteral("AlarmDisabledButton"));
    d->alarmEnabled->setNormalPixmap(off);
    d->alarmEnabled->setPressedPixmap(off);

    for (TextureButton* selector : {d->beforeSelector, d->snoozeIntervalSelector}) {
        selector->setTextMargin(12);
        selector->setTextColors(Qt::white, Qt::black);
        selector->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    connect(d->levelSlider, &NiceSlider::valueChanged, this, &AlarmForm::alarmSliderChanged);
    connect(d->beforeSelector, &TextureButton::currentIndexChanged, this, &AlarmForm::setAlarmBefore);
    connect(d->snoozeIntervalSelector, &TextureButton::currentIndexChanged, this, &AlarmForm::setSnoozeTime);
    connect(d->alarmEnabled, &TextureButton::clicked, this, &AlarmForm::setAlarmEnabledButton);
}

AlarmForm::~AlarmForm() = default;

void AlarmForm::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("alarmForm"));
    resize(800, 416);
    setMinimumSize(800, 416);

    auto named = [](QObject* object, const char* name) { object->setObjectName(QLatin1String(name)); };

    auto* grid = new QGridLayout(this);
    named(grid, "gridLayout");
    auto* column = new QVBoxLayout;
    named(column, "verticalLayout");
    column->setSpacing(15);
    grid->addLayout(column, 0, 0);

    d->dateTitle = new QLabel(this);
    named(d->dateTitle, "label_3");
    d->dateTitle->setMaximumHeight(20);
    d->dateTitle->setMargin(215);
    d->dateTitle->setIndent(0);
    column->addWidget(d->dateTitle);

    auto* row = new QHBoxLayout;
    named(row, "horizontalLayout");
    QMargins margins = row->contentsMargins();
    margins.setBottom(25);
    row->setContentsMargins(margins);
    column->addLayout(row);

    d->alarmEnabled = new TextureButton(this);
    named(d->alarmEnabled, "alarmEnabled");
    d->alarmEnabled->setFixedSize(187, 163);
    d->alarmEnabled->setCheckable(true);
    row->addWidget(d->alarmEnabled);

    auto* right = new QVBoxLayout;
    named(right, "verticalLayout_2");
    right->setSpacing(0);
    right->setContentsMargins(0, 7, 0, right->contentsMargins().bottom());
    row->addLayout(right);

    d->alarmDate = new QLabel(this);
    named(d->alarmDate, "alarmdate");
    d->alarmDate->setFixedSize(583, 56);
    d->alarmDate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->alarmDate->setStyleSheet(QStringLiteral("border-image: url(:/Theme/AlarmDateBackground);"));
    d->alarmDate->setMargin(12);
    d->alarmDate->setIndent(0);
    right->addWidget(d->alarmDate);

    auto* selectors = new QGridLayout;
    named(selectors, "gridLayout_3");
    selectors->setHorizontalSpacing(15);
    selectors->setVerticalSpacing(0);
    right->addLayout(selectors);

    d->beforeTitle = new QLabel(this);
    named(d->beforeTitle, "label_2");
    d->beforeTitle->setMaximumHeight(40);
    d->beforeTitle->setIndent(5);
    selectors->addWidget(d->beforeTitle, 0, 0);

    d->remindTitle = new QLabel(this);
    named(d->remindTitle, "label_4");
    d->remindTitle->setMaximumHeight(40);
    d->remindTitle->setMargin(0);
    d->remindTitle->setIndent(5);
    selectors->addWidget(d->remindTitle, 0, 1);

    d->beforeSelector = new TextureButton(this);
    named(d->beforeSelector, "beforeSelector");
    d->beforeSelector->setFixedHeight(56);
    selectors->addWidget(d->beforeSelector, 1, 0);

    d->snoozeIntervalSelector = new TextureButton(this);
    named(d->snoozeIntervalSelector, "snoozeIntervalSelector");
    d->snoozeIntervalSelector->setFixedHeight(56);
    selectors->addWidget(d->snoozeIntervalSelector, 1, 1);

    d->levelSlider = new NiceSlider(this);
    named(d->levelSlider, "horizontalSlider");
    d->levelSlider->setMinimumSize(757, 127);
    d->levelSlider->setMaximumSize(800, 127);
    d->levelSlider->setLayoutDirection(Qt::LeftToRight);
    d->levelSlider->setStyleSheet(QStringLiteral("border-image: url(:/Theme/NiceSliderBackground);"));
    column->addWidget(d->levelSlider);
}

void AlarmForm::retranslate()
{
    setWindowTitle(tr("Alarm"));
    d->dateTitle->setText(tr("Alarm date: "));
    d->beforeTitle->setText(tr("First alarm beforehand:"));
    d->remindTitle->setText(tr("Remind every:"));
    d->levelNames = QStringList{tr("Take it easy"), tr("Good to warn"), tr("Important"), tr("Insane")};
}

Tavix::Todo* AlarmForm::todo() const
{
    return d->todo;
}

void AlarmForm::fillIntervalSelectors()
{
    d->beforeSelector->clearItems();
    d->beforeSelector->addItem(tr("Custom time"));
    d->beforeSelector->setFirstItemHidden(true);
    d->snoozeIntervalSelector->clearItems();
    d->snoozeIntervalSelector->addItem(tr("No repeat"));

    const Config* config = Config::instance();
    d->intervals = QList<int>{0};
    d->beforeLevels = toInts(config->alarmBeforeStartTimes);
    d->remindLevels = toInts(config->alarmRemindEveryTimes);
    for (int seconds : toInts(config->alarmIntervals)) {
        d->intervals.append(seconds);
        const QString text = IntervalText::text(seconds);
        d->beforeSelector->addItem(text);
        d->snoozeIntervalSelector->addItem(text);
    }
}

int AlarmForm::selectedLevel() const
{
    if (!d->alarmEnabled->isChecked())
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
    d->alarmDate->setText(IntervalText::wallTimeText(d->todo, start.addSecs(-d->intervals.value(row))));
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
    d->beforeSelector->setCurrentIndex(d->beforeIndex);
    d->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    if (!d->alarmEnabled->isChecked()) {
        d->alarmEnabled->setChecked(true);
        setAlarmEnabledButton();
    }
    if (d->beforeIndex != 0)
        showDateOfRow(d->beforeIndex);
}

void AlarmForm::setAlarmEnabledButton()
{
    const bool on = d->alarmEnabled->isChecked();
    const QPixmap look = ThemeEngine::instance()->pixmap(on ? QStringLiteral("AlarmEnabledButton")
                                                            : QStringLiteral("AlarmDisabledButton"));
    d->alarmEnabled->setNormalPixmap(look);
    d->alarmEnabled->setPressedPixmap(look);
    d->beforeSelector->setEnabled(on);
    d->snoozeIntervalSelector->setEnabled(on);
    if (!on) {
        d->levelSlider->setKnobVisible(false);
        d->alarmDate->setText(QStringLiteral("Alarm disabled"));
        return;
    }
    updateLevelSlider();
    if (!d->todo)
        return;
    if (d->beforeIndex != 0) {
        showDateOfRow(d->beforeIndex);
    } else if (!d->todo->alarms->isEmpty()) {
        d->alarmDate->setText(IntervalText::wallTimeText(d->todo, d->todo->alarms->first()->alarmTime(Tavix::Utc)));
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
        d->alarmEnabled->setChecked(false);
        setAlarmEnabledButton();
        d->beforeIndex = 1;
        d->remindIndex = 0;
        updateLevelSlider();
        d->beforeSelector->setCurrentIndex(1);
        d->snoozeIntervalSelector->setCurrentIndex(0);
        showDateOfRow(1);
        return;
    }

    const Tavix::Alarm* alarm = task->alarms->first();
    if (beforeSeconds == -1)
        beforeSeconds = int(alarm->alarmTime(Tavix::Utc).secsTo(task->startDate(Tavix::Utc)));
    d->beforeIndex = rowOf(d->intervals, beforeSeconds);
    d->remindIndex = rowOf(d->intervals, alarm->snooze_interval);
    d->beforeSelector->setCurrentIndex(d->beforeIndex);
    d->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    d->alarmEnabled->setChecked(alarm->is_active);
    setAlarmEnabledButton();
}

void AlarmForm::reset()
{
    d->todo = nullptr;
    d->alarmEnabled->setChecked(false);
    d->beforeIndex = 1;
    d->remindIndex = 0;
    updateLevelSlider();
    d->levelSlider->setKnobVisible(false);
    d->beforeSelector->setCurrentIndex(1);
    d->snoozeIntervalSelector->setCurrentIndex(0);
    d->alarmDate->clear();
}

void AlarmForm::saveAlarm()
{
    Tavix::Todo* task = d->todo;
    if (!task)
        return;
    Tavix::Pool* pool = Tavix::Pool::instance();
    {
        Tavix::StoreLocker locker;
        Tavix::Alarm* alarm = task->alarms->isEmpty() ? nullptr : task->alarms->first();
        const bool isNew = !alarm;
        if (isNew) {
            // Linked first, so that the time set below is read in the task's zone.
            alarm = pool->newAlarm();
            task->addAlarm(alarm);
        }
        alarm->is_active = d->alarmEnabled->isChecked();
        const QDateTime start = task->startDate(Tavix::Utc);
        if (d->beforeIndex != 0)
            alarm->setAlarmTime(start.addSecs(-d->intervals.value(d->beforeIndex)));
        else if (isNew)
            alarm->setAlarmTime(start);
        alarm->snooze = selectedLevel();
        alarm->snooze_interval = d->intervals.value(d->remindIndex);
        alarm->modified();
    }
    pool->synchronizeToDatabase();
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
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
