// The editor's side of the date-time chooser and the zone dialog: what the user picks
// goes into the task at once and the when field shows it.
#include "Clock.h"
#include "Entity.h"
#include "FormView.h"
#include "FormViewPrivate.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "TimeChooser.h"
#include "TimeZoneDialog.h"
#include "TimeZoneMenu.h"
#include "Todo.h"
#include "ui_FormView.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Stands for "no date" in a task: removeDate() writes it to both start and end, and
// loadChooserDates() recognises an undated task by comparing the start with it. The two uses must
// keep the same value.
QDateTime noDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// The type number fieldTypeAt() gives for a when field, the only kind whose text carries the zone
// suffix.
const int WhenType = 2;

} // namespace

// Copies the chooser's pick into the task, then rebuilds the field's text from the task, so the
// field shows what was stored. The chooser's state decides which ends are written: while the end
// is edited the start stays untouched, otherwise both are written.
void FormView::timeChanged()
{
    if (!d->todo) {
        tError() << "Todo is NULL!";
        return;
    }
    TimeChooser* chooser = ui->timeChooserWidget;
    {
        Tavix::StoreLocker locker;
        switch (chooser->state()) {
        case TimeChooser::OnlyFromEditing:
            chooser->switcherEnabled(true);
            d->todo->setStartDate(chooser->startDateTime());
            d->todo->setEndDate(chooser->endDateTime());
            break;
        case TimeChooser::FromEditing:
            d->todo->setStartDate(chooser->startDateTime());
            d->todo->setEndDate(chooser->endDateTime());
            break;
        case TimeChooser::ToEditing:
            d->todo->setEndDate(chooser->endDateTime());
            break;
        }
    }
    if (LineEdit* current = ui->mfew->lineEditAt(ui->mfew->selectedIndex()))
        current->setText(d->todo->readableDate());
    // Must follow setText(): the selection is counted in the new text.
    selectWhenLineEditStartOrEndDate();
}

// Marks the part of the date being edited. In "10:00 - 11:00" the separator is at 5, so the start
// selects 0 to 5 and the end selects from 8 to the end of the text. Without a separator the whole
// text is selected in either state.
void FormView::selectWhenLineEditStartOrEndDate()
{
    LineEdit* current = ui->mfew->lineEditAt(ui->mfew->selectedIndex());
    if (!current || !d->todo)
        return;
    const QString text = d->todo->readableDate();
    const int separator = text.indexOf(QStringLiteral(" - "));
    if (ui->timeChooserWidget->state() == TimeChooser::ToEditing) {
        const int from = separator >= 0 ? separator + 3 : 0;
        current->setSelection(from, current->text().length() - from);
    } else {
        current->setSelection(0, separator >= 0 ? separator : current->text().length());
    }
}

// The chooser gets the task's stored start before timeChanged() writes the chooser's values back
// and marks the start in the field.
void FormView::startDateEditing()
{
    if (!d->todo)
        return;
    ui->timeChooserWidget->selectDateTime(d->todo->startDate(Tavix::Stored));
    timeChanged();
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/reports.qml")));
}

void FormView::endDateEditing()
{
    if (!d->todo)
        return;
    ui->timeChooserWidget->selectDateTime(d->todo->endDate(Tavix::Stored));
    timeChanged();
    setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/reports-end.qml")));
}

void FormView::loadChooserDates()
{
    TimeChooser* chooser = ui->timeChooserWidget;
    const QDateTime start = d->todo->startDate(Tavix::Stored);
    chooser->setDateOnly(false);
    chooser->setStartDateTime(start);
    chooser->setEndDateTime(d->todo->endDate(Tavix::Stored));
    chooser->resetEditing(start == noDate());
}

void FormView::dateTyped()
{
    if (!d->todo)
        return;
    loadChooserDates();
    ui->timeChooserWidget->selectDateTime(d->todo->startDate(Tavix::Stored));
    // The typed date is the task's date for the alarm and the recurrence at once.
    d->whenText = d->todo->readableDate();
}

// hasDeadline() looks for a time in whenText, so the text of an end being edited is kept out; an
// end at 23:59 would otherwise refuse the alarm.
void FormView::timeStringChanged(const QString& text)
{
    if (ui->timeChooserWidget->state() != TimeChooser::ToEditing)
        d->whenText = text;
}

// With whenText empty, hasDeadline() refuses alarm and recurrence. The task's own dates are not
// touched here.
void FormView::unsetDateTimes()
{
    d->whenText.clear();
    ui->timeChooserWidget->resetEditing(true);
}

