// What a tap on the time chooser does, the day row that follows the selected month, and
// how an owner puts a date into the chooser.
#include "TimeChooser.h"

#include "Clock.h"
#include "HelpOverlay.h"
#include "Pool.h"
#include "StateSwitcherButton.h"
#include "TavixButton.h"
#include "TavixScrollArea_TimeChooser.h"
#include "TempWidget.h"
#include "TimeChooserPrivate.h"
#include "ui_TimeChooser.h"

#include <QScrollBar>
#include <QShowEvent>

using namespace TimeChooserDates;

namespace {

// The tapped row button; taps reach the row slots only from the chooser's own buttons.
TavixButton* tappedButton(QObject* sender)
{
    // sender() is null when a slot is called directly, and the cast gives null for another kind of
    // object; the slots then return without a change.
    return qobject_cast<TavixButton*>(sender);
}

// True when the layout already shows exactly these buttons in this order.
bool holdsAllShown(QLayout* layout, const QList<TavixButton*>& buttons)
{
    if (layout->count() != buttons.size())
        return false;
    for (int i = 0; i < buttons.size(); ++i) {
        if (layout->itemAt(i)->widget() != buttons.at(i) || buttons.at(i)->isHidden())
            return false;
    }
    return true;
}

} // namespace

// The common start of a month, week or day tap: the tapped button ends checked (a tap on
// the selected button selects it again) and everything else is unchecked.
void TimeChooser::startRowPick(TavixButton* button)
{
    // A tap toggles the button before its slot runs. A newly tapped button is on and not yet in
    // checkedButtons, so uncheckSelection() leaves it on. The selected one has just gone off and
    // is in the list, so it is switched on again here.
    uncheckQuickButtons();
    const bool wasSelected = d->checkedButtons.contains(button);
    uncheckSelection();
    if (wasSelected)
        button->setChecked(true);
}

void TimeChooser::dayButtonClicked()
{
    TavixButton* button = tappedButton(sender());
    if (!button)
        return;
    startRowPick(button);
    // selectDayByName() clears checkedButtons, so the tapped button is recorded after it. The
    // signals follow once the new start and end are set.
    selectDayByName(button->objectName());
    d->checkedButtons.append(button);
    emit timeChanged(dateTime());
    // Kept without a clock time, so that a later hour or minute tap can append its own.
    d->timeText = Tavix::Pool::localizedShortDate(d->selected.date());
    emit timeStringChanged(d->timeText);
    updateQuickButtons();
    scrollVerticallyTo(ui->dayArea);
}

void TimeChooser::weekButtonClicked()
{
    TavixButton* button = tappedButton(sender());
    if (!button)
        return;
    startRowPick(button);
    selectWeekByName(button->objectName());
    d->checkedButtons.append(button);
    emit timeChanged(dateTime());
    // The button "2024/6/w23" gives the text "2024. w23".
    d->timeText = QStringLiteral("%1. ").arg(d->year) + button->objectName().section(QLatin1Char('/'), 2, 2);
    emit timeStringChanged(d->timeText);
    updateQuickButtons();
    scrollVerticallyTo(ui->monthArea);
}

