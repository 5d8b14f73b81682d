/*
 * Edits one task's repeat rule through a working copy: kind, step, range and a 32-bit pattern mask
 * are loaded by setTodo(), changed by the button handlers and dealt with when the window closes.
 * The chosen kind decides how the mask is read: weekdays from bit 31 down, or for months a marker
 * in bit 31 followed by day flags or by week and weekday flags. Closing then saves the rule,
 * switches it off, drops a new one that was not saved, or leaves it as stored.
 */
#include "RecurrenceForm.h"

#include "Dialogs.h"
#include "HelpMenu.h"
#include "IntervalDialog.h"
#include "PatternFlags.h"
#include "Pool.h"
#include "Recurrence.h"
#include "RecurrenceFormPrivate.h"
#include "StoreReload.h"
#include "ui_RecurrenceForm.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "TextFit.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "TimeChooser.h"
#include "Todo.h"
#include "WindowStacking.h"
#include "ThemeFont.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QUrl>
#include <QVariant>

using PatternFlags::bit;

namespace {

// Character 0 of a monthly text: "1" means a week pattern, "0" means chosen days. In a weekly text
// the same bit is Monday.
constexpr int MarkerBit = 31;
// Character 5 of a week pattern, the flag for the last week of the month, which no visible button
// stands for.
constexpr int LastWeekBit = 26;
// How far ahead a new rule runs: as far as the date chooser reaches.
constexpr int NewRuleYears = 2;

// Characters of repeats_on that each kind of pattern uses.
int textLength(RecurrenceForm::RecurrenceType type)
{
    switch (type) {
    case RecurrenceForm::Week:
        return 7;
    case RecurrenceForm::MonthDays:
        // The marker character and 28 days.
        return 29;
    case RecurrenceForm::MonthPattern:
        // The marker, four numbered weeks, the last week, the last day and seven weekdays: 1 + 4 +
        // 1 + 1 + 7 = 14.
        return 14;
    default:
        // Daily and yearly rules have no pattern text, and saveRule() then leaves repeats_on
        // alone.
        return 0;
    }
}

// Both month kinds are stored as Monthly; the first character of repeats_on tells them apart when
// the rule is loaded again.
Tavix::Repeats savedKind(RecurrenceForm::RecurrenceType type)
{
    switch (type) {
    case RecurrenceForm::Day:
        return Tavix::Daily;
    case RecurrenceForm::Week:
        return Tavix::Weekly;
    case RecurrenceForm::MonthDays:
    case RecurrenceForm::MonthPattern:
        return Tavix::Monthly;
    case RecurrenceForm::Year:
        return Tavix::Yearly;
    }
    return Tavix::NoRepeat;
}

// Whether the rule would take the text for the kind; the rule itself is left as it was.
bool ruleAccepts(Tavix::Recurrence* rule, Tavix::Repeats kind, const QString& text)
{
    // checkRepeats() takes no arguments and judges the rule's own fields, so the candidate values
    // are put in for the call and the old ones put back. An early return between the two would
    // leave the trial values in the rule.
    const Tavix::Repeats oldKind = rule->repeats;
    const QString oldText = rule->repeats_on;
    rule->repeats = kind;
    rule->repeats_on = text;
    const bool accepted = rule->checkRepeats();
    rule->repeats = oldKind;
    rule->repeats_on = oldText;
    return accepted;
}

// Gives the handlers the button that sent the signal, or null after a warning when the sender is
// something else; callers must test for null.
TextureButton* senderButton(QObject* sender)
{
    auto* button = qobject_cast<TextureButton*>(sender);
    if (!button)
        tWarning() << "Sender cast error. Object is NULL.";
    return button;
}

} // namespace

// The form is held by a pointer that is never deleted, so no static destructor takes a widget
// apart after the application object is gone.
RecurrenceForm* RecurrenceForm::instance()
{
    static RecurrenceForm* form = new RecurrenceForm;
    return form;
}

