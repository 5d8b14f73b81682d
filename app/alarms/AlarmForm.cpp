/*
 * Edits the first alarm of a task: on or off, how long before the start it rings, its remind
 * interval, or a freely chosen time. setTodo binds the task and records the selection it loaded;
 * the slots change the selection and refresh the level slider and the shown time. selectedTime
 * gives the time the selection means, and pendingTime moves it on where a changed alarm would lie
 * in the past. applyAlarm writes what differs from the loaded selection, while saveAlarm writes
 * everything and then synchronizes the database. Rows of both selectors index d->intervals, where
 * row 0 is no interval.
 */
#include "AlarmForm.h"

#include "Alarm.h"
#include "AlarmFormPrivate.h"
#include "ChooserDialog.h"
#include "Clock.h"
#include "Config.h"
#include "Dialogs.h"
#include "HelpMenu.h"
#include "IntervalText.h"
#include "NiceSlider.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TextureButton.h"
#include "TimeChooser.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "WindowStacking.h"

#include "ui_AlarmForm.h"
#include "ThemeFont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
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
    // The search starts at row 1, so an interval of 0 seconds is found only if the settings list
    // it, not through the placeholder in row 0.
    const int at = intervals.indexOf(seconds, 1);
    return at < 0 ? 0 : at;
}

QDateTime wholeSecondAfter(const QDateTime& utc)
{
    // Rounds up, so the result is never earlier than utc: 12:00:00.250 gives 12:00:01, and a time
    // with no milliseconds stays as it is.
    return QDateTime::fromSecsSinceEpoch(utc.toSecsSinceEpoch() + (utc.time().msec() > 0 ? 1 : 0), Qt::UTC);
}

// Now, up to the whole minute: a time counted from now reads as it rings.
QDateTime wholeMinuteFromNow()
{
    const qint64 now = wholeSecondAfter(Tavix::Clock::currentDateTimeUtc()).toSecsSinceEpoch();
    // Adding 59 before the division rounds up and leaves a full minute alone: 120 stays 120, 121
    // becomes 180.
    return QDateTime::fromSecsSinceEpoch((now + 59) / 60 * 60, Qt::UTC);
}

} // namespace

AlarmForm* AlarmForm::instance()
{
    // Created at the first call, without a parent, and not deleted here: the form lives as long as
    // the process.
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
    // A reload of the store makes the form let go of its task, so it does not keep a pointer into
    // the data that was replaced.
    Tavix::StoreReload::forgetOnReload(this, [this] { reset(); });
    Tavix::Platform::setOrientation(this, Tavix::Platform::Orientation::Landscape);

    for (QWidget* widget : std::initializer_list<QWidget*>{ui->label_2, ui->label_3, ui->label_4, ui->alarmdate,
                                                           ui->beforeSelector, ui->snoozeIntervalSelector})
        widget->setFont(formFont());

    // Has to come before addLabels below, as it fills d->levelNames.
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
    // A tap on the alarm's date opens the time chooser.
    ui->alarmdate->installEventFilter(this);

    d->clockTick = new QTimer(this);
    // Single-shot because followClock works out each delay afresh and starts the timer again,
    // which keeps the ticks aligned after the clock is moved.
    d->clockTick->setSingleShot(true);
    d->clockTick->setTimerType(Qt::PreciseTimer);
    connect(d->clockTick, &QTimer::timeout, this, &AlarmForm::followClock);
    // Heard on the mover's thread.
    d->clockListener = Tavix::Clock::addMoveListener(
        [this] { QMetaObject::invokeMethod(this, &AlarmForm::followClock, Qt::QueuedConnection); });
}

AlarmForm::~AlarmForm()
{
    // The listener captures this form, so it must not outlive it.
    Tavix::Clock::removeMoveListener(d->clockListener);
}