void TimeChooser::selectWeekByName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    const int year = parts.value(0).toInt();
    const int month = parts.value(1).toInt();
    const int week = parts.value(2).split(QLatin1Char('w')).value(1).toInt();
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    uncheckSelection();
    const int oldYear = d->year;
    d->monthChangedByDay = d->month != month;
    d->year = year;
    d->month = month;
    d->week = week;

    // The first week numbered so on or after the 1st, from its Monday.
    QDate date = first;
    // For "2024/12/w1" the steps go from 1 December (week 48) over the 8th, 15th, 22nd and 29th to
    // 5 January 2025, the first of these dates in week 1; its Monday is 30 December. The limit of
    // six steps ends the search when no date matches.
    for (int i = 0; i < 6 && date.weekNumber() != week; ++i)
        date = date.addDays(7);
    date = mondayOf(date);
    d->selected = wall(date, QTime(0, 0));

    const QDate last = d->lastReachableDay();
    // The last week is cut at the last reachable day, the end of the month in which rangeEnd lies.
    const QDate sunday = qMin(date.addDays(6), last);
    if (d->state == ToEditing) {
        d->end = wall(sunday, QTime(23, 59));
        hideHoursBeforeStart();
        hideMinutesBeforeStart();
        // A week that began before the start is picked from the start on: with a start on
        // Wednesday 5 June 2024, the week of the 3rd gets the 5th to the 9th checked.
        if (d->selected < d->start) {
            d->selected = d->start;
            d->year = d->start.date().year();
            d->month = d->start.date().month();
        }
    } else {
        d->start = wall(date, QTime(0, 0));
        d->end = wall(sunday, QTime(23, 59));
    }
    d->day = d->selected.date().day();

    // The day row is rebuilt when the year or the month changes, or when the selected day lies in
    // another month than the one in d->month. With Sunday weeks "2024/6/w22" is named after 2
    // June, but its Monday is 27 May, so the row is built for May.
    const bool refill = (!d->monthChangedByDay && oldYear == year) ? d->selected.date().month() != d->month : true;
    if (refill) {
        d->year = d->selected.date().year();
        d->month = d->selected.date().month();
        d->scrollDayRow = !d->monthChangedByDay;
        d->monthChangedByDay = false;
        rebuildDayRow();
        d->scrollDayRow = false;
    }

    d->cursor = d->selected;
    // Queued after any scroll that rebuildDayRow() has queued for the same bar, so this one
    // replaces it, and its end checks the days from the cursor on.
    if (TavixButton* day = d->button(dayName(d->selected.date())))
        queueScroll("weekScroll", ui->dayArea->horizontalScrollBar(), day);
    if (TavixButton* monthButton = d->button(monthName(d->cursor.date()))) {
        check(monthButton);
        queueScroll("scroll", ui->monthArea->horizontalScrollBar(), monthButton);
    }
}

void TimeChooser::monthButtonClicked()
{
    TavixButton* button = tappedButton(sender());
    if (!button)
        return;
    startRowPick(button);
    // Raised just for this call, so that rebuildDayRow() also scrolls the row to its target day.
    d->scrollDayRow = true;
    selectMonthByName(button->objectName());
    d->scrollDayRow = false;
    d->checkedButtons.append(button);
    emit timeChanged(dateTime());
    d->timeText = Tavix::Pool::localizedLongMonthName(button->objectName().section(QLatin1Char('/'), 1, 1).toInt());
    emit timeStringChanged(d->timeText);
    scrollVerticallyTo(ui->monthArea);
}

void TimeChooser::selectMonthByName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    const QDate first(parts.value(0).toInt(), parts.value(1).toInt(), 1);
    if (!first.isValid())
        return;
    d->day = 1;
    d->month = first.month();
    d->year = first.year();
    uncheckSelection();
    d->selected = withDate(d->selected, first);
    if (d->state == ToEditing) {
        d->end = wall(lastOfMonth(first), QTime(23, 59));
        if (d->selected < d->start)
            d->selected = d->start;
    } else {
        d->start = wall(first, QTime(0, 0));
        d->end = wall(lastOfMonth(first), QTime(23, 59));
        // Start and end now lie on different days, so these calls hide no button: unless only
        // dates are picked, they bring back hours and minutes that an earlier end had hidden.
        hideHoursBeforeStart();
        hideMinutesBeforeStart();
    }
    // The Monday can lie in the month before: for a start in June 2024 it is 27 May. d->month
    // keeps the tapped month, which rebuildDayRow() and animationFinished() go by, and the cursor
    // is where the latter begins to check weeks.
    d->selected = withDate(d->selected, mondayOf(d->selected.date()));
    d->cursor = d->selected;
    if (TavixButton* week = d->weekButtonOf(d->selected.date()))
        queueScroll("monthScroll", ui->weekArea->horizontalScrollBar(), week);
    rebuildDayRow();
}