RecurrenceForm::RecurrenceForm(QWidget* parent)
    : QWidget(parent)
    , d(new RecurrenceFormPrivate)
{
    d->ui.setupUi(this);
    setWindowTitle(tr("Recurrence"));
    // Both pointers are cleared together. closeEvent() relies on this: it tests only the
    // recurrence before saveRule() uses the task as well.
    Tavix::StoreReload::forgetOnReload(this, [this] {
        d->task = nullptr;
        d->recurrence = nullptr;
    });
    Tavix::Platform::setOrientation(this, Tavix::Platform::Orientation::Landscape);
    buildPatternPages();

    QFont fontA(ThemeFont::family());
    fontA.setPointSize(20);
    for (QLabel* label : {d->ui.label, d->ui.label_2, d->ui.label_3}) {
        label->setFont(fontA);
        // Room for the whole caption where the font runs wider than the theme's.
        const int width = label->fontMetrics().horizontalAdvance(label->text()) + 8;
        if (width > label->maximumWidth())
            label->setMaximumWidth(width);
    }

    // Connected after buildPatternPages(), which sets button indexes while no task is loaded;
    // connected earlier, those changes could reach the handlers.
    connect(d->ui.enableButton, &TextureButton::clicked, this, &RecurrenceForm::enableButtonClicked);
    connect(d->ui.recurrenceButton, &TextureButton::currentIndexChanged, this,
            &RecurrenceForm::recurrenceComboItemChanged);
    connect(d->ui.monthDaysButton, &TextureButton::clicked, this, &RecurrenceForm::monthTypeButtonClicked);
    connect(d->ui.monthPatternButton, &TextureButton::clicked, this, &RecurrenceForm::monthTypeButtonClicked);
    connect(d->ui.fromDateButton, &TextureButton::clicked, this, &RecurrenceForm::dateComboClicked);
    connect(d->ui.toDateButton, &TextureButton::clicked, this, &RecurrenceForm::dateComboClicked);
    connect(d->ui.repeatEveryButton, &TextureButton::currentIndexChanged, this,
            &RecurrenceForm::repeatsEverychanged);
    setRecurrenceEnabled(false);
}

// Defined here, where RecurrenceFormPrivate is a complete type, as the unique_ptr needs for
// deleting it.
RecurrenceForm::~RecurrenceForm() = default;

bool RecurrenceForm::isNewRecurrence() const
{
    return d->newRecurrence;
}

bool RecurrenceForm::isSwitchedOn() const
{
    return d->enabled;
}

// A null task is ignored, and the form goes on with the one it had.
void RecurrenceForm::setTodo(Tavix::Todo* task)
{
    if (!task)
        return;
    d->task = task;
    d->recurrence = task->recurrence;
    loadRecurrence();
}

// Resets the form, then either makes a new rule with default values or copies the stored one into
// the form's fields. A task without a rule gets one from the pool at once, so closeEvent() has to
// drop it again if it is not saved.
void RecurrenceForm::loadRecurrence()
{
    if (!d->task) {
        tWarning() << "Todo is NULL";
        return;
    }
    // The one form serves task after task, so the checked buttons of the previous one must go
    // before new flags are shown.
    const QList<QList<TextureButton*>*> groups{&d->weekdayButtons, &d->monthDayButtons, &d->monthPatternButtons,
                                                &d->monthPatternWeekdayButtons};
    for (const QList<TextureButton*>* group : groups) {
        for (TextureButton* button : *group)
            button->setChecked(false);
    }
    d->patternMask = 0;
    d->loadedLastWeek = false;
    setRecurrenceType(Day);

    if (!d->recurrence) {
        setRecurrenceEnabled(false);
        d->newRecurrence = true;
        Tavix::StoreLocker locker;
        d->recurrence = Tavix::Pool::instance()->newRecurrence();
        // The new rule stays at no repeat until saveRule() gives it the chosen kind.
        d->recurrence->setRepeats(Tavix::NoRepeat);
        // "Repeat every 1" is what the form shows, and so what a save keeps.
        d->repeatsEvery = 1;
        d->ui.recurrenceStacketWidget->setCurrentIndex(0);
        // The range is kept as wall time of the task's zone, like the rule's own. A new
        // rule runs from the task's start as far ahead as the date chooser reaches.
        d->rangeStart = d->task->startDate(Tavix::Stored);
        // addYears() keeps the date valid: a start on 29 February 2012 gives an end on 28 February
        // 2014.
        d->rangeEnd = d->rangeStart.addYears(NewRuleYears);
        d->ui.recurrenceButton->setCurrentIndex(0);
        d->ui.repeatEveryButton->setCurrentIndex(0);
        // A weekly rule starts on the task's own weekday.
        const int weekday = d->rangeStart.date().dayOfWeek();
        if (weekday >= 1 && weekday <= d->weekdayButtons.size())
            d->weekdayButtons.at(weekday - 1)->setChecked(true);
    } else {
        // The switch shows the stored state: looking at a rule switched off leaves it off.
        setRecurrenceEnabled(d->recurrence->is_active);
        d->newRecurrence = false;
        // Held to the 99 entries of the button, which uses the value less 1 as its index: a stored
        // 0 shows as 1 and a stored 150 as 99, and a save writes the shown number back.
        d->repeatsEvery = quint8(qBound(1, d->recurrence->repeats_every, 99));
        d->rangeStart = d->recurrence->rangeStart(Tavix::Stored);
        d->rangeEnd = d->recurrence->rangeEnd(Tavix::Stored);
    }
    showRangeTexts();
    if (!d->newRecurrence)
        applyLoadedRule();
    // Comes last, because it takes the selected kind from the page that the steps above have put
    // on show.
    showKindNames();
}

