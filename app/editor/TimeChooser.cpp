/*
 * Builds the chooser's rows of month, week, day, hour and minute buttons inside an outer scroll
 * area, and holds the start and end being edited. The constructor first fixes the reach of the
 * rows, which buildRows() reads, then puts the switcher and a picture widget beside the chooser in
 * its parent. Year, month, day, hour and minute are separate numbers that dateTime() joins; start
 * and end are stored through wallOf() and read back through localOf(), independent of those
 * numbers.
 */
#include "TimeChooser.h"

#include "Clock.h"
#include "Config.h"
#include "Pool.h"
#include "StateSwitcherButton.h"
#include "TavixButton.h"
#include "TavixScrollArea_TimeChooser.h"
#include "TempWidget.h"
#include "ThemeEngine.h"
#include "TimeChooserContentWidget.h"
#include "TimeChooserPrivate.h"
#include "ui_TimeChooser.h"
#include "ThemeFont.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QScroller>

using namespace TimeChooserDates;

namespace {

// "Now" when the first chooser of the process is made, and two years later: the reach
// of the rows every chooser builds.
struct LoadTimes {
    QDateTime time;
    QDateTime rangeEnd;
};

// The static is filled on the first call only, so every later chooser of the process gets rows
// with the same reach, even on another day; the constructor reads today's date from the clock
// anew.
const LoadTimes& loadTimes()
{
    static const LoadTimes times = {wallOf(Tavix::Clock::currentDateTime()),
                                    wallOf(Tavix::Clock::currentDateTime()).addYears(2)};
    return times;
}

} // namespace

