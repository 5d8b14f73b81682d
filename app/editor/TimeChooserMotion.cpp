// The moving parts of the time chooser: rows brought to a button, the checks that follow
// a row's scroll, picking a day by its name, the rows of the end that hide what lies
// before the start, the quick buttons' state, the slide between start and end, help mode
// and hiding.
#include "TimeChooser.h"

#include "HelpOverlay.h"
#include "StateSwitcherButton.h"
#include "TavixButton.h"
#include "TavixScrollArea_TimeChooser.h"
#include "TempWidget.h"
#include "TimeChooserPrivate.h"
#include "ui_TimeChooser.h"

#include <QHideEvent>
#include <QPixmap>
#include <QScrollBar>

using namespace TimeChooserDates;

// Qt stops a running animation of the same object and property when a new one starts
// (deleting it, as it deletes itself when stopped, without its end's follow-up): a new
// scroll of a bar or a slide during a slide replaces the running one.
QPropertyAnimation* TimeChooser::Private::animation(QObject* target, const QByteArray& property, int duration,
                                                    QEasingCurve::Type easing)
{
    auto* animation = new QPropertyAnimation(target, property);
    animation->setDuration(duration);
    animation->setEasingCurve(easing);
    return animation;
}

// The slot is found by its name at run time and must take a scroll bar and a button, as scroll(),
// weekScroll() and monthScroll() do. It runs from the event loop, so the button's position is read
// after the calling method has finished changing the rows. Calls queued one after the other run in
// that order.
void TimeChooser::queueScroll(const char* slot, QScrollBar* scrollBar, TavixButton* button)
{
    QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection, Q_ARG(QScrollBar*, scrollBar),
                              Q_ARG(TavixButton*, button));
}

void TimeChooser::queueScrollAreaValue(TavixScrollArea_TimeChooser* area, TavixButton* button)
{
    QMetaObject::invokeMethod(this, "setScrollAreaValue", Qt::QueuedConnection,
                              Q_ARG(TavixScrollArea_TimeChooser*, area), Q_ARG(TavixButton*, button));
}

void TimeChooser::setScrollAreaValue(TavixScrollArea_TimeChooser* scrollArea, TavixButton* button)
{
    scrollArea->showFrom(button);
}