// Puts a stored rule on the form: page, kind, checked buttons and mask. The buttons and the mask
// are filled from the same text and must agree, since the handlers later change one bit at a time
// and do not rebuild the rest.
void RecurrenceForm::applyLoadedRule()
{
    const Tavix::Recurrence* rule = d->recurrence;
    const QString text = rule->repeats_on;
    const auto setPage = [this](int index) {
        d->ui.recurrenceButton->setCurrentIndex(index);
        d->ui.recurrenceStacketWidget->setCurrentIndex(index);
    };
    d->ui.repeatEveryButton->setCurrentIndex(d->repeatsEvery - 1);
    // mid() past the end of the text gives an empty string, so flags missing from a short text
    // read as off.
    const auto flag = [&text](int i) { return text.mid(i, 1) == QLatin1String("1"); };

    switch (rule->repeats) {
    case Tavix::NoRepeat:
        // A rule of no kind is shown as a daily one with the switch off, whatever its is_active
        // says.
        setPage(0);
        setRecurrenceType(Day);
        setRecurrenceEnabled(false);
        break;
    case Tavix::Daily:
        setPage(0);
        setRecurrenceType(Day);
        break;
    case Tavix::Weekly:
        setPage(1);
        setRecurrenceType(Week);
        for (int i = 0; i < d->weekdayButtons.size(); ++i)
            d->weekdayButtons.at(i)->setChecked(flag(i));
        d->patternMask = PatternFlags::fromText(text.left(7));
        break;
    case Tavix::Monthly:
        setPage(2);
        if (text.isEmpty())
            tWarning() << "Pattern is empty.";
        // The first character is the marker. An empty text has none and is treated as chosen days
        // with no day set.
        if (text.isEmpty() || text.startsWith(QLatin1Char('0'))) {
            selectMonthSubPage(false);
            setRecurrenceType(MonthDays);
            // The marker takes character 0, so each day number is also its character index: day 15
            // is character 15, which is bit 16.
            for (int day = 1; day <= d->monthDayButtons.size(); ++day)
                d->monthDayButtons.at(day - 1)->setChecked(flag(day));
            d->patternMask = PatternFlags::fromText(text.left(29));
        } else {
            selectMonthSubPage(true);
            setRecurrenceType(MonthPattern);
            // Characters 1 to 6 follow the order of monthPatternButtons: four numbered weeks, the
            // hidden placeholder, the last day.
            for (int k = 1; k <= d->monthPatternButtons.size(); ++k)
                d->monthPatternButtons.at(k - 1)->setChecked(flag(k));
            for (int j = 0; j < d->monthPatternWeekdayButtons.size(); ++j)
                d->monthPatternWeekdayButtons.at(j)->setChecked(flag(7 + j));
            // The second Tuesday is "10100000100000": the marker, character 2 for the week and
            // character 7 + 1 for Tuesday, so the mask is 0xA0800000.
            d->patternMask = PatternFlags::fromText(text.left(14)) | bit(MarkerBit);
            // Remembered apart from the mask, so that the flag survives a switch to the day page
            // and back, where a day button uses the same bit.
            d->loadedLastWeek = d->patternMask & bit(LastWeekBit);
        }
        break;
    case Tavix::Yearly:
        setPage(3);
        setRecurrenceType(Year);
        break;
    }
}