void TimeChooser::hourButtonClicked()
{
    TavixButton* button = tappedButton(sender());
    if (!button)
        return;
    // A picked week can check several days and a picked month checks none, so a tap on an hour is
    // undone after either.
    int checkedDays = 0;
    for (const TavixButton* day : qAsConst(d->dayButtons))
        checkedDays += day->isChecked() ? 1 : 0;
    if (checkedDays != 1) {
        // A clock time needs one picked day.
        button->setChecked(false);
        return;
    }
    if (d->checkedButtons.contains(button))
        button->setChecked(true);
    else
        d->checkedButtons.append(button);
    // A new hour starts without a picked minute, so the old one is unchecked and taken off the
    // list.
    for (TavixButton* minute : qAsConst(d->minuteButtons)) {
        if (d->checkedButtons.contains(minute)) {
            minute->setChecked(false);
            d->checkedButtons.removeAll(minute);
        }
    }
    // Hours picked earlier are unchecked but stay in checkedButtons, so being in that list does
    // not mean being checked now.
    for (TavixButton* other : qAsConst(d->hourButtons)) {
        if (other != button)
            other->setChecked(false);
    }
    d->hour = numberOf(button);

    if (d->state == ToEditing) {
        d->end = withTime(d->end, QTime(d->hour, 0));
        // In the start's own hour the end takes over the start's minute, so that it does not come
        // first: with a start at 14:30, a tap on 14h gives 14:30 and not 14:00.
        if (d->start.date() == d->end.date() && d->start.time().hour() == d->hour)
            d->end = withTime(d->end, QTime(d->hour, d->start.time().minute()));
        hideMinutesBeforeStart();
    } else {
        // A clock time shrinks the span to one moment, which minButtonClicked() then moves as a
        // whole.
        d->start = withTime(d->start, QTime(d->hour, 0));
        d->end = d->start;
    }
    emit timeChanged(dateTime());
    emit timeStringChanged(d->timeText + QLatin1Char(' ') + button->objectName());
}

void TimeChooser::minButtonClicked()
{
    TavixButton* button = tappedButton(sender());
    if (!button)
        return;
    bool hourPicked = false;
    for (const TavixButton* hour : qAsConst(d->hourButtons))
        hourPicked = hourPicked || hour->isChecked();
    if (!hourPicked) {
        button->setChecked(false);
        return;
    }
    if (d->checkedButtons.contains(button))
        button->setChecked(true);
    else
        d->checkedButtons.append(button);
    for (TavixButton* other : qAsConst(d->minuteButtons)) {
        if (other != button)
            other->setChecked(false);
    }
    d->minute = numberOf(button);

    if (d->state == ToEditing) {
        d->end = withTime(d->end, QTime(d->end.time().hour(), d->minute));
    } else {
        d->start = withTime(d->start, QTime(d->start.time().hour(), d->minute));
        // After an hour tap the end equals the start, so it follows the minute: 14h and then 30
        // takes both from 14:00 to 14:30. An end in another hour or on another day stays.
        if (d->start.date() == d->end.date() && d->start.time().hour() == d->end.time().hour())
            d->end = d->start;
    }
    emit timeChanged(dateTime());
    emit timeStringChanged(d->timeText + QStringLiteral(" %1:").arg(d->hour) + minuteText(d->minute));
}

void TimeChooser::todayButtonClicked()
{
    selectDayOrTomorrow(0, QStringLiteral("Today"));
}

void TimeChooser::tomorrowButtonClicked()
{
    selectDayOrTomorrow(1, QStringLiteral("Tomorrow"));
}

