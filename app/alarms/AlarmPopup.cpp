#include "AlarmPopup.h"

#include "ui_AlarmPopup.h"

#include "Alarm.h"
#include "AlarmForm.h"
#include "Dialogs.h"
#include "NativeWindow.h"
#include "Pool.h"
#include "PopupLook.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TaskEditorEntry.h"
#include "TavixLog.h"
#include "Todo.h"
#include "UnifiedPluginManager.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

const int FullPanelWidth = 624;
const int PanelWithoutExecuteWidth = 508;

} // namespace

struct AlarmPopupPrivate {
    Tavix::Todo* todo = nullptr;
    // Set by the first handled tap of a showing: a second tap must not start a second
    // action while the first replaces the popup with another window.
    bool busy = false;
};

AlarmPopup* AlarmPopup::instance()
{
    static AlarmPopup* popup = new AlarmPopup;
    return popup;
}

AlarmPopup::AlarmPopup(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::AlarmPopup)
    , d(new AlarmPopupPrivate)
{
    ui->setupUi(this);
    Tavix::StoreReload::forgetOnReload(this, [this] { d->todo = nullptr; });
    // The title, the buttons and their captions take the panel's whole height: no margin
    // above or below, so that the gap between a button and its caption stays whole.
    const QMargins sides = ui->verticalLayout->contentsMargins();
    ui->verticalLayout->setContentsMargins(sides.left(), 0, sides.right(), 0);

    PopupLook::setUpColumns(ui->widget, columns());
    ui->widget->setFixedWidth(FullPanelWidth);
    PopupLook::connectColumns(columns(), this, &AlarmPopup::buttonClicked);
    for (QLabel* separator : {ui->spacerLabel_3, ui->spacerLabel_4, ui->spacerLabel, ui->spacerLabel_2})
        PopupLook::styleSeparator(separator);
    PopupLook::styleTitle(ui->label);
}

AlarmPopup::~AlarmPopup() = default;

QList<PopupLook::Column> AlarmPopup::columns() const
{
    return {{ui->executeButton, "ExecuteButton", ui->executeLabel},
            {ui->disableButton, "NotDoneButton", ui->disableLabel},
            {ui->editButton, "ModifyButton", ui->editLabel},
            {ui->doneButton, "ApplyButton", ui->doneLabel},
            {ui->alarmButton, "AlarmButton", ui->alarmLabel}};
}

void AlarmPopup::setTodo(Tavix::Todo* task)
{
    d->todo = task;
    fitTitle();
}

void AlarmPopup::saveTodosAlarm()
{
    AlarmForm::instance()->saveAlarm();
}

// --- Showing ------------------------------------------------------------------------

void AlarmPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->busy = false;
    layOut();
}

void AlarmPopup::layOut()
{
    Tavix::Todo* task = d->todo;
    bool executable = false;
    if (task && !task->is_done) {
        // Missing arguments still offer Execute: pressing it tells the user what is missing.
        const int result = Tavix::UnifiedPluginManager::instance()->validate(task);
        executable = result == Tavix::UnifiedPluginManager::Executable
            || result == Tavix::UnifiedPluginManager::MissingArgument;
    }
    ui->executeButton->setVisible(executable);
    ui->executeLabel->setVisible(executable);
    ui->spacerLabel_3->setVisible(executable);
    ui->widget->setFixedWidth(executable ? FullPanelWidth : PanelWithoutExecuteWidth);
    layout()->activate();
    ui->verticalLayout->activate();
    fitTitle();
}

// The title is cut to what the panel shows of it: the panel clips the wider form inside.
void AlarmPopup::fitTitle()
{
    const QString text = d->todo ? d->todo->readableFormatString() : QString();
    const int margin = ui->label->margin();
    const int left = ui->label->mapTo(ui->widget, QPoint(0, 0)).x();
    const int visible = qMin(ui->label->width(), ui->widget->width() - left) - 2 * margin;
    ui->label->setText(PopupLook::fitTitle(text, QFontMetrics(ui->label->font()), visible));
}

void AlarmPopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        PopupLook::fitCaptions(columns());
    }
}

// --- Actions ------------------------------------------------------------------------