// Sets both buttons outright, so exactly one is checked however the click left them, and shows the
// matching page.
void RecurrenceForm::selectMonthSubPage(bool byPattern)
{
    d->ui.monthDaysButton->setChecked(!byPattern);
    d->ui.monthPatternButton->setChecked(byPattern);
    d->ui.monthStackedWidget->setCurrentIndex(byPattern ? 1 : 0);
}

void RecurrenceForm::showRangeTexts()
{
    const QList<QPair<TextureButton*, QDate>> buttons{{d->ui.fromDateButton, d->rangeStart.date()},
                                                      {d->ui.toDateButton, d->rangeEnd.date()}};
    for (const auto& entry : buttons) {
        const QString text = Tavix::Pool::localizedLongDate(entry.second);
        entry.first->setText(text);
        // Clear of the chooser's arrow at the right.
        TextFit::shrinkToFit(entry.first, text, 20, entry.first->width() - entry.first->textMargin() - 60);
    }
}

// Tells whether the chosen kind needs a pattern and has no usable one. Simple cases are settled
// from the mask; what passes is tried on the rule itself. Daily and yearly need no pattern.
bool RecurrenceForm::isPatternMissing() const
{
    const quint32 mask = d->patternMask;
    switch (d->recurrenceType) {
    case Week:
    case MonthDays:
        if (mask == 0)
            return true;
        break;
    case MonthPattern:
        // The marker alone, then the marker with the first, second, third or fourth week but no
        // weekday. The last day, 0x82000000, is absent because it is complete without a weekday.
        for (quint32 lone : {0x80000000u, 0xC0000000u, 0xA0000000u, 0x90000000u, 0x88000000u}) {
            if (mask == lone)
                return true;
        }
        break;
    default:
        return false;
    }
    // A choice that the rule cannot hold (weekdays with no week) counts as none.
    return d->recurrence
        && !ruleAccepts(d->recurrence, savedKind(d->recurrenceType),
                        PatternFlags::text(mask, textLength(d->recurrenceType)));
}

// Decides what becomes of the rule. With the switch on and a usable pattern it is saved; otherwise
// a new rule is dropped and a stored one is switched off or left alone. The window closes in every
// case.
void RecurrenceForm::closeEvent(QCloseEvent* event)
{
    const bool missing = isPatternMissing();
    if (missing) {
        Dialogs::information(this, tr("No pattern set"),
                             tr("No pattern set for recurrence. The recurrence could not be saved."));
    }
    if (!d->enabled || missing) {
        if (d->recurrence) {
            Tavix::StoreLocker locker;
            // A new rule that an earlier close has saved already has a sample, so it is not
            // dropped here when the form is closed again.
            if (d->newRecurrence && !d->recurrence->sample) {
                // Never linked to a sample, it could never be written: drop it.
                Tavix::Pool::instance()->deleteRecurrence(d->recurrence);
                // The pointer must not outlive the rule; the tests for null here and in the
                // handlers depend on it.
                d->recurrence = nullptr;
            } else if (!d->enabled && d->recurrence->is_active) {
                d->recurrence->setActive(false);
            }
            // An incomplete pattern left switched on keeps the stored rule as it was.
        }
    } else if (d->recurrence) {
        saveRule();
    }
    event->accept();
}

// Writes the form's values into the rule, ties the task to it and replaces its sample. It expects
// a task and a rule, and a pattern that isPatternMissing() has passed.
void RecurrenceForm::saveRule()
{
    Tavix::StoreLocker locker;
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Recurrence* rule = d->recurrence;
    rule->setRepeats(savedKind(d->recurrenceType));
    // The mask may hold bits left from another month page; cutting the text to the kind's length
    // keeps them out of the rule.
    if (const int length = textLength(d->recurrenceType))
        rule->setRepeatsOn(PatternFlags::text(d->patternMask, length));
    rule->setRepeatsEvery(d->repeatsEvery);
    rule->setRangeStart(d->rangeStart);
    rule->setRangeEnd(d->rangeEnd);
    rule->setActive(true);

    // A fresh sample is made from the task as it is now, and a task that is a sample itself is not
    // added to the rule's tasks.
    Tavix::Todo* sample = pool->makeSampleFromTodo(d->task);
    if (!d->task->is_sample)
        rule->addTodo(d->task);
    // Read before setSample() replaces it, or the old sample could no longer be found and deleted.
    Tavix::Todo* previous = rule->sample;
    rule->setSample(sample);
    // Unlinked first: deleting a sample that is still linked would delete its rule. The
    // task being edited is kept even when it was the sample itself.
    if (previous && previous != d->task)
        pool->deleteSample(previous);
}