// Erases in two steps: a call first drops a separate end, and a call with no such end, or with the
// chooser in OnlyFromEditing, drops the whole date.
void FormView::removeDate()
{
    Tavix::Todo* todo = d->todo;
    if (!todo)
        return;
    TimeChooser* chooser = ui->timeChooserWidget;
    LineEdit* current = ui->mfew->lineEditAt(ui->mfew->selectedIndex());
    const QDateTime start = todo->startDate(Tavix::Stored);
    const QDateTime end = todo->endDate(Tavix::Stored);
    // The state is tested as well because a one-day span, 00:00 to 23:59, has unequal ends even
    // after its end was cut.
    if (chooser->state() != TimeChooser::OnlyFromEditing && start != end) {
        // Only the end goes: a whole-day span shrinks to its first day.
        {
            Tavix::StoreLocker locker;
            // For example, 5 May 00:00 to 7 May 23:59 becomes 5 May 00:00 to 23:59, while 10:00 to
            // 12:00 becomes 10:00 for both ends.
            if (start.time() == QTime(0, 0) && end.time() == QTime(23, 59))
                todo->setEndDate(QDateTime(start.date(), QTime(23, 59), Qt::LocalTime));
            else
                todo->setEndDate(start);
        }
        chooser->setEndDateTime(todo->endDate(Tavix::Stored));
        chooser->resetEditing(true);
        chooser->selectDateTime(todo->startDate(Tavix::Stored));
        if (current)
            current->setText(todo->readableDate());
        return;
    }
    {
        Tavix::StoreLocker locker;
        todo->setStartDate(noDate());
        todo->setEndDate(noDate());
    }
    d->whenText.clear();
    chooser->setStartDateTime(noDate());
    chooser->resetEditing(true);
    if (current)
        current->setText(QString());
    chooser->clearSelection();
}

void FormView::timeZoneButtonClicked()
{
    if (popupWindowUp() || !d->todo)
        return;
    // Made on first use and kept for later openings, so the signals are connected once.
    if (!d->timeZoneDialog) {
        d->timeZoneDialog = new TimeZoneDialog(this);
        d->timeZoneDialog->setObjectName(QStringLiteral("timeZoneDialog"));
        // The program's dark dialog panel behind the zone chooser.
        d->timeZoneDialog->setStyleSheet(QStringLiteral("QDialog { background-color: rgb(27, 36, 48); }"));
        connect(d->timeZoneDialog, &QDialog::finished, this, &FormView::timeZoneDialogFinished);
        if (auto* menu = d->timeZoneDialog->findChild<TimeZoneMenu*>())
            connect(menu, &TimeZoneMenu::currentTimeZoneChanged, this, [this] { d->zonePicked = true; });
    }
    d->timeZoneDialog->setTimeZone(d->todo->time_zone);
    // Cleared after setTimeZone(), since loading the task's zone may itself report a change that
    // would pass for a pick.
    d->zonePicked = false;
    d->timeZoneDialog->show();
}

// The cover and the focus are restored before any early return, so the editor is usable again
// however the dialog ended.
void FormView::timeZoneDialogFinished()
{
    d->overlay->hide();
    refocus();
    // Closing is the dialog's only confirmation; what it shows unpicked may be no zone or
    // another task's, so only a zone the user picked is applied.
    if (!d->todo || !d->zonePicked)
        return;
    d->zonePicked = false;
    QString zone = d->timeZoneDialog->timeZone();
    if (zone.isEmpty())
        return;
    // The task takes a bare offset: "UTC+02:00" becomes "+02:00", and plain "UTC" becomes "+00:00"
    // as nothing would be left of it.
    if (zone == QLatin1String("UTC"))
        zone = QStringLiteral("+00:00");
    else
        zone.remove(QStringLiteral("UTC"));
    {
        Tavix::StoreLocker locker;
        d->todo->setTimeZone(zone);
    }
    static const QRegularExpression suffix(QStringLiteral(" [+-][0-9]{2}:[0-9]{2}"));
    // The device's offset at this moment; a task in that same zone shows no suffix.
    const QString device = Tavix::Entity::zoneText(Tavix::Entity::deviceOffset(Tavix::Clock::currentDateTimeUtc()));
    for (int i = 0; i < ui->mfew->lineEditCount(); ++i) {
        if (ui->mfew->fieldTypeAt(i) != WhenType)
            continue;
        LineEdit* field = ui->mfew->lineEditAt(i);
        QString text = field->text();
        // The old suffix goes first so that zones don't pile up: "10:00 +02:00" becomes "10:00"
        // and then, for a new zone, "10:00 -05:00".
        text.remove(suffix);
        if (d->todo->time_zone != device)
            text += QLatin1Char(' ') + d->todo->time_zone;
        field->setText(text);
    }
    // A date that grew by its zone's offset shows whole, not under erase.
    ui->mfew->ensureSelectedVisible();
}