void AlarmPopup::buttonClicked()
{
    if (d->busy)
        return;
    d->busy = true;
    QObject* button = sender();
    if (!d->todo && (button == ui->alarmButton || button == ui->editButton)) {
        tError() << "Alarm popup without a task";
        Dialogs::information(this, tr("Unknown error"),
                             tr("Cannot load alarm. Please use the 'edit task' button instead."));
        d->busy = false;
        return;
    }
    if (!d->todo)
        return;
    if (button == ui->alarmButton)
        editAlarm();
    else if (button == ui->editButton)
        editTask();
    else if (button == ui->doneButton)
        setDone();
    else if (button == ui->executeButton)
        execute();
    else if (button == ui->disableButton)
        disableAlarm();
}

void AlarmPopup::editAlarm()
{
    AlarmForm* form = AlarmForm::instance();
    form->reset();
    form->setTodo(d->todo, -1);
    setVisible(false);
    auto* window = new NativeWindow<AlarmForm>(form, Window::currentWindow());
    // The alarm is written before the home screen reads it again.
    connect(window, &Window::hidden, this, &AlarmPopup::saveTodosAlarm, Qt::UniqueConnection);
    connect(window, &Window::hidden, this, &AlarmPopup::updateMainWindow, Qt::UniqueConnection);
    window->show();
}

void AlarmPopup::editTask()
{
    setVisible(false);
    Window* editor = TaskEditorEntry::open(d->todo, {}, Window::currentWindow());
    if (editor)
        connect(editor, &Window::hidden, this, &AlarmPopup::updateMainWindow, Qt::UniqueConnection);
}

void AlarmPopup::disableFirstAlarm()
{
    if (d->todo->alarms->isEmpty()) {
        tWarning() << "Task" << d->todo->todo_id << "has no alarm to switch off";
        return;
    }
    Tavix::Alarm* alarm = d->todo->alarms->first();
    alarm->is_active = false;
    alarm->modified();
}

// Writes the change at once: the background service reads the database and would
// otherwise ring an alarm the user has just switched off or a task marked done.
void AlarmPopup::finish()
{
    {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->synchronizeToDatabase();
    }
    setVisible(false);
    emit updateMainWindow();
}

void AlarmPopup::setDone()
{
    {
        Tavix::StoreLocker locker;
        d->todo->is_done = true;
        d->todo->modified();
        disableFirstAlarm();
    }
    finish();
}

void AlarmPopup::execute()
{
    // The popup stays busy (Execute off) while the action's program starts; the task is
    // kept by its id, as it may be deleted before the outcome comes.
    const int taskId = d->todo->todo_id;
    ui->executeButton->setEnabled(false);
    setCursor(Qt::BusyCursor);
    Tavix::UnifiedPluginManager::instance()->execute(
        d->todo, this,
        [this, taskId](const Tavix::UnifiedPluginManager::Outcome& outcome) { finishExecution(taskId, outcome); });
}

void AlarmPopup::finishExecution(int taskId, const Tavix::UnifiedPluginManager::Outcome& outcome)
{
    ui->executeButton->setEnabled(true);
    unsetCursor();
    Tavix::Todo* task = nullptr;
    {
        Tavix::StoreLocker locker;
        task = Tavix::Pool::instance()->todoById(taskId);
    }
    // The popup answers for the task while it shows it; closed meanwhile, or showing
    // another task, it is left as it is.
    const bool shown = task && isVisible() && d->todo == task;
    if (outcome.result == Tavix::UnifiedPluginManager::Executable) {
        if (task) {
            Tavix::StoreLocker locker;
            task->is_done = true;
            task->modified();
        }
        if (shown) {
            finish();
        } else {
            Tavix::StoreLocker locker;
            Tavix::Pool::instance()->synchronizeToDatabase();
        }
        return;
    }
    Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
    const QString text = host->resultText(outcome.result, task);
    QWidget* screen = this;
    if (!shown) {
        Window* current = Window::currentWindow();
        screen = current ? current->topLevelWidget() : nullptr;
    }
    // One message: a plug-in that told the user why gets no second box after its own.
    if (!outcome.title.isEmpty())
        Dialogs::information(screen, outcome.title, outcome.text);
    else if (outcome.result != Tavix::UnifiedPluginManager::StarterFailed || !outcome.told)
        Dialogs::warning(screen, tr("Error while executing task \n"), tr("Error: %1").arg(text));
    if (!outcome.endedOnItsPage)
        tWarning() << text;
    if (shown)
        d->busy = false;
}

void AlarmPopup::disableAlarm()
{
    {
        Tavix::StoreLocker locker;
        disableFirstAlarm();
    }
    finish();
}