// Changes only the form's flag and the button's look; the rule's own is_active waits for the
// window to close.
void RecurrenceForm::setRecurrenceEnabled(bool enabled)
{
    d->enabled = enabled;
    const QPixmap look = ThemeEngine::instance()->pixmap(enabled ? QStringLiteral("RecurrenceButtonEnabled")
                                                                 : QStringLiteral("RecurrenceButtonDisabled"));
    // The image stands for the switch state, so pressing the button shows the same one.
    d->ui.enableButton->setNormalPixmap(look);
    d->ui.enableButton->setPressedPixmap(look);
}

void RecurrenceForm::enableButtonClicked()
{
    if (!d->enabled)
        setRecurrenceEnabled(true);
    else if (d->recurrence)
        setRecurrenceEnabled(false);
}

void RecurrenceForm::repeatsEverychanged(int index)
{
    // Index 0 stands for 1 and index 98 for 99, which fits the quint8.
    d->repeatsEvery = quint8(index + 1);
    showKindNames();
}

// Renames the entries of the kind button to suit the repeat number. Their order has to match the
// pages and the cases in recurrenceComboItemChanged(): day, week, month, year.
void RecurrenceForm::showKindNames()
{
    static const char* const one[] = {QT_TR_NOOP("day"), QT_TR_NOOP("week"), QT_TR_NOOP("month"), QT_TR_NOOP("year")};
    static const char* const many[] = {QT_TR_NOOP("days"), QT_TR_NOOP("weeks"), QT_TR_NOOP("months"), QT_TR_NOOP("years")};
    const bool plural = d->repeatsEvery > 1;
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << tr(plural ? many[i] : one[i]);
    TextureButton* kinds = d->ui.recurrenceButton;
    // With the same names there is nothing to replace, and the selection is left untouched.
    if (kinds->items() == names)
        return;
    // The page shown is the kind chosen.
    kinds->setItems(names);
    kinds->setCurrentIndex(qBound(0, d->ui.recurrenceStacketWidget->currentIndex(), names.size() - 1));
}

// Records the kind and points the help property at the page for it. The mask is not touched, so
// callers that change the kind must also bring the mask into its layout.
void RecurrenceForm::setRecurrenceType(RecurrenceForm::RecurrenceType type)
{
    d->recurrenceType = type;
    const char* page = nullptr;
    switch (type) {
    case Day:
    case Year:
        page = "qrc:/guide/screens/recurrence_plain.qml";
        break;
    case Week:
        page = "qrc:/guide/screens/recurrence_week.qml";
        break;
    case MonthDays:
        page = "qrc:/guide/screens/recurrence_month_days.qml";
        break;
    case MonthPattern:
        page = "qrc:/guide/screens/recurrence_month_pattern.qml";
        break;
    }
    if (!page) {
        tWarning() << "RecurrenceType::default";
        return;
    }
    setProperty("HelpOverlayQmlFile", QUrl(QLatin1String(page)));
}

// Handles a new choice on the kind button: shows its page, sets the kind and brings the mask into
// that kind's layout.
void RecurrenceForm::recurrenceComboItemChanged(int index)
{
    if (!d->task || !d->recurrence) {
        tWarning() << "Houston! We have a problem here!";
        return;
    }
    // The rule itself changes only when the form is left with a complete pattern.
    if (index < d->ui.recurrenceStacketWidget->count())
        d->ui.recurrenceStacketWidget->setCurrentIndex(index);
    switch (index) {
    case 0:
        setRecurrenceType(Day);
        break;
    case 1:
        setRecurrenceType(Week);
        // Built from nothing, because the month kinds give the same bits other meanings: Monday
        // would otherwise inherit their marker in bit 31.
        d->patternMask = 0;
        for (int i = 0; i < d->weekdayButtons.size(); ++i) {
            if (d->weekdayButtons.at(i)->isChecked())
                d->patternMask |= bit(31 - i);
        }
        break;
    case 2:
        // The click goes through monthTypeButtonClicked(), which shows the day page and rebuilds
        // the mask, so the monthly kind opens on chosen days.
        d->ui.monthDaysButton->click();
        break;
    case 3:
        setRecurrenceType(Year);
        break;
    default:
        break;
    }
    // Picking a kind turns the switch on, even if it was off before.
    setRecurrenceEnabled(true);
}