TimeChooser::TimeChooser(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_TimeChooser)
    , d(new Private)
{
    ui->setupUi(this);

    const QPixmap separator = ThemeEngine::instance()->pixmap(QStringLiteral("HorizontalSeparator"));
    for (QLabel* label : {ui->label, ui->label_2, ui->label_3, ui->label_4, ui->label_5}) {
        label->setPixmap(separator);
        label->setScaledContents(true);
    }

    // Registered by name so that these pointers can be passed as arguments of queued calls.
    qRegisterMetaType<TavixScrollArea_TimeChooser*>("TavixScrollArea_TimeChooser *");
    qRegisterMetaType<QScrollBar*>("QScrollBar *");
    qRegisterMetaType<TavixButton*>("TavixButton *");

    // Transparent without a style sheet: nothing of the chooser fills its background.
    ui->scrollArea->setFrameShape(QFrame::NoFrame);
    // This has to follow setupUi(): QScrollArea::setWidget() turns the background fill of its
    // contents on.
    for (QScrollArea* area : {ui->scrollArea, static_cast<QScrollArea*>(ui->buttonWidget),
                              static_cast<QScrollArea*>(ui->monthArea), static_cast<QScrollArea*>(ui->weekArea),
                              static_cast<QScrollArea*>(ui->dayArea), static_cast<QScrollArea*>(ui->hourArea)}) {
        area->viewport()->setAutoFillBackground(false);
        area->widget()->setAutoFillBackground(false);
    }

    ui->scrollArea->horizontalScrollBar()->setEnabled(false);
    ui->gridLayout->setHorizontalSpacing(0);
    ui->gridLayout->setVerticalSpacing(0);
    ui->buttonWidgetHorizontalLayout->setSpacing(0);
    ui->buttonWidgetHorizontalLayout->setContentsMargins(0, 0, 0, 0);
    ui->buttonWidget->setContentsMargins(0, 0, 0, 0);

    const QFont large = ThemeFont::font(20);
    ui->monthArea->setFont(large);
    for (QPushButton* quick : {ui->todayButton, ui->tomorrowButton, ui->thisWeekButton, ui->nextWeekButton}) {
        quick->setFont(large);
        // Without this the setChecked(true) below would have no effect.
        quick->setCheckable(true);
    }
    // The choice is made on the press: it scrolls the chooser at once, so the release may
    // land elsewhere. A release on the button would toggle its check off again: the tapped
    // button stays checked.
    connect(ui->todayButton, &QPushButton::pressed, this, &TimeChooser::todayButtonClicked);
    connect(ui->tomorrowButton, &QPushButton::pressed, this, &TimeChooser::tomorrowButtonClicked);
    connect(ui->thisWeekButton, &QPushButton::pressed, this, &TimeChooser::thisWeekButtonClicked);
    connect(ui->nextWeekButton, &QPushButton::pressed, this, &TimeChooser::nextWeekButtonClicked);
    for (QPushButton* quick : {ui->todayButton, ui->tomorrowButton, ui->thisWeekButton, ui->nextWeekButton})
        connect(quick, &QPushButton::clicked, quick, [quick] { quick->setChecked(true); });

    const LoadTimes& load = loadTimes();
    d->mondayWeeks = Config::instance()->weekStartsWith;
    // The rows start on the first day of a week, at or before the 1st of the month. If the 1st is
    // a Wednesday (3), Monday weeks go back 1 - 3 = -2 days and Sunday weeks 0 - 3 = -3. A 1st on
    // a Sunday (7) goes back 6 or 7 days.
    const QDate first = firstOfMonth(load.time.date());
    d->anchor = wall(first.addDays((d->mondayWeeks ? 1 : 0) - first.dayOfWeek()), load.time.time());
    d->rangeEnd = load.rangeEnd;

    const QDate today = Tavix::Clock::currentDate();
    d->year = today.year();
    d->month = today.month();
    d->week = today.weekNumber();
    d->minute = 0;
    // Day 1 exists in every month, so dateTime() gives a valid date from the outset.
    d->day = 1;
    d->hour = 8;

    // Needs anchor and rangeEnd, set above.
    buildRows();

    d->start = wall(QDate(1980, 1, 1), QTime(0, 0));
    d->end = d->start;
    d->dateOnly = false;
    d->state = OnlyFromEditing;

    // The width of 753 is also the x at which the switcher stands on its right side, 800 - 47.
    setFixedSize(753, 253);
    setGeometry(d->startRect);

    // The switcher is a sibling of the chooser, not a child: hiding or deleting the chooser leaves
    // it alone, and the parent deletes it. The same holds for the snapshot widget below.
    d->switcher = new StateSwitcherButton(parentWidget());
    d->switcher->setObjectName(QStringLiteral("startEndSwitcher"));
    d->switcher->setState(StateSwitcherButton::RightSide);
    // The switcher connected its own slot to clicked() in its constructor, and Qt calls slots in
    // the order of connection, so the slide has already begun when switchState() runs;
    // stateSwitched() follows when it ends.
    connect(d->switcher, &QPushButton::clicked, this, &TimeChooser::switchState);
    connect(d->switcher, &StateSwitcherButton::switched, this, &TimeChooser::stateSwitched);
    d->switcher->setFont(ThemeFont::font(16));

    QWidget* viewport = ui->scrollArea->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // The outer area scrolls up and down, so here the sideways overshoot is off, the reverse of
    // the rows.
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::AxisLockThreshold, 0.0);
    scroller->setScrollerProperties(properties);

    d->snapshotWidget = new TempWidget(parentWidget());
    d->snapshotWidget->hide();
}

TimeChooser::~TimeChooser()
{
    delete ui;
    delete d;
}

// The contents must already have a layout, which buildRows() creates first. The name is also the
// key in buttonsByName, so it has to differ between rows: hour 5 is "5h" and minute 5 is "5m".
// Without a focus policy, a tap does not take the keyboard focus from the field being edited.
TavixButton* TimeChooser::addRowButton(const QString& text, const QString& name, QWidget* contents,
                                       void (TimeChooser::*slot)())
{
    auto* button = new TavixButton(text, contents);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, slot);
    button->setObjectName(name);
    d->buttonsByName.insert(name, button);
    contents->layout()->addWidget(button);
    return button;
}