namespace {

// The target is the button's left edge within its row. A scroll bar limits its value to its range,
// so for a button near the end of the row the scroll stops at the end.
void startRowScroll(QPropertyAnimation* animation, QScrollBar* scrollBar, TavixButton* button)
{
    animation->setStartValue(scrollBar->value());
    animation->setEndValue(button->x());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void TimeChooser::scroll(QScrollBar* scrollBar, TavixButton* button)
{
    startRowScroll(d->animation(scrollBar, "value", 200, QEasingCurve::OutQuad), scrollBar, button);
}

// Gets the day row's bar after a week is picked; the days of the week are checked when the row
// comes to rest. monthScroll() does the same with the week row and the weeks of a month.
void TimeChooser::weekScroll(QScrollBar* scrollBar, TavixButton* button)
{
    QPropertyAnimation* animation = d->animation(scrollBar, "value", 200, QEasingCurve::OutQuad);
    connect(animation, &QAbstractAnimation::finished, this, &TimeChooser::weekAnimationFinished);
    startRowScroll(animation, scrollBar, button);
}

void TimeChooser::monthScroll(QScrollBar* scrollBar, TavixButton* button)
{
    QPropertyAnimation* animation = d->animation(scrollBar, "value", 200, QEasingCurve::OutQuad);
    connect(animation, &QAbstractAnimation::finished, this, &TimeChooser::animationFinished);
    startRowScroll(animation, scrollBar, button);
}

// Accepts null, so callers can pass the result of a lookup directly. A button that is already
// checked is not recorded, which is why the tap handlers append the tapped button themselves.
void TimeChooser::check(TavixButton* button)
{
    if (!button || button->isChecked())
        return;
    button->setChecked(true);
    d->checkedButtons.append(button);
}

void TimeChooser::dayAnimationFinished()
{
    check(d->button(monthName(d->cursor.date())));
    check(d->weekButtonOf(d->selected.date()));
}

// Walks from the cursor to the end of its ISO week. With the cursor on Wednesday 5 June 2024 (week
// 23) it checks the 5th to the 9th and stops, because the 10th is in week 24. The last reachable
// day ends the walk early.
void TimeChooser::weekAnimationFinished()
{
    const QDate last = d->lastReachableDay();
    for (;;) {
        const QDate date = d->cursor.date();
        check(d->button(dayName(date)));
        if (date.addDays(1).weekNumber() != date.weekNumber() || date >= last)
            break;
        d->cursor = d->cursor.addDays(1);
    }
}

// Steps the cursor by seven days from the Monday that selectMonthByName() left in it. For June
// 2024 it checks the weeks of 27 May and 3, 10, 17 and 24 June; 1 July ends the walk. The year
// test is what ends December, since January's number is not greater than 12.
void TimeChooser::animationFinished()
{
    for (;;) {
        check(d->weekButtonOf(d->cursor.date()));
        d->cursor = d->cursor.addDays(7);
        const QDate date = d->cursor.date();
        if ((date.year() == d->year && date.month() > d->month) || date.year() > d->year)
            break;
    }
}

// Takes a name of the form year/month/day; a missing part makes the date invalid and nothing
// changes. The day row is not rebuilt, even when the day belongs to a neighbouring month that the
// row also shows.
void TimeChooser::selectDayByName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    const QDate date(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt());
    if (!date.isValid())
        return;
    uncheckSelection();
    if (!d->monthChangedByDay)
        d->monthChangedByDay = date.month() != d->month;
    d->year = date.year();
    d->month = date.month();
    d->day = date.day();
    d->selected = withDate(d->selected, date);

    // While the end is edited the start stays. The end must be set before the two hide methods,
    // since they compare it with the start. Otherwise the pick covers the whole day.
    if (d->state == ToEditing) {
        d->end = wall(date, QTime(23, 59));
        hideHoursBeforeStart();
        hideMinutesBeforeStart();
    } else {
        d->start = wall(date, QTime(0, 0));
        d->end = wall(date, QTime(23, 59));
    }
    d->cursor = d->selected;

    if (TavixButton* month = d->button(monthName(date)))
        queueScroll("scroll", ui->monthArea->horizontalScrollBar(), month);
    // The week row is not refilled here, so its scroll can start at once. The month and the week
    // are checked when it ends.
    if (TavixButton* week = d->weekButtonOf(date)) {
        QScrollBar* bar = ui->weekArea->horizontalScrollBar();
        QPropertyAnimation* animation = d->animation(bar, "value", 200, QEasingCurve::OutQuad);
        connect(animation, &QAbstractAnimation::finished, this, &TimeChooser::dayAnimationFinished);
        startRowScroll(animation, bar, week);
    }
}

// When start and end share a day, the hours before the start are left out. With a start at 14:30,
// 13h goes and 14h stays, since a later minute in that hour can still be the end. emptyLayout()
// deletes layout items and not buttons, so a hidden button can come back later.
void TimeChooser::hideHoursBeforeStart()
{
    if (d->dateOnly)
        return;
    ui->hourArea->hide();
    QLayout* layout = ui->hourContents->layout();
    emptyLayout(layout);
    const bool sameDay = d->start.date() == d->end.date();
    for (TavixButton* button : qAsConst(d->hourButtons)) {
        if (sameDay && d->start.time().hour() > numberOf(button)) {
            button->hide();
        } else {
            layout->addWidget(button);
            button->show();
        }
    }
    ui->hourArea->show();
    ui->hourArea->showFromStart();
}

void TimeChooser::hideMinutesBeforeStart()
{
    if (d->dateOnly)
        return;
    QLayout* layout = ui->minContents->layout();
    emptyLayout(layout);
    // Minutes are limited only within the start's own hour. With a start at 14:30 and an end in
    // that hour, 25 is hidden and 30 stays; with an end at 15:00 the whole row is shown.
    const bool sameHour = d->start.date() == d->end.date() && d->start.time().hour() == d->end.time().hour();
    for (TavixButton* button : qAsConst(d->minuteButtons)) {
        if (sameHour && d->start.time().minute() > numberOf(button)) {
            button->hide();
        } else {
            layout->addWidget(button);
            button->show();
        }
    }
}

void TimeChooser::updateQuickButtons()
{
    const QDate today = Tavix::Clock::currentDate();
    const QDate startDate = d->start.date();
    // A span from a Monday to its Sunday counts as a week. It is tested first and returns in any
    // case, so that a week starting today does not check the button for today. Nothing is
    // unchecked here; callers do that beforehand.
    if (startDate.dayOfWeek() == 1 && d->end.date() == startDate.addDays(6)) {
        const QDate thisMonday = mondayOf(today);
        if (startDate == thisMonday)
            ui->thisWeekButton->setChecked(true);
        else if (startDate == thisMonday.addDays(7))
            ui->nextWeekButton->setChecked(true);
        return;
    }
    const QDate date = d->state == ToEditing ? d->end.date() : startDate;
    if (date == today)
        ui->todayButton->setChecked(true);
    else if (date == today.addDays(1))
        ui->tomorrowButton->setChecked(true);
}

// A button goes when the last day it stands for lies before the start. With today on Wednesday 5
// June 2024 and a start on the 11th, today, tomorrow and this week (up to the 9th) are hidden, and
// next week (up to the 16th) stays. clearSelection() shows them again.
void TimeChooser::hideQuickButtonsBeforeStart()
{
    const QDate today = Tavix::Clock::currentDate();
    const QDate startDate = d->start.date();
    const QDate monday = mondayOf(today);
    if (today < startDate)
        ui->todayButton->hide();
    if (today.addDays(1) < startDate)
        ui->tomorrowButton->hide();
    if (monday.addDays(6) < startDate)
        ui->thisWeekButton->hide();
    if (monday.addDays(13) < startDate)
        ui->nextWeekButton->hide();
    if (ui->todayButton->isHidden() && ui->tomorrowButton->isHidden() && ui->thisWeekButton->isHidden()
        && ui->nextWeekButton->isHidden())
        ui->buttonWidget->hide();
}

// Touches just the recorded buttons. One that a tap has checked but that is not recorded yet stays
// checked, which startRowPick() relies on.
void TimeChooser::uncheckSelection()
{
    for (TavixButton* button : qAsConst(d->checkedButtons))
        button->setChecked(false);
    d->checkedButtons.clear();
}

void TimeChooser::uncheckQuickButtons()
{
    for (QPushButton* quick : {ui->todayButton, ui->tomorrowButton, ui->thisWeekButton, ui->nextWeekButton})
        quick->setChecked(false);
}

// A picture of the chooser leaves while the chooser itself comes in.
void TimeChooser::slide(const QRect& pictureFrom, const QRect& pictureTo, const QRect& chooserFrom,
                        const QRect& chooserTo)
{
    // Rendering the children alone leaves the gaps between them unpainted, so the pixmap has to be
    // filled as transparent first.
    QPixmap snapshot(size());
    snapshot.fill(QColor(0, 0, 0, 0));
    render(&snapshot, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    d->snapshotWidget->setPixmap(snapshot);
    d->snapshotWidget->show();

    QPropertyAnimation* chooser = d->animation(this, "geometry", 200, QEasingCurve::Linear);
    QPropertyAnimation* picture = d->animation(d->snapshotWidget, "geometry", 200, QEasingCurve::Linear);
    picture->setStartValue(pictureFrom);
    picture->setEndValue(pictureTo);
    chooser->setStartValue(chooserFrom);
    chooser->setEndValue(chooserTo);
    chooser->start(QAbstractAnimation::DeleteWhenStopped);
    picture->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimeChooser::switchState()
{
    const bool toStart = d->state == ToEditing;
    // The slide comes before the picks are cleared, so that the picture that leaves still shows
    // them.
    if (toStart)
        slide(d->startRect, d->offRightRect, d->offLeftRect, d->startRect);
    else
        slide(d->endRect, d->offLeftRect, d->offRightRect, d->endRect);

    ui->scrollArea->verticalScrollBar()->setValue(0);
    // The state changes before the signals go out: a receiver that calls selectDateTime() then
    // writes to the side now being edited.
    d->state = toStart ? FromEditing : ToEditing;
    uncheckSelection();
    if (toStart)
        emit startDateEditing();
    else
        emit endDateEditing();
}

void TimeChooser::switchEditing()
{
    d->switcher->switchSide();
    switchState();
}

void TimeChooser::stateSwitched()
{
    // A start equal to noDate() means that there is no date yet, and so no span whose end could be
    // edited.
    if (d->start == noDate())
        d->switcher->setEnabled(false);
}

void TimeChooser::resetEditing(bool noDate)
{
    if (!noDate) {
        ui->scrollArea->verticalScrollBar()->setValue(0);
        d->state = FromEditing;
        d->switcher->setEnabled(true);
        return;
    }
    // If the chooser is on screen and the switch is not on its right side, the switch is moved,
    // and a chooser that was editing the end slides back, its picture leaving from where the
    // chooser is now. Otherwise the chooser is put in place at once.
    if (!isHidden() && d->switcher->state() != StateSwitcherButton::RightSide) {
        d->switcher->switchSide();
        if (d->state == ToEditing)
            slide(geometry(), d->offRightRect, d->offLeftRect, d->startRect);
    } else {
        // The parameter hides the function of the same name, so the function needs its namespace
        // here.
        if (d->start == TimeChooserDates::noDate())
            d->switcher->setEnabled(false);
        setGeometry(d->startRect);
    }
    ui->scrollArea->verticalScrollBar()->setValue(0);
    d->state = OnlyFromEditing;
    uncheckQuickButtons();
    uncheckSelection();
}

void TimeChooser::scrollToTop()
{
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    QPropertyAnimation* animation = d->animation(bar, "value", 200, QEasingCurve::OutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TimeChooser::scrollVerticallyTo(QWidget* row)
{
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    QPropertyAnimation* animation = d->animation(bar, "value", 200, QEasingCurve::OutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(row->y());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

namespace {

template<typename Function>
void forEachRowButton(const QList<QList<TavixButton*>>& rows, Function function)
{
    for (const QList<TavixButton*>& row : rows)
        for (TavixButton* button : row)
            function(button);
}

} // namespace

void TimeChooser::beginHelp()
{
    // The earlier connection is dropped before a new one is made, so endHelp() does not run twice
    // when the overlay hides.
    if (HelpOverlay::view()) {
        disconnect(d->helpView);
        d->helpView = connect(HelpOverlay::instance(), &HelpOverlay::hidden, this, &TimeChooser::endHelp);
    }
    forEachRowButton({d->monthButtons, d->weekButtons, d->dayButtons, d->hourButtons, d->minuteButtons},
                     [](TavixButton* button) { button->setEnabled(false); });
}

void TimeChooser::endHelp()
{
    disconnect(d->helpView);
    forEachRowButton({d->monthButtons, d->weekButtons, d->dayButtons, d->hourButtons, d->minuteButtons},
                     [](TavixButton* button) { button->setEnabled(true); });
}

void TimeChooser::hideEvent(QHideEvent* event)
{
    // Help is followed only while the chooser is shown; showEvent() connects again.
    disconnect(HelpOverlay::instance(), &HelpOverlay::beginAnimation, this, &TimeChooser::beginHelp);
    uncheckQuickButtons();
    uncheckSelection();
    ui->scrollArea->verticalScrollBar()->setValue(0);
    emit hidden();
    QWidget::hideEvent(event);
}
