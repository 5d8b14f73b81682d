// Loading a task into the editor and what becomes of the edit when the editor hides:
// kept (Save, the back control, any way out but Cancel) or put back as it was (Cancel);
// a cancelled or emptied new task leaves nothing behind.
#include "AttachmentPopup.h"
#include "BinaryPlayer.h"
#include "Alarm.h"
#include "AlarmForm.h"
#include "Binary.h"
#include "Dialogs.h"
#include "FormView.h"
#include "FormViewPrivate.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "TimeChooser.h"
#include "Todo.h"
#include "Window.h"
#include "ui_FormView.h"

#include <QCloseEvent>
#include <QRegularExpression>

using Tavix::Pool;
using Tavix::Todo;

namespace {

const QString NewTaskNote = QStringLiteral("%NEW TASK%");

QDateTime noDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// A wall time as a plain count of seconds, free of the device's zone and its gaps.
QDateTime plainWallTime(const QDateTime& wall)
{
    return QDateTime(wall.date(), wall.time(), Qt::UTC);
}

} // namespace

void FormView::releaseHeldTask()
{
    if (d->heldTask && Pool::exists())
        Pool::instance()->release(d->heldTask);
    d->heldTask = nullptr;
}

void FormView::setTodo(Todo* todo)
{
    releaseHeldTask();
    if (todo && !todo->connector()) {
        // A computed occurrence belongs to the query that made it; its stored instance is
        // what an opener edits.
        tError() << "The task editor got an occurrence that is not stored; it edits nothing";
        todo = nullptr;
    }
    d->todo = todo;
    // The next browsing makes a player for this task. Deleted from the event loop: its
    // destructor waits for its loader, whose job may need the store lock held here.
    if (d->player) {
        d->player->deleteLater();
        d->player = nullptr;
    }
    if (!todo)
        return;
    AttachmentPopup::instance()->setTodo(todo);
    AttachmentPopup::instance()->setAttachmentCount(todo->binaries->size());

    d->isNewTask = todo->note == NewTaskNote;
    if (d->isNewTask) {
        // Nothing of a task the user has not saved reaches the store, whatever writes it
        // meanwhile (an answer of the background service to another alarm): the service
        // would ring a task with no words.
        Pool::instance()->holdBack(todo);
        d->heldTask = todo;
    }
    ui->mfew->setTodo(todo);
    // A new task that shows only its date (made from a calendar slot) opens on a place for
    // its words.
    if (d->isNewTask)
        ui->mfew->addWordsBeforeDate();
    ui->mfew->selectLineEdit(0);

    loadChooserDates();

    static const QRegularExpression hour(QStringLiteral(" [0-9]{2}h"));
    static const QRegularExpression clock(QStringLiteral(" [0-9]{2}:[0-9]{2}"));
    const QString title = todo->readableFormatString();
    d->whenText = (hour.match(title).hasMatch() || clock.match(title).hasMatch()) ? todo->readableDate() : QString();

    d->snapshot.record(todo);
    d->alarmStart = d->snapshot.startWallTime();
    if (d->snapshot.hadAlarm())
        AlarmForm::instance()->setTodo(todo, d->snapshot.alarmBeforeSeconds());
    d->saveOnHide = true;
    d->updateSeries = false;
    d->deletionConfirmed = false;
    d->alarmEdited = false;
}

void FormView::saveButtonClicked()
{
    d->saveOnHide = true;
    if (!confirmDeletion())
        return;
    askAboutSeries();
    if (Window* window = Window::fromWidget(this))
        window->hide();
    else
        hide();
}

void FormView::cancelButtonClicked()
{
    d->saveOnHide = false;
    if (Window* window = Window::fromWidget(this))
        window->hide();
    else
        hide();
}

void FormView::closeEvent(QCloseEvent* event)
{
    // The back control: the edit is kept, so the one question is asked now, before the
    // editor hides.
    if (d->saveOnHide) {
        if (!confirmDeletion()) {
            event->ignore();
            return;
        }
        askAboutSeries();
    }
    QWidget::closeEvent(event);
}

// Keeping a stored task whose only field was emptied deletes it with its attachments:
// the user says so first. No leaves the editor open with nothing changed. A new task
// that is still empty goes without a question.
bool FormView::confirmDeletion()
{
    Todo* todo = d->todo;
    if (!todo || todo->is_deleted || !needsDeletionQuestion())
        return true;
    QString text = tr("Delete this task?");
    QStringList names;
    for (const Tavix::Binary* binary : qAsConst(*todo->binaries))
        names << (binary->note.isEmpty() ? tr("Untitled attachment") : binary->note);
    if (!names.isEmpty())
        text += QLatin1Char('\n') + tr("Its attachments go with it: %1.").arg(names.join(QStringLiteral(", ")));
    d->deletionConfirmed = Dialogs::question(this, tr("Delete task"), text, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No)
        == QMessageBox::Yes;
    return d->deletionConfirmed;
}

bool FormView::needsDeletionQuestion() const
{
    return d->saveOnHide && !d->isNewTask && shouldDiscard();
}