// Switches between chosen days and a week pattern. Both use bits below the marker, so the flags of
// the page now shown are written again from its buttons.
void RecurrenceForm::monthTypeButtonClicked()
{
    const bool byPattern = sender() == d->ui.monthPatternButton;
    selectMonthSubPage(byPattern);
    if (!byPattern) {
        setRecurrenceType(MonthDays);
        PatternFlags::assign(d->patternMask, MarkerBit, false);
        // Days 1 to 28 take bits 30 down to 3, which also overwrites the flags of a week pattern.
        for (int i = 0; i < d->monthDayButtons.size(); ++i)
            PatternFlags::assign(d->patternMask, 30 - i, d->monthDayButtons.at(i)->isChecked());
        return;
    }
    setRecurrenceType(MonthPattern);
    PatternFlags::assign(d->patternMask, MarkerBit, true);
    for (int k = 0; k < d->monthPatternButtons.size(); ++k) {
        TextureButton* button = d->monthPatternButtons.at(k);
        // No button shows the last week: its flag comes from the loaded rule only, never
        // from the day button that shares its bit.
        const bool on = button == d->placeholder ? d->loadedLastWeek : button->isChecked();
        // Weeks and the last day take bits 30 down to 25, with the placeholder at k = 4 on bit 26.
        PatternFlags::assign(d->patternMask, 30 - k, on);
    }
    // Monday to Sunday take bits 24 down to 18. Day flags may remain below that, but the 14
    // characters saved end at bit 18.
    for (int j = 0; j < d->monthPatternWeekdayButtons.size(); ++j)
        PatternFlags::assign(d->patternMask, 24 - j, d->monthPatternWeekdayButtons.at(j)->isChecked());
}

void RecurrenceForm::monthDayButtonClicked()
{
    TextureButton* button = senderButton(sender());
    if (!button)
        return;
    const int i = d->monthDayButtons.indexOf(button);
    if (i < 0) {
        tWarning() << "Clicked button not found in the list!";
        tWarning() << "Button: " << button;
        return;
    }
    PatternFlags::assign(d->patternMask, MarkerBit, false);
    // Day 15 is button 14 and so bit 30 - 14 = 16.
    PatternFlags::assign(d->patternMask, 30 - i, button->isChecked());
}

// Weekly flags start at bit 31 itself, with no marker in front, so Sunday ends at bit 25.
void RecurrenceForm::weekPatternWeekdayButtonClicked()
{
    TextureButton* button = senderButton(sender());
    if (!button)
        return;
    const int i = d->weekdayButtons.indexOf(button);
    if (i >= 0)
        PatternFlags::assign(d->patternMask, 31 - i, button->isChecked());
}

void RecurrenceForm::monthPatternWeekdayButtonClicked()
{
    TextureButton* button = senderButton(sender());
    if (!button)
        return;
    // The last day cannot be joined with a weekday, so the pattern falls back to the first week.
    // That click runs monthPatternButtonClicked(), which unchecks the last day; the weekday just
    // clicked stays checked, and its bit is set afterwards.
    if (d->ui.patternLastDayButton->isChecked())
        d->ui.patternFirstDayButton->click();
    PatternFlags::assign(d->patternMask, MarkerBit, true);
    const int j = d->monthPatternWeekdayButtons.indexOf(button);
    if (j >= 0)
        PatternFlags::assign(d->patternMask, 24 - j, button->isChecked());
}