void TimeChooser::selectDayOrTomorrow(int daysFromToday, const QString& text)
{
    const QDate date = Tavix::Clock::currentDate().addDays(daysFromToday);
    // The day tap below scrolls the outer area to the day row; that scroll replaces
    // this one when it comes.
    scrollVerticallyTo(ui->hourArea);
    uncheckQuickButtons();
    // A row built for another month holds no button of the day: build it for the day's.
    if (d->year != date.year() || d->month != date.month() || !d->button(dayName(date))) {
        // rebuildDayRow() takes the month from these fields, so they are set first. The button is
        // looked up again after it, because the buttons change their names.
        d->year = date.year();
        d->month = date.month();
        d->day = date.day();
        d->scrollDayRow = false;
        rebuildDayRow();
    }
    if (TavixButton* day = d->button(dayName(date))) {
        queueScroll("scroll", ui->dayArea->horizontalScrollBar(), day);
        // click() runs dayButtonClicked() to its end before it returns, so the pick, its signals
        // and the check of the quick button take the same path as a tap on the day. The date text
        // it sent is then replaced by the one given here.
        day->click();
    }
    d->timeText = text;
    emit timeStringChanged(text);
}

void TimeChooser::thisWeekButtonClicked()
{
    selectQuickWeek(0, ui->thisWeekButton, QStringLiteral("This week"));
}

void TimeChooser::nextWeekButtonClicked()
{
    selectQuickWeek(1, ui->nextWeekButton, QStringLiteral("Next week"));
}

void TimeChooser::selectQuickWeek(int weeksFromThis, QPushButton* quick, const QString& text)
{
    uncheckQuickButtons();
    quick->setChecked(true);
    const QDate monday = mondayOf(Tavix::Clock::currentDate()).addDays(7 * weeksFromThis);
    TavixButton* week = d->weekButtonOf(monday);
    if (!week)
        return;
    queueScroll("scroll", ui->weekArea->horizontalScrollBar(), week);
    // The week's slot unchecks the quick buttons and checks them again by the resulting span. It
    // also sends a text of its own, which the one below replaces.
    week->click();
    week->setChecked(true);
    d->timeText = text;
    emit timeStringChanged(text);
}

// Shows the month in d->year and d->month by renaming a fixed set of buttons. Their checked marks
// are not touched: a button keeps its mark under its new day until uncheckSelection() or a tap
// changes it.
void TimeChooser::rebuildDayRow()
{
    // The day is cut to the length of the month, as a 31 June would make the date invalid.
    const QDate selectedDate(d->year, d->month, qMin(d->day, QDate(d->year, d->month, 1).daysInMonth()));
    // The row shows the weeks of the selected month, whether that month is past or not.
    const QDate first = mondayOf(firstOfMonth(selectedDate));
    // The day that the row scrolls to when scrollDayRow is set: the row's first day, or, while the
    // end is edited, the first week of the end's month, or the start's day when both share a
    // month.
    QDate target = first;
    if (d->state == ToEditing) {
        target = mondayOf(firstOfMonth(d->end.date()));
        if (d->start.date().year() == d->end.date().year() && d->start.date().month() == d->end.date().month())
            target = d->start.date();
    }
    // For June 2024 the row runs from Monday 27 May to Sunday 7 July, which is 42 days. The last
    // reachable day can cut it short.
    QDate last = sundayOf(firstOfMonth(selectedDate).addMonths(1));
    if (d->lastReachableDay() < last)
        last = d->lastReachableDay();

    if (d->state != ToEditing)
        ui->dayArea->showFromStart();

    // The row shows the first of its 43 buttons, in order: the ones that keep showing stay
    // in the layout, and the row is hidden while it changes length.
    QLayout* layout = ui->dayContents->layout();
    const int shownBefore = layout->count();
    const int shown = first > last ? 0 : int(qMin<qint64>(d->dayButtons.size(), first.daysTo(last) + 1));
    const bool resized = shown != shownBefore;
    if (resized)
        ui->dayArea->hide();
    // Taking from the back leaves the remaining buttons in order. The layout item is deleted, the
    // button lives on.
    while (layout->count() > shown)
        delete layout->takeAt(layout->count() - 1);

    QDate date = first;
    for (int i = 0; i < d->dayButtons.size(); ++i, date = date.addDays(1)) {
        // Names move from front to back: going from May to June 2024, button 0 takes "2024/5/27"
        // over from button 28. When the loop reaches button 28, that name already leads to button
        // 0 and must stay, hence the comparison with the button itself.
        TavixButton* button = d->dayButtons.at(i);
        // A name this button bore before must not find it once it shows another day.
        if (d->buttonsByName.value(button->objectName()) == button)
            d->buttonsByName.remove(button->objectName());
        const QString name = dayName(date);
        button->setObjectName(name);
        button->setText(
            QStringLiteral("%1\n%2").arg(date.day()).arg(Tavix::Pool::localizedShortWeekDay(date.dayOfWeek())));
        // Only shown buttons get into the name map, so a lookup finds no day that the row does not
        // show.
        if (i < shown) {
            d->buttonsByName.insert(name, button);
            if (i >= shownBefore)
                layout->addWidget(button);
            button->show();
        } else {
            button->hide();
        }
    }
    if (resized)
        ui->dayArea->show();
    if (d->state == ToEditing)
        hideWeeksBeforeStart();

    if (d->scrollDayRow) {
        if (TavixButton* button = d->button(dayName(target)))
            queueScroll("scroll", ui->dayArea->horizontalScrollBar(), button);
    }
}