void AlarmForm::retranslate()
{
    // QT_TRANSLATE_NOOP marks the texts for the translation tools, which cannot see them through
    // this lambda; the lookup itself happens here at run time.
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
    // Row 0 takes the place of "Custom time" in one selector and "No repeat" in the other. The
    // loop adds to the list and to both selectors together, so that a row number means the same
    // interval in all three.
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
    // A level is a position in two parallel lists. With before times of 900 and 3600 and remind
    // times of 300 and 600, the pair 3600 and 600 is level 1, while 3600 and 300 gives positions 1
    // and 0 and so no level.
    const int before = d->beforeLevels.indexOf(d->intervals.value(d->beforeIndex, -1));
    const int remind = d->remindLevels.indexOf(d->intervals.value(d->remindIndex, -1));
    return before == remind ? before : -1;
}

void AlarmForm::updateLevelSlider()
{
    // The level lists are empty until fillIntervalSelectors has run, and there is nothing to
    // compare with.
    if (d->beforeLevels.isEmpty())
        return;
    const int level = selectedLevel();
    if (level >= 0) {
        d->levelSlider->setValue(level);
        d->levelSlider->setKnobVisible(true);
    } else {
        // A pair that belongs to no level hides the knob instead of leaving it on a level that is
        // not selected.
        d->levelSlider->setKnobVisible(false);
    }
}

QDateTime AlarmForm::selectedTime() const
{
    // A task must be bound: it is dereferenced here without a check, which pendingTime makes for
    // its callers.
    const Tavix::Todo* task = d->todo;
    if (d->chosenTime.isValid())
        return d->chosenTime;
    const Tavix::Alarm* alarm = task->alarms->isEmpty() ? nullptr : task->alarms->first();
    const QDateTime start = task->startDate(Tavix::Utc);
    // Row 0 without a chosen time means the alarm rings at an odd distance from the start, so its
    // stored time is kept; without an alarm the start itself is taken.
    if (d->beforeIndex == 0)
        return alarm ? alarm->alarmTime(Tavix::Utc) : start;
    const int before = d->intervals.value(d->beforeIndex);
    const QDateTime time = start.addSecs(-before);
    // The row the alarm was loaded with keeps its distance to the start, past or not. A row
    // the user picks never gives a time already gone: closer to a start to come than the
    // row, the alarm rings now; after a start that has passed, the row counts from now.
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    if ((d->hadAlarm && !d->beforePicked) || time >= now)
        return time;
    // With a 15 minute row and a start at 10:00, at 09:50:20 the row's 09:45 is gone and the alarm
    // rings at 09:51. At 10:30:00 the start has passed too, and the result is 10:45.
    return start > now ? qMin(start, wholeMinuteFromNow()) : wholeMinuteFromNow().addSecs(before);
}

bool AlarmForm::selectionChanged() const
{
    // A task without an alarm counts as changed from the outset, as there is no stored alarm to
    // leave untouched.
    return !d->hadAlarm || ui->alarmEnabled->isChecked() != d->loadedActive || d->beforePicked
           || d->beforeIndex != d->loadedBeforeIndex || d->remindIndex != d->loadedRemindIndex
           || d->chosenTime.isValid();
}

QDateTime AlarmForm::pendingTime() const
{
    if (!d->todo)
        return QDateTime();
    const QDateTime time = selectedTime();
    // An alarm the user changes that would still lie in the past rings its remind interval
    // from now, as a snooze does; untouched, a missed alarm stays as it was.
    const int remind = d->intervals.value(d->remindIndex);
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    // An alarm of 09:00 with a remind interval of 10 minutes, changed at 09:20:10.400, gives
    // 09:30:11: up to the next whole second, then the interval.
    if (remind > 0 && time < now && ui->alarmEnabled->isChecked() && selectionChanged())
        return wholeSecondAfter(now).addSecs(remind);
    return time;
}

void AlarmForm::showPendingTime()
{
    showTime(pendingTime());
}