// Makes the week buttons exclusive: the clicked one ends up checked, even if it was checked
// before, and the others are cleared along with their bits.
void RecurrenceForm::monthPatternButtonClicked()
{
    TextureButton* clicked = senderButton(sender());
    if (!clicked)
        return;
    for (int k = 0; k < d->monthPatternButtons.size(); ++k) {
        TextureButton* button = d->monthPatternButtons.at(k);
        button->setChecked(button == clicked);
        // The last day stands alone, so the weekdays are cleared on the buttons and in the mask,
        // leaving the marker and bit 25.
        if (button == d->ui.patternLastDayButton && button->isChecked()) {
            for (int j = 0; j < d->monthPatternWeekdayButtons.size(); ++j) {
                d->monthPatternWeekdayButtons.at(j)->setChecked(false);
                PatternFlags::assign(d->patternMask, 24 - j, false);
            }
        }
        PatternFlags::assign(d->patternMask, 30 - k, button->isChecked());
    }
    // A week chosen by hand replaces the loaded last-week pattern.
    d->loadedLastWeek = false;
    PatternFlags::assign(d->patternMask, MarkerBit, true);
}

void RecurrenceForm::dateComboClicked()
{
    // Any sender other than the start button opens the dialog for the end date.
    showIntervalDialog(sender() == d->ui.fromDateButton);
}

// Opens the range dialog, built on first use and then kept, so its connections are made only once.
// show() returns at once; the dates come back through timeChooserFinished().
void RecurrenceForm::showIntervalDialog(bool editStart)
{
    if (!d->intervalDialog) {
        d->intervalDialog = new IntervalDialog(this);
        d->intervalDialog->setWindowTitle(tr("Select recurrence interval"));
        auto* layout = new QHBoxLayout(d->intervalDialog);
        layout->setContentsMargins(0, 0, 0, 0);
        d->timeChooser = new TimeChooser(d->intervalDialog);
        d->timeChooser->setMinimumSize(800, 253);
        d->timeChooser->setDateOnly(true);
        connect(d->timeChooser, &TimeChooser::startDateEditing, this, &RecurrenceForm::timeChooserFromDateEditing);
        connect(d->timeChooser, &TimeChooser::endDateEditing, this, &RecurrenceForm::timeChooserToDateEditing);
        layout->addWidget(d->timeChooser);
        connect(d->intervalDialog, &QDialog::finished, this, &RecurrenceForm::timeChooserFinished);
    }
    d->timeChooser->setStartDateTime(d->rangeStart);
    d->timeChooser->setEndDateTime(d->rangeEnd);
    d->editingStart = editStart;
    // Cleared after the dates are set, so that an editing signal raised by setting them would not
    // count as the user's.
    d->startEdited = false;
    d->endEdited = false;
    d->timeChooser->setState(editStart ? TimeChooser::FromEditing : TimeChooser::ToEditing);
    d->intervalDialog->show();
    d->timeChooser->repaint();
    d->intervalDialog->repaint();
}

void RecurrenceForm::timeChooserFromDateEditing()
{
    d->startEdited = true;
}

void RecurrenceForm::timeChooserToDateEditing()
{
    d->endEdited = true;
}

// Takes the dates when the dialog closes. The result code is not used: finished comes on accepting
// and on rejecting alike.
void RecurrenceForm::timeChooserFinished(int)
{
    // The end that the dialog was opened for is taken as it is; the other only if it was edited,
    // and otherwise keeps its value.
    if (d->editingStart) {
        d->rangeStart = d->timeChooser->startDateTime();
        if (d->endEdited)
            d->rangeEnd = d->timeChooser->endDateTime();
    } else {
        d->rangeEnd = d->timeChooser->endDateTime();
        if (d->startEdited)
            d->rangeStart = d->timeChooser->startDateTime();
    }
    // Keeps the end from lying before the start: with a start on 10 May and an end on 3 May, the
    // end becomes 11 May. Equal values are allowed.
    if (d->rangeEnd < d->rangeStart) {
        d->rangeEnd = d->rangeStart.addDays(1);
        tWarning() << "End date is invalid. Corrected date:" << d->rangeEnd.toString(QStringLiteral("yyyy MMM dd"));
    }
    showRangeTexts();
}

bool RecurrenceForm::event(QEvent* event)
{
    // Qt polishes a widget before it is first shown, so the bar is there in time; a repeated event
    // does no harm, as install() returns the bar already made.
    if (event->type() == QEvent::Polish)
        HelpMenu::install(this);
    return QWidget::event(event);
}

void RecurrenceForm::paintEvent(QPaintEvent* event)
{
    d->background.paint(this);
    QWidget::paintEvent(event);
}