void TimeChooser::hideWeeksBeforeStart()
{
    ui->weekArea->hide();
    QLayout* layout = ui->weekContents->layout();
    emptyLayout(layout);
    // Compared by the Monday each button picks, so that the turn of a year (a week 1
    // that starts in December) keeps its place.
    const QDate startMonday = mondayOf(d->start.date());
    for (TavixButton* button : qAsConst(d->weekButtons)) {
        // The week that holds the start stays: with a start on Wednesday 5 June 2024, the button
        // for 3 June is kept and the one for 27 May is hidden.
        if (d->weekMondays.value(button) < startMonday) {
            button->hide();
        } else {
            layout->addWidget(button);
            button->show();
        }
    }
    ui->weekArea->show();
    ui->weekArea->showFromStart();
}

void TimeChooser::selectDateTime(const QDateTime& dateTime)
{
    const QDateTime dt = wallOf(dateTime);
    const QDate date = dt.date();
    d->year = date.year();
    d->month = date.month();
    d->day = date.day();
    d->hour = dt.time().hour();
    d->minute = dt.time().minute();
    QString text;
    uncheckQuickButtons();
    d->scrollDayRow = false;

    // Stored at once, because the hide methods below compare start and end. A date without a month
    // button keeps this value and sends no text.
    d->write(dt);
    if (d->state == ToEditing) {
        hideRowsBeforeStart();
        hideHoursBeforeStart();
        hideMinutesBeforeStart();
    } else {
        clearSelection();
    }
    const QTime dayStart = d->state == ToEditing ? QTime(23, 59) : QTime(0, 0);

    // Each step narrows the date to its row's unit; a step without a button ends the walk
    // and puts the date back as it was given.
    auto stopWithDate = [&](bool quickButtons) {
        d->write(dt);
        emit timeStringChanged(text);
        if (quickButtons)
            updateQuickButtons();
    };

    TavixButton* monthButton = d->button(monthName(date));
    if (!monthButton)
        return;
    check(monthButton);
    queueScrollAreaValue(ui->monthArea, monthButton);
    d->selected = wall(firstOfMonth(date), d->selected.isValid() ? d->selected.time() : QTime(0, 0));
    d->write(wall(firstOfMonth(date), dayStart));
    d->selected = withDate(d->selected, mondayOf(d->selected.date()));
    text = Tavix::Pool::localizedLongMonthName(date.month());

    // The week row begins at the month the chooser was loaded in; a day of an earlier week
    // still has its button in the day row, which shows the whole selected month.
    TavixButton* weekButton = d->weekButtonOf(date);
    if (!weekButton && !d->button(dayName(date))) {
        stopWithDate(false);
        return;
    }
    if (weekButton) {
        check(weekButton);
        queueScrollAreaValue(ui->weekArea, weekButton);
        text = QStringLiteral("%1. ").arg(d->year) + weekButton->objectName().section(QLatin1Char('/'), 2, 2);
    }
    d->week = date.weekNumber();
    d->selected = withDate(d->selected, mondayOf(date));
    d->write(wall(mondayOf(date), dayStart));

    TavixButton* dayButton = d->button(dayName(date));
    if (!dayButton) {
        stopWithDate(true);
        return;
    }
    check(dayButton);
    queueScrollAreaValue(ui->dayArea, dayButton);
    d->selected = withDate(d->selected, date);
    d->write(wall(date, dayStart));
    d->timeText = Tavix::Pool::localizedShortDate(date);
    text = d->timeText;

    // With dates only, the value kept is the one written last: 00:00 of the day for a start, 23:59
    // for an end, whatever time was given.
    if (d->dateOnly) {
        emit timeStringChanged(text);
        updateQuickButtons();
        return;
    }

    TavixButton* hourButton = d->button(QStringLiteral("%1h").arg(d->hour));
    if (!hourButton) {
        stopWithDate(true);
        return;
    }
    check(hourButton);
    queueScrollAreaValue(ui->hourArea, hourButton);
    text = d->timeText + QLatin1Char(' ') + hourButton->objectName();

    // The names carry no leading zero ("5m"). A time such as 14:32 has no minute button; the text
    // then ends with the hour button's name, while 14:32 is what is kept.
    TavixButton* minuteButton = d->button(QStringLiteral("%1m").arg(d->minute));
    if (minuteButton) {
        check(minuteButton);
        text = d->timeText + QStringLiteral(" %1:").arg(d->hour) + minuteText(d->minute);
    }
    // The hour and the minute buttons show the time; what is kept is the time given.
    d->write(dt);
    emit timeStringChanged(text);
    updateQuickButtons();
}