void TimeChooser::buildRows()
{
    for (QWidget* contents : {static_cast<QWidget*>(ui->monthContents), static_cast<QWidget*>(ui->weekContents),
                              static_cast<QWidget*>(ui->dayContents), static_cast<QWidget*>(ui->hourContents),
                              static_cast<QWidget*>(ui->minContents)}) {
        auto* layout = new QHBoxLayout(contents);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    // The anchor may lie in the month before: with Monday weeks and a 1st of May on a Wednesday it
    // is 29 April, and the row begins with April. addMonths() shortens a day the next month lacks,
    // 31 January becoming 28 February, so no month is skipped.
    for (QDateTime running = d->anchor; running <= d->rangeEnd; running = running.addMonths(1)) {
        const QDate date = running.date();
        const QString shortName = Tavix::Pool::localizedShortMonthName(date.month());
        // January carries the year on a line above its name, and gets a smaller font than the
        // other months.
        TavixButton* button = addRowButton(date.month() == 1 ? QStringLiteral("%1\n%2").arg(date.year()).arg(shortName)
                                                             : shortName,
                                           monthName(date), ui->monthContents, &TimeChooser::monthButtonClicked);
        if (date.month() == 1)
            button->setFont(ThemeFont::font(16));
        // Comes after the font is set, as the size is taken from the text measured in it.
        button->adjustSize();
        d->monthButtons.append(button);
    }

    // A week whose Monday lies past the last reachable day would end before it starts.
    const QDateTime weeksEnd = d->rangeEnd.addMonths(1);
    const QDate lastDay = d->lastReachableDay();
    for (QDateTime running = d->anchor; running <= weeksEnd; running = running.addDays(7)) {
        const QDate date = running.date();
        if (mondayOf(date) > lastDay)
            break;
        TavixButton* button = addRowButton(QStringLiteral("w%1").arg(date.weekNumber()), weekName(date),
                                           ui->weekContents, &TimeChooser::weekButtonClicked);
        // Week numbers come round again within the two years of the row, so the label does not
        // identify a week; the Monday stored for the button does.
        d->weekMondays.insert(button, mondayOf(date));
        d->weekButtons.append(button);
    }

    // Six weeks and a day from the anchor. The anchor lies at most 7 days before the 1st, so even
    // a month of 31 days, 38 days in all, is covered.
    for (int i = 0; i < 43; ++i) {
        const QDate date = d->anchor.date().addDays(i);
        d->dayButtons.append(addRowButton(
            QStringLiteral("%1\n%2").arg(date.day()).arg(Tavix::Pool::localizedShortWeekDay(date.dayOfWeek())),
            dayName(date), ui->dayContents, &TimeChooser::dayButtonClicked));
    }

    for (int hour = 0; hour < 24; ++hour) {
        const QString name = QStringLiteral("%1h").arg(hour);
        d->hourButtons.append(addRowButton(name, name, ui->hourContents, &TimeChooser::hourButtonClicked));
    }

    for (int minute = 0; minute < 60; minute += 5) {
        TavixButton* button = addRowButton(QString::number(minute), QStringLiteral("%1m").arg(minute),
                                           ui->minContents, &TimeChooser::minButtonClicked);
        // Replaces the 64-pixel minimum set by TavixButton, since a fixed width sets both limits.
        // The twelve buttons, 0 to 55, take 720 pixels and so fit the chooser's 753.
        button->setFixedWidth(60);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        d->minuteButtons.append(button);
    }
    // Fewer minutes than the row holds (those before the start are hidden) keep to its left.
    ui->minContents->layout()->setAlignment(Qt::AlignLeft);
}

// Goes back to the top of the chooser and records the state; start, end and the switcher's side
// stay as they are.
void TimeChooser::setState(State state)
{
    ui->scrollArea->verticalScrollBar()->setValue(0);
    d->state = state;
}

TimeChooser::State TimeChooser::state() const
{
    return d->state;
}

// Joins the separate numbers. A day the month does not have, such as 31 in April, gives an invalid
// QDateTime, so day must be kept within the month when month or year changes.
QDateTime TimeChooser::dateTime() const
{
    return QDateTime(QDate(d->year, d->month, d->day), QTime(d->hour, d->minute, 0, 0), Qt::LocalTime);
}

void TimeChooser::setDateOnly(bool dateOnly)
{
    d->dateOnly = dateOnly;
}

QDateTime TimeChooser::startDateTime() const
{
    return localOf(d->start);
}

QDateTime TimeChooser::endDateTime() const
{
    return localOf(d->end);
}

// Only stores the value: it is not compared with the end, and no button is checked or scrolled to.
void TimeChooser::setStartDateTime(const QDateTime& dateTime)
{
    d->start = wallOf(dateTime);
}

void TimeChooser::setEndDateTime(const QDateTime& dateTime)
{
    d->end = wallOf(dateTime);
}

void TimeChooser::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

void TimeChooser::switcherEnabled(bool enable)
{
    d->switcher->setEnabled(enable);
}

// This runs StateSwitcherButton::setVisible(), which also puts the switcher back at the left edge
// when that is its side.
void TimeChooser::switcherVisible(bool enable)
{
    d->switcher->setVisible(enable);
}

