#include "TodoPopupWindow.h"

#include "TaskEditorEntry.h"
#include "ThemeEngine.h"

#include "ui_TodoPopupWindow.h"

#include "Dialogs.h"
#include "EventWatcher.h"
#include "Pool.h"
#include "PopupLook.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TavixLog.h"
#include "Todo.h"
#include "UnifiedPluginManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QSet>

namespace {

// Every column takes this much of the panel, less one separator for the last.
const int ColumnWidth = 126;
const int SeparatorWidth = 6;

} // namespace

struct TodoPopupWindowPrivate {
    Tavix::Todo* todo = nullptr;
    bool editButtonVisible = false;
    // The ids of the tasks whose action was handed over and whose outcome is awaited.
    QSet<int> executing;
    QFont labelFont;
};

namespace {

// The one popup, made at its first showing.
TodoPopupWindow* madePopup = nullptr;

} // namespace

TodoPopupWindow* TodoPopupWindow::instance()
{
    if (!madePopup)
        madePopup = new TodoPopupWindow;
    return madePopup;
}

TodoPopupWindow* TodoPopupWindow::existing()
{
    return madePopup;
}

TodoPopupWindow* TodoPopupWindow::showFor(Tavix::Todo* task, bool withEdit)
{
    TodoPopupWindow* popup = instance();
    // Taps wait until the popup has painted; a popup on top already gets no new showing,
    // and nothing would lift the block.
    if (PopupManager::currentPopup() != popup)
        EventWatcher::blockInputEvents();
    popup->setTodo(task);
    popup->setEditButtonVisible(withEdit);
    PopupManager::instance()->showPopup(popup);
    return popup;
}

TodoPopupWindow::TodoPopupWindow(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::TodoPopupWindow)
    , d(new TodoPopupWindowPrivate)
{
    ui->setupUi(this);
    Tavix::StoreReload::forgetOnReload(this, [this] { d->todo = nullptr; });

    PopupLook::setUpColumns(ui->widget, columns());

    d->labelFont = PopupLook::labelFont();
    PopupLook::styleTitle(ui->label);
    // The title is cut to the panel at each showing: its width must come from the panel
    // alone, not from the text it showed before.
    ui->label->setSizePolicy(QSizePolicy::Ignored, ui->label->sizePolicy().verticalPolicy());
    ui->gridLayout_2->setColumnStretch(0, 1);
    for (QLabel* separator : {ui->executeSpacer, ui->spacerLabel5, ui->nextAsapSpacer})
        PopupLook::styleSeparator(separator);

    PopupLook::connectColumns(columns(), this, &TodoPopupWindow::buttonClicked);

    // Execute switched off while the task's action starts: its picture faded.
    const QPixmap execute = ThemeEngine::instance()->pixmap(QStringLiteral("ExecuteButton"));
    QPixmap faded(execute.size());
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, execute);
    }
    ui->executeButton->setDisabledPixmap(faded);

    setObjectName(QStringLiteral("TodoPopupWindow"));
}

TodoPopupWindow::~TodoPopupWindow() = default;

QList<PopupLook::Column> TodoPopupWindow::columns() const
{
    return {{ui->executeButton, "ExecuteButton", ui->executeLabel},
            {ui->deleteButton, "DeleteButton", ui->deleteLabel},
            {ui->editButton, "ModifyButton", ui->editLabel},
            {ui->doneButton, "ApplyButton", ui->doneLabel},
            {ui->notDoneButton, "NotDoneButton", ui->notDoneLabel}};
}

void TodoPopupWindow::setTodo(Tavix::Todo* task)
{
    d->todo = task;
}

Tavix::Todo* TodoPopupWindow::todo() const
{
    return d->todo;
}

void TodoPopupWindow::setEditButtonVisible(bool visible)
{
    d->editButtonVisible = visible;
}

// --- Showing ------------------------------------------------------------------------

void TodoPopupWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ui->widget->show();
    layOut();
}