void TimeChooser::clearSelection()
{
    for (QScrollArea* area : {static_cast<QScrollArea*>(ui->monthArea), static_cast<QScrollArea*>(ui->weekArea),
                              static_cast<QScrollArea*>(ui->dayArea), static_cast<QScrollArea*>(ui->hourArea)})
        area->verticalScrollBar()->setValue(0);

    // A row goes back to its start; the minute row has no area and keeps its place in
    // the chooser.
    auto refill = [](TavixScrollArea_TimeChooser* area, QWidget* contents, const QList<TavixButton*>& buttons) {
        QLayout* layout = contents->layout();
        // A row that is already complete is left alone, which spares hiding it and laying it out
        // again.
        if (!holdsAllShown(layout, buttons)) {
            if (area)
                area->hide();
            emptyLayout(layout);
            for (TavixButton* button : buttons) {
                layout->addWidget(button);
                button->show();
            }
            if (area)
                area->show();
        }
        if (area)
            area->showFromStart();
    };
    refill(ui->monthArea, ui->monthContents, d->monthButtons);
    refill(ui->weekArea, ui->weekContents, d->weekButtons);
    d->scrollDayRow = false;
    // The day row is not put back like the others, since its buttons change days with the month.
    // While the end is edited, this call also hides the weeks before the start again.
    rebuildDayRow();
    d->scrollDayRow = false;
    if (!d->dateOnly) {
        refill(ui->hourArea, ui->hourContents, d->hourButtons);
        refill(nullptr, ui->minContents, d->minuteButtons);
    }
    // Undoes hideQuickButtonsBeforeStart(), which does nothing but hide.
    for (QPushButton* quick : {ui->todayButton, ui->tomorrowButton, ui->thisWeekButton, ui->nextWeekButton})
        quick->show();
    ui->buttonWidget->show();
}