// Whether the kept task is to carry its series with it. Only a rule the task belonged to
// at load is asked about; a rule made in this editing simply follows the task.
void FormView::askAboutSeries()
{
    d->updateSeries = false;
    Todo* todo = d->todo;
    if (!todo || !todo->recurrence || !todo->recurrence->is_active
        || todo->recurrence != d->snapshot.recurrence() || shouldDiscard())
        return;
    d->updateSeries = Dialogs::question(this, tr("Recurring task"),
                                        tr("This task is part of a recurrence. Do you want to modify that "
                                           "recurrence with it?"),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool FormView::shouldDiscard() const
{
    if (!d->saveOnHide)
        return d->isNewTask;
    if (ui->mfew->lineEditCount() != 1 || !ui->mfew->lineEditAt(0)->text().isEmpty())
        return false;
    return !(d->isNewTask && !d->todo->binaries->isEmpty());
}

void FormView::discard()
{
    Todo* todo = d->todo;
    d->saveOnHide = false;
    Tavix::StoreLocker locker;
    Pool* pool = Pool::instance();
    // The series goes only with a task made now or a rule made in this editing; an
    // emptied instance of an older series goes alone.
    if (todo->recurrence && (d->isNewTask || todo->recurrence != d->snapshot.recurrence()))
        pool->deleteRecurrence(todo->recurrence);
    pool->deleteTodo(todo);
}

void FormView::keepEdit()
{
    Todo* todo = d->todo;
    Pool* pool = Pool::instance();
    {
        Tavix::StoreLocker locker;
        moveAlarmWithStart();
        if (todo->note == NewTaskNote) {
            todo->note.clear();
            todo->modified();
        }
        d->isNewTask = false;
    }
    ui->mfew->writeFields();

    Tavix::StoreLocker locker;
    Tavix::Recurrence* rule = todo->recurrence;
    if (rule && rule->is_active && (d->updateSeries || rule != d->snapshot.recurrence())) {
        if (rule->sample)
            pool->updateSampleWithTodo(rule->sample, todo);
        pool->instanceNextTodo(rule);
        pool->synchronizeToDatabase();
    }
    // A date without a time of day, or no date at all, has no moment to ring at.
    static const QRegularExpression clock(QStringLiteral(" [0-9]{2}:[0-9]{2}"));
    if (!todo->alarms->isEmpty()
        && (!clock.match(todo->readableDate()).hasMatch() || todo->startDate(Tavix::Stored) == noDate()))
        todo->removeAlarm(todo->alarms->first());
    if (todo->format_string.isEmpty())
        pool->deleteTodo(todo);
}

void FormView::moveAlarmWithStart()
{
    Todo* todo = d->todo;
    const QDateTime start = todo->startDate(Tavix::Stored);
    const qint64 moved = plainWallTime(d->alarmStart).secsTo(plainWallTime(start));
    d->alarmStart = start;
    if (moved == 0 || todo->alarms->isEmpty())
        return;
    Tavix::Alarm* alarm = todo->alarms->first();
    alarm->setAlarmTime(alarm->alarmTime(Tavix::Utc).addSecs(moved));
    // Marked, or the store and the background service keep the old time.
    alarm->modified();
    // Cancel puts it back.
    d->alarmEdited = true;
}

void FormView::hideEvent(QHideEvent* event)
{
    Todo* todo = d->todo;
    // Saved or dropped now: the store takes what becomes of the new task.
    releaseHeldTask();
    if (todo && !todo->is_deleted) {
        if (needsDeletionQuestion() && !d->deletionConfirmed) {
            // Hidden without the user's Yes: put back as by Cancel, so the stored task stays whole.
            d->saveOnHide = false;
            d->snapshot.restore(todo, d->alarmEdited);
        } else if (shouldDiscard())
            discard(); // takes the task's alarms, fields and attachments with it
        else if (d->saveOnHide)
            keepEdit();
        else
            d->snapshot.restore(todo, d->alarmEdited);
        if (todo->is_deleted) {
            // Nothing may reach a deleted task through the editor or its alarm editor.
            d->todo = nullptr;
            if (AlarmForm::instance()->todo() == todo)
                AlarmForm::instance()->reset();
        }
    }
    finishHide();
    QWidget::hideEvent(event);
}

void FormView::finishHide()
{
    if (Pool::exists()) {
        Pool* pool = Pool::instance();
        Tavix::StoreLocker locker;
        // Attachments handed in for a new task that was not kept go with it.
        if (!d->saveOnHide) {
            QList<QPointer<Tavix::Binary>> made = d->binariesToAdd;
            for (Tavix::Binary* binary : AttachmentPopup::instance()->binaries())
                made.append(binary);
            for (const QPointer<Tavix::Binary>& binary : qAsConst(made)) {
                if (binary && !binary->is_deleted)
                    pool->deleteBinary(binary);
            }
        }
        if (pool->started)
            pool->synchronizeToDatabase();
    }
    for (QObject* watched : {static_cast<QObject*>(ui->timeChooserWidget), static_cast<QObject*>(ui->actionsTableView),
                             static_cast<QObject*>(ui->whoTableView), static_cast<QObject*>(d->overlay)})
        watched->removeEventFilter(this);
    d->overlay->hide();
    d->binariesToAdd.clear();
    d->updateSeries = false;
    d->deletionConfirmed = false;
}