void TodoPopupWindow::layOut()
{
    Tavix::Todo* task = d->todo;
    const bool done = task && task->is_done;
    bool executable = false;
    if (task && !done) {
        // Missing arguments still offer Execute: pressing it tells the user what is missing.
        switch (Tavix::UnifiedPluginManager::instance()->validate(task)) {
        case Tavix::UnifiedPluginManager::NoPlugins:
        case Tavix::UnifiedPluginManager::NoStarterForAction:
        case Tavix::UnifiedPluginManager::NoActionField:
        case Tavix::UnifiedPluginManager::NoFields:
        case Tavix::UnifiedPluginManager::AlreadyDone:
            break;
        default:
            executable = true;
        }
    }

    ui->executeButton->setVisible(executable);
    ui->executeLabel->setVisible(executable);
    showExecuting();
    ui->executeSpacer->setVisible(executable);
    ui->doneButton->setVisible(!done);
    ui->doneLabel->setVisible(!done);
    ui->notDoneButton->setVisible(done);
    ui->notDoneLabel->setVisible(done);
    ui->nextAsapSpacer->setVisible(d->editButtonVisible);
    ui->editButton->setVisible(d->editButtonVisible);
    ui->editLabel->setVisible(d->editButtonVisible);
    ui->deleteButton->setVisible(true);
    ui->deleteLabel->setVisible(true);
    ui->spacerLabel5->setVisible(true);

    const int columns = (executable ? 4 : 3) - (d->editButtonVisible ? 0 : 1);
    ui->widget->setFixedWidth(columns * ColumnWidth - SeparatorWidth);

    // The title is measured against the width the label has in this showing's panel.
    layout()->activate();
    ui->gridLayout_2->activate();
    const QString text = task ? task->readableFormatString() : QString();
    // Measured in the font the label draws with: labelFont unless a screen's style sheet
    // gives its labels another.
    ui->label->setText(PopupLook::fitTitle(text, QFontMetrics(ui->label->font()), ui->label->width()));
}

void TodoPopupWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->editButtonVisible = false;
}

void TodoPopupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        PopupLook::fitCaptions(columns());
    }
}

// --- Actions ------------------------------------------------------------------------

void TodoPopupWindow::buttonClicked()
{
    QObject* button = sender();
    if (!d->todo) {
        hide();
        if (button == ui->editButton)
            reportMissingTask();
        return;
    }
    // Execute, Done and Not Done act on a stored task: a computed occurrence of a series
    // becomes its stored instance first, as for Edit and Delete.
    const bool changesTask = button == ui->executeButton || button == ui->doneButton || button == ui->notDoneButton;
    if (changesTask && !d->todo->connector() && !makeOccurrenceReal()) {
        hide();
        return;
    }
    if (button == ui->executeButton)
        execute();
    else if (button == ui->doneButton)
        setDone(true);
    else if (button == ui->notDoneButton)
        setDone(false);
    else if (button == ui->deleteButton)
        deleteTodo();
    else if (button == ui->editButton)
        edit();
}

void TodoPopupWindow::execute()
{
    // Kept by its id: the task may be deleted before the outcome comes.
    const int taskId = d->todo->todo_id;
    if (d->executing.contains(taskId))
        return;
    d->executing.insert(taskId);
    showExecuting();
    Tavix::UnifiedPluginManager::instance()->execute(
        d->todo, this,
        [this, taskId](const Tavix::UnifiedPluginManager::Outcome& outcome) { finishExecution(taskId, outcome); });
}