void TimeChooser::hideRowsBeforeStart()
{
    ui->scrollArea->hide();
    for (QScrollArea* area : {static_cast<QScrollArea*>(ui->monthArea), static_cast<QScrollArea*>(ui->weekArea),
                              static_cast<QScrollArea*>(ui->dayArea), static_cast<QScrollArea*>(ui->hourArea)})
        area->verticalScrollBar()->setValue(0);

    ui->monthArea->hide();
    QLayout* layout = ui->monthContents->layout();
    emptyLayout(layout);
    const QDate startMonth = firstOfMonth(d->start.date());
    bool anyMonth = false;
    for (TavixButton* button : qAsConst(d->monthButtons)) {
        const QStringList parts = button->objectName().split(QLatin1Char('/'));
        // Compared by the first of the month, so the start's own month stays: with a start on 5
        // June, June is kept and May is hidden.
        if (QDate(parts.value(0).toInt(), parts.value(1).toInt(), 1) < startMonth) {
            button->hide();
        } else {
            layout->addWidget(button);
            button->show();
            anyMonth = true;
        }
    }
    if (anyMonth) {
        ui->monthArea->show();
        ui->monthArea->showFromStart();
    }

    hideWeeksBeforeStart();
    d->scrollDayRow = false;
    rebuildDayRow();
    hideQuickButtonsBeforeStart();
    ui->scrollArea->show();
}

void TimeChooser::showEvent(QShowEvent* event)
{
    // hideEvent() removes this connection; the unique flag keeps a further show event from adding
    // a second one.
    connect(HelpOverlay::instance(), &HelpOverlay::beginAnimation, this, &TimeChooser::beginHelp,
            Qt::UniqueConnection);
    // Set before clearSelection(), whose call of rebuildDayRow() limits the day row by it.
    d->rangeEnd = wallOf(Tavix::Clock::currentDateTime()).addYears(2);
    if (d->state == ToEditing) {
        setGeometry(d->endRect);
        d->switcher->setState(StateSwitcherButton::LeftSide);
    } else {
        setGeometry(d->startRect);
        d->switcher->setState(StateSwitcherButton::RightSide);
    }
    d->snapshotWidget->hide();
    ui->scrollArea->verticalScrollBar()->setValue(0);
    d->monthChangedByDay = false;
    const QDate today = Tavix::Clock::currentDate();
    d->year = today.year();
    d->month = today.month();
    d->day = today.day();
    clearSelection();
    uncheckSelection();
    QWidget::showEvent(event);
    // Sent after the reset above, so that a date which a receiver puts into the chooser is not
    // cleared again.
    emit showed();
    if (d->dateOnly) {
        ui->hourArea->hide();
        ui->minContents->hide();
    }
    // Without a date the rows are just brought to the present month, week, day and hour, and no
    // button is checked. The moves are queued, so they run after this event.
    if (d->start == noDate()) {
        const QDateTime now = wallOf(Tavix::Clock::currentDateTime());
        if (TavixButton* button = d->button(monthName(now.date())))
            queueScrollAreaValue(ui->monthArea, button);
        if (TavixButton* button = d->weekButtonOf(now.date()))
            queueScrollAreaValue(ui->weekArea, button);
        if (TavixButton* button = d->button(dayName(now.date())))
            queueScrollAreaValue(ui->dayArea, button);
        if (TavixButton* button = d->button(QStringLiteral("%1h").arg(now.time().hour())))
            queueScrollAreaValue(ui->hourArea, button);
    }
}