void AlarmForm::showTime(const QDateTime& time)
{
    if (!d->todo)
        return;
    const QString text = IntervalText::wallTimeText(d->todo, time);
    // Called with each tick of the clock, so the label is set only when its text really differs.
    if (ui->alarmdate->text() != text)
        ui->alarmdate->setText(text);
}

// A time the selection counts from now (a row closer than the start, a remind interval
// of a missed alarm) moves on while the form is open: it shows what saving would store.
void AlarmForm::followClock()
{
    // The timer is not started again while the form is hidden; showEvent calls this method and
    // sets it going anew.
    if (!isVisible())
        return;
    if (d->todo && ui->alarmEnabled->isChecked())
        showPendingTime();
    const int msec = Tavix::Clock::currentDateTimeUtc().time().msec();
    // Aims one millisecond past the next full second: at 250 ms the delay is 751 ms.
    d->clockTick->start(1000 - msec + 1);
}

void AlarmForm::pickBeforeRow(int row)
{
    // A row and a chosen time exclude each other. As selectedTime prefers the chosen one, it has
    // to be cleared for the row to count.
    d->beforeIndex = row;
    d->beforePicked = true;
    d->chosenTime = QDateTime();
}

void AlarmForm::setAlarmBefore(int row)
{
    pickBeforeRow(row);
    updateLevelSlider();
    if (row != 0 && ui->alarmEnabled->isChecked())
        showPendingTime();
}

void AlarmForm::setSnoozeTime(int row)
{
    d->remindIndex = row;
    updateLevelSlider();
    // A remind interval may move a missed alarm to after now.
    if (ui->alarmEnabled->isChecked())
        showPendingTime();
}

void AlarmForm::alarmSliderChanged(int level)
{
    const Config* config = Config::instance();
    // Both lists come from the settings and may be shorter than the slider's four steps, so the
    // level is checked against each.
    if (level < 0 || level >= config->alarmBeforeStartTimes.size() || level >= config->alarmRemindEveryTimes.size())
        return;
    const QList<int> intervals = toInts(config->alarmIntervals);
    // The settings' list lacks the placeholder row, hence the 1 added: the second interval, at
    // index 1, is row 2. An interval that is missing gives -1 and so row 0.
    const int beforeIndex = intervals.indexOf(config->alarmBeforeStartTimes.at(level).toInt()) + 1;
    // The knob moved from code selects the pair it shows again: that is no pick.
    if (beforeIndex != d->beforeIndex || d->chosenTime.isValid())
        pickBeforeRow(beforeIndex);
    d->remindIndex = intervals.indexOf(config->alarmRemindEveryTimes.at(level).toInt()) + 1;
    ui->beforeSelector->setCurrentIndex(d->beforeIndex);
    ui->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    if (!ui->alarmEnabled->isChecked()) {
        ui->alarmEnabled->setChecked(true);
        // Called directly so that the look, the selectors and the time follow the new state as
        // they do after a tap.
        setAlarmEnabledButton();
    }
    if (d->beforeIndex != 0)
        showPendingTime();
}

void AlarmForm::setAlarmEnabledButton()
{
    // Reads the button's state and does not change it, so callers set the button first.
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
    showPendingTime();
}