void TodoPopupWindow::showExecuting()
{
    // A hidden popup may hold a task deleted meanwhile; it is laid out anew when shown.
    const bool busy = isVisible() && d->todo && d->executing.contains(d->todo->todo_id);
    ui->executeButton->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TodoPopupWindow::finishExecution(int taskId, const Tavix::UnifiedPluginManager::Outcome& outcome)
{
    d->executing.remove(taskId);
    Tavix::Todo* task = nullptr;
    {
        Tavix::StoreLocker locker;
        task = Tavix::Pool::instance()->todoById(taskId);
    }
    // The popup answers for the task while it shows it; closed meanwhile, or showing
    // another task, it is left as it is.
    const bool shown = task && isVisible() && d->todo == task;
    showExecuting();
    if (outcome.result == Tavix::UnifiedPluginManager::Executable) {
        if (task)
            markDone(task, true);
        if (shown)
            hide();
        return;
    }
    QWidget* screen = this;
    if (!shown) {
        Window* current = Window::currentWindow();
        screen = current ? current->topLevelWidget() : nullptr;
    }
    Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
    const QString text = host->resultText(outcome.result, task);
    // One message: a plug-in that told the user why gets no second box after its own.
    if (!outcome.title.isEmpty())
        Dialogs::information(screen, outcome.title, outcome.text);
    else if (outcome.result != Tavix::UnifiedPluginManager::StarterFailed || !outcome.told)
        Dialogs::warning(screen, tr("Error while executing task \n"), text);
    if (!outcome.endedOnItsPage)
        tWarning() << text;
    if (shown)
        hide();
}

// Writes the task's changes at once: the background service reads the database and
// would otherwise ring a task the user has just marked done or deleted.
void TodoPopupWindow::storeChanges()
{
    Tavix::Pool::instance()->synchronizeToDatabase();
}

void TodoPopupWindow::setDone(bool done)
{
    markDone(d->todo, done);
    hide();
}

void TodoPopupWindow::markDone(Tavix::Todo* task, bool done)
{
    Tavix::StoreLocker locker;
    task->is_done = done;
    task->modified();
    storeChanges();
}

void TodoPopupWindow::deleteTodo()
{
    // The question takes the panel's place, which would show round its edges: whatever
    // the answer, the popup goes when it is given.
    ui->widget->hide();
    const QMessageBox::StandardButton answer =
        Dialogs::question(this, tr("Task delete confirmation"), tr("Do you really want to delete this task?"));
    if (answer != QMessageBox::Yes) {
        hide();
        return;
    }
    if (!d->todo->connector() && !makeOccurrenceReal()) {
        hide();
        return;
    }
    Tavix::Recurrence* rule = d->todo->recurrence;
    if (rule && rule->is_active) {
        const QMessageBox::StandardButton alsoRule = Dialogs::question(
            this, tr("Recurrent task"), tr("This task is set as recurrent. Delete its recurrences with it?"));
        if (alsoRule == QMessageBox::Yes) {
            Tavix::StoreLocker locker;
            rule->setActive(false);
        }
    }
    {
        Tavix::StoreLocker locker;
        Tavix::Pool::instance()->deleteTodo(d->todo);
        storeChanges();
    }
    hide();
}

void TodoPopupWindow::edit()
{
    if (!d->todo->connector() && !makeOccurrenceReal()) {
        hide();
        return;
    }
    hide();
    Window* editor = TaskEditorEntry::open(d->todo, {}, Window::currentWindow());
    if (editor)
        connect(editor, &Window::hidden, this, &TodoPopupWindow::updateTodoView, Qt::UniqueConnection);
}

void TodoPopupWindow::reportMissingTask()
{
    tError() << "Todo pointer is NULL";
    showCannotLoadTask();
}

void TodoPopupWindow::showCannotLoadTask()
{
    Dialogs::information(this, tr("Unknown error"), tr("Cannot load task."));
}

bool TodoPopupWindow::makeOccurrenceReal()
{
    Tavix::Todo* occurrence = d->todo;
    Tavix::Recurrence* rule = occurrence->recurrence;
    if (rule) {
        Tavix::StoreLocker locker;
        Tavix::Pool* pool = Tavix::Pool::instance();
        // Up to just past the occurrence's end, as an instant: a wall time could fall
        // into a daylight-saving gap.
        pool->instanceTodos(occurrence->endDate(Tavix::Utc).addSecs(1), rule);
        pool->synchronizeToDatabase();
        const QDateTime start = occurrence->startDate(Tavix::Utc);
        const QDateTime end = occurrence->endDate(Tavix::Utc);
        for (Tavix::Todo* instance : *rule->todos) {
            if (instance->connector() && instance->startDate(Tavix::Utc) == start
                && instance->endDate(Tavix::Utc) == end) {
                d->todo = instance;
                return true;
            }
        }
    }
    // The occurrence belongs to the query that made it; nothing is done with it here.
    tWarning() << "No stored instance of the occurrence at" << occurrence->startDate(Tavix::Utc);
    showCannotLoadTask();
    return false;
}

void TodoPopupWindow::updateTodoColor(const QColor& color)
{
    if (!d->todo || (!d->todo->connector() && !makeOccurrenceReal())) {
        hide();
        return;
    }
    {
        Tavix::StoreLocker locker;
        d->todo->status = static_cast<int>(color.rgb());
        d->todo->modified();
        storeChanges();
    }
    emit updateTodoView();
    hide();
}
