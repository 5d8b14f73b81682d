// The corner buttons of the editor and what they open: the alarm and recurrence editors
// for a task with a deadline, the zone dialog, the attachments.
#include "AlarmForm.h"
#include "AttachmentPopup.h"
#include "BinaryPlayer.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "FormView.h"
#include "FormViewPrivate.h"
#include "LineEdit.h"
#include "LogicalWindow.h"
#include "MultiFieldEntry.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "RecurrenceForm.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TodoOptions.h"
#include "ui_FormView.h"

#include <QRegularExpression>

namespace {

const int WhenType = 2;

} // namespace

bool FormView::hasDeadline(bool forAlarm) const
{
    bool hasWhen = false;
    for (int i = 0; i < ui->mfew->lineEditCount(); ++i)
        hasWhen = hasWhen || ui->mfew->fieldTypeAt(i) == WhenType;
    if (!hasWhen)
        return false;
    static const QRegularExpression hour(QStringLiteral(" [0-9]{1,2}h"));
    static const QRegularExpression clock(QStringLiteral(" [0-9]{1,2}:[0-9]{2}"));
    if (!hour.match(d->whenText).hasMatch() && !clock.match(d->whenText).hasMatch())
        return false;
    // 23:59 is the end of a day picked without a time: no moment to ring at.
    return !(forAlarm && d->whenText.contains(QLatin1String("23:59")));
}

void FormView::alarmButtonClicked()
{
    ui->mfew->takeTypedDate();
    if (!hasDeadline(true)) {
        Dialogs::information(this, tr("Warning!"),
                             tr("You must configure a deadline for the task before you can set an alarm."));
        return;
    }
    if (popupWindowUp() || !d->todo)
        return;
    EventWatcher::blockInputEvents();
    if (!d->alarmForm)
        d->alarmForm = AlarmForm::instance();
    auto* window = new NativeWindow<AlarmForm>(d->alarmForm, Window::fromWidget(this));
    connect(window, &Window::hidden, this, &FormView::saveTodosAlarm);
    d->alarmForm->reset();
    // The alarm shows where Save keeps it: moved with a start that moved, else as it is
    // now, which may be an answer of the service (a snooze) since.
    {
        Tavix::StoreLocker locker;
        moveAlarmWithStart();
    }
    d->alarmForm->setTodo(d->todo, -1);
    window->show();
}

void FormView::recurrenceButtonClicked()
{
    if (popupWindowUp() || !d->todo)
        return;
    ui->mfew->takeTypedDate();
    if (!hasDeadline(false)) {
        Dialogs::information(this, tr("Warning!"),
                             tr("You must configure a deadline for the task before you can set a recurrence."));
        return;
    }
    EventWatcher::blockInputEvents();
    RecurrenceForm* form = RecurrenceForm::instance();
    auto* window = new NativeWindow<RecurrenceForm>(form, Window::fromWidget(this));
    connect(window, &Window::hidden, this, &FormView::saveTodosRecurrence);
    form->setTodo(d->todo);
    window->show();
}

void FormView::saveTodosAlarm()
{
    d->overlay->hide();
    refocus();
    // Into the task only: the store gets it with the task on Save, never half-made, and
    // Cancel has nothing to take back from the store.
    if (AlarmForm::instance()->applyAlarm())
        d->alarmEdited = true;
}

void FormView::saveTodosRecurrence()
{
    // The recurrence editor writes the task's rule itself when it closes; the editor only
    // takes its taps and its keyboard back, as after the alarm editor.
    d->overlay->hide();
    refocus();
}

void FormView::showAttachmentPopup()
{
    if (ui->mfew->lineEditCount() < 1)
        return;
    AttachmentPopup* popup = AttachmentPopup::instance();
    if (PopupManager::currentPopup() == popup)
        return;
    EventWatcher::blockInputEvents();
    popup->setAttachmentCount(d->todo ? d->todo->binaries->size() : 0);
    PopupManager::instance()->showPopup(popup);
    if (LogicalWindow* window = PopupManager::currentPopupWindow())
        connect(window, &Window::hidden, this, &FormView::hideAttachmentPopup, Qt::UniqueConnection);
    coverUnderPopup(popup);
}

void FormView::coverUnderPopup(QWidget* popup)
{
    // The cover takes the taps meant for the editor while a popup stands over it, so
    // that nothing beneath changes behind the popup's back. The popup stands on a backdrop
    // among the editor's children: the cover goes right under that.
    QWidget* above = popup;
    while (above && above->parentWidget() != this)
        above = above->parentWidget();
    if (above)
        d->overlay->stackUnder(above);
    else
        d->overlay->raise();
    d->overlay->show();
}

void FormView::hideAttachmentPopup()
{
    d->overlay->hide();
    refocus();
}

void FormView::browseAttachments()
{
    if (!d->todo || d->todo->binaries->isEmpty()) {
        Dialogs::information(this, tr("Warning!"), tr("You have no attachments."));
        return;
    }
    if (!d->player) {
        d->player = new BinaryPlayer;
        d->player->setTodo(d->todo);
        new NativeWindow<BinaryPlayer>(d->player, Window::fromWidget(this));
        connect(d->player, &BinaryPlayer::hidding, this, &FormView::binaryPlayerHidden);
    }
    EventWatcher::blockInputEvents();
    Window::fromWidget(d->player)->show();
}

void FormView::binaryPlayerHidden()
{
    AttachmentPopup::instance()->hide();
    d->overlay->hide();
    refocus();
}

void FormView::showTodoOptions()
{
    if (ui->mfew->lineEditCount() < 1)
        return;
    ui->mfew->takeTypedDate();
    TodoOptions* options = TodoOptions::instance();
    if (PopupManager::currentPopup() == options)
        return;
    EventWatcher::blockInputEvents();
    PopupManager::instance()->showPopup(options);
    if (LogicalWindow* carrier = PopupManager::currentPopupWindow())
        connect(carrier, &Window::hidden, this, &FormView::hideTodoOptions, Qt::UniqueConnection);
    coverUnderPopup(options);
}

void FormView::hideTodoOptions()
{
    if (openedWindowUp())
        return;
    d->overlay->hide();
    refocus();
}

void FormView::buttonPressed()
{
    if (isHidden())
        return;
    refocus();
}