void AlarmForm::chooseAlarmTime()
{
    Tavix::Todo* task = d->todo;
    if (!task)
        return;
    // The chooser works in the task's wall time. With an offset of 7200 seconds, an alarm at 10:00
    // UTC opens as 12:00, and a choice of 13:00 is turned back into 11:00 UTC.
    const int offset = Tavix::Entity::zoneOffset(task->time_zone);
    // The chooser opens on the alarm's date while it is to come; on a missed one, at the
    // next five minutes from now (its minutes go in fives).
    const QDateTime now = Tavix::Clock::currentDateTimeUtc();
    QDateTime shown = ui->alarmEnabled->isChecked() ? pendingTime() : QDateTime();
    if (!shown.isValid() || shown <= now) {
        const qint64 fiveMinutes = 5 * 60;
        // Goes to the next multiple of five minutes, even from an exact one: 10:02:30 gives 10:05,
        // and 10:05:00 gives 10:10.
        shown = QDateTime::fromSecsSinceEpoch((now.toSecsSinceEpoch() / fiveMinutes + 1) * fiveMinutes, Qt::UTC);
    }
    const QDateTime wall = shown.addSecs(offset);
    ChooserDialog dialog(window(), tr("Alarm time"), false);
    dialog.chooser()->selectDateTime(QDateTime(wall.date(), wall.time(), Qt::LocalTime));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QDateTime chosenWall = dialog.chooser()->dateTime();
    const QDateTime chosen = QDateTime(chosenWall.date(), chosenWall.time(), Qt::UTC).addSecs(-offset);
    // The clock is read again, since time went by while the dialog was open.
    if (chosen <= Tavix::Clock::currentDateTimeUtc()) {
        Dialogs::information(this, tr("Alarm time"),
                             tr("The time %1 has passed. Choose a later time for the alarm.")
                                 .arg(IntervalText::wallTimeText(task, chosen)));
        return;
    }
    takeChosenTime(chosen);
}

void AlarmForm::takeChosenTime(const QDateTime& time)
{
    d->chosenTime = time;
    // A time that falls exactly on a listed distance selects that row: 09:45 for a start at 10:00
    // is 900 seconds. Other distances, and times after the start, which count negative, select row
    // 0. The chosen time stays in force either way.
    d->beforeIndex = rowOf(d->intervals, int(time.secsTo(d->todo->startDate(Tavix::Utc))));
    ui->beforeSelector->setCurrentIndex(d->beforeIndex);
    // Choosing a time switches the alarm on, as choosing a level does.
    if (!ui->alarmEnabled->isChecked()) {
        ui->alarmEnabled->setChecked(true);
        setAlarmEnabledButton();
    }
    updateLevelSlider();
    showPendingTime();
}

void AlarmForm::setTodo(Tavix::Todo* task, int beforeSeconds)
{
    d->todo = task;
    // What the user picked for the previous task must not carry over, nor the result of its last
    // applyAlarm.
    d->beforePicked = false;
    d->chosenTime = QDateTime();
    d->applied.reset();
    if (!task)
        return;
    fillIntervalSelectors();

    if (task->alarms->isEmpty()) {
        ui->alarmEnabled->setChecked(false);
        setAlarmEnabledButton();
        // A task without an alarm is offered the first listed interval and no repeat, with the
        // alarm switched off.
        d->beforeIndex = 1;
        d->remindIndex = 0;
        updateLevelSlider();
        ui->beforeSelector->setCurrentIndex(1);
        ui->snoozeIntervalSelector->setCurrentIndex(0);
        recordLoaded(false);
        showPendingTime();
        return;
    }

    const Tavix::Alarm* alarm = task->alarms->first();
    // -1 asks for the distance between the stored alarm and the task's start; another value
    // replaces it in the selection.
    if (beforeSeconds == -1)
        beforeSeconds = int(alarm->alarmTime(Tavix::Utc).secsTo(task->startDate(Tavix::Utc)));
    d->beforeIndex = rowOf(d->intervals, beforeSeconds);
    d->remindIndex = rowOf(d->intervals, alarm->snooze_interval);
    ui->beforeSelector->setCurrentIndex(d->beforeIndex);
    ui->snoozeIntervalSelector->setCurrentIndex(d->remindIndex);
    ui->alarmEnabled->setChecked(alarm->is_active);
    // Recorded before the button's state is applied, because that shows the pending time, which
    // compares the selection with the recorded one. In the other order a missed alarm could be
    // measured against the previous task's selection.
    recordLoaded(true);
    setAlarmEnabledButton();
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
    d->beforePicked = false;
    d->chosenTime = QDateTime();
    d->applied.reset();
    ui->alarmEnabled->setChecked(false);
    d->beforeIndex = 1;
    d->remindIndex = 0;
    updateLevelSlider();
    // updateLevelSlider returns early while no levels are loaded, so the knob is hidden here in
    // that case too.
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
    // Changes the alarm in memory without synchronizing the database; the result tells whether
    // something was written.
    return writeAlarm(false);
}

bool AlarmForm::writeAlarm(bool whole)
{
    Tavix::Todo* task = d->todo;
    if (!task)
        return false;
    // Lives until the function returns, so the task is read and its alarm written under the same
    // lock.
    Tavix::StoreLocker locker;
    Tavix::Alarm* alarm = task->alarms->isEmpty() ? nullptr : task->alarms->first();
    const bool active = ui->alarmEnabled->isChecked();
    // Against the selection the form was bound with; an alarm made since is written whole.
    const bool known = !whole && alarm && d->hadAlarm;
    const bool activeChanged = !known || active != d->loadedActive;
    const bool remindChanged = !known || d->remindIndex != d->loadedRemindIndex;
    // Taken before a new alarm joins the task: its time is what the selection gives. The
    // form shows the very time it stores, whatever the clock did since it last looked.
    AlarmFormPrivate::Applied selection = d->selection(active);
    const QDateTime start = task->startDate(Tavix::Utc);
    // Applying an equal selection again keeps the distance to the start from the first time
    // instead of counting from now anew. An alarm applied at 09:51 for 10:00 keeps its 540
    // seconds, and gives 10:51 if the start has since moved to 11:00.
    const bool again = !whole && d->applied && *d->applied == selection;
    const QDateTime time = again ? start.addSecs(-d->applied->secondsBeforeStart) : pendingTime();
    if (active)
        showTime(time);
    // The two differ when pendingTime put a missed alarm its remind interval after now. The time
    // then has to be written even though the row is the same.
    const bool remindMoved = time != selectedTime();
    const bool timeChanged = !known || d->beforeIndex != d->loadedBeforeIndex || d->beforePicked
                             || d->chosenTime.isValid() || remindMoved;
    // Leaves before modified is called, so an unchanged alarm is not marked as changed.
    if (!activeChanged && !timeChanged && !remindChanged)
        return false;
    const bool isNew = !alarm;
    if (isNew) {
        // Linked first, so that the time set below is read in the task's zone.
        alarm = Tavix::Pool::instance()->newAlarm();
        task->addAlarm(alarm);
    }
    if (activeChanged)
        alarm->is_active = active;
    if (timeChanged)
        alarm->setAlarmTime(time);
    // Holds the level, or -1 when the alarm is off or the pair belongs to no level. It depends on
    // both rows and the button, so it is written on each pass.
    alarm->snooze = selectedLevel();
    if (remindChanged)
        alarm->snooze_interval = d->intervals.value(d->remindIndex);
    alarm->modified();
    if (!whole) {
        // Kept as a distance and not as a time, so that it still holds when the start moves; it is
        // negative for an alarm after the start.
        selection.secondsBeforeStart = time.secsTo(start);
        d->applied = selection;
    }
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

bool AlarmForm::eventFilter(QObject* watched, QEvent* event)
{
    // A release outside the label, or of another button, opens nothing, but it is consumed all the
    // same.
    if (watched == ui->alarmdate && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // After the release is handled: the chooser's dialog runs a loop of its own.
        if (release->button() == Qt::LeftButton && ui->alarmdate->rect().contains(release->pos()))
            QTimer::singleShot(0, this, &AlarmForm::chooseAlarmTime);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AlarmForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    d->background.paint(this);
}

void AlarmForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings the shown time up to date at once and starts the ticks that hideEvent stops.
    followClock();
}

void AlarmForm::hideEvent(QHideEvent* event)
{
    d->clockTick->stop();
    QWidget::hideEvent(event);
}

void AlarmForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Renews the texts from the form's design file; the level names are built in code and need
        // the call after it.
        ui->retranslateUi(this);
        retranslate();
    }
}
