#include "RecurrencePopup.h"

#include "ui_RecurrencePopup.h"

#include "NativeWindow.h"
#include "Pool.h"
#include "PopupLook.h"
#include "Recurrence.h"
#include "RecurrenceForm.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TavixLog.h"
#include "Todo.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

namespace {

const int PanelWidth = 290;

} // namespace

struct RecurrencePopupPrivate {
    Tavix::Todo* todo = nullptr;
    // Set by the first handled tap of a showing; later taps of that showing are ignored.
    bool handlingClick = false;
    // The menu actions this showing switched off, to switch on again when it ends.
    QList<QPointer<QAction>> disabledActions;
};

RecurrencePopup* RecurrencePopup::instance()
{
    static RecurrencePopup* popup = new RecurrencePopup;
    return popup;
}

RecurrencePopup::RecurrencePopup(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::RecurrencePopup)
    , d(new RecurrencePopupPrivate)
{
    ui->setupUi(this);
    Tavix::StoreReload::forgetOnReload(this, [this] { d->todo = nullptr; });
    // As in the alarm popup: no margin above or below the rows, the caption's gap whole.
    const QMargins sides = ui->verticalLayout_3->contentsMargins();
    ui->verticalLayout_3->setContentsMargins(sides.left(), 0, sides.right(), 0);

    PopupLook::setUpColumns(ui->widget, columns());
    ui->widget->setFixedWidth(PanelWidth);
    PopupLook::fitPanel(ui->widget, ui->layoutWidget_3);
    PopupLook::connectColumns(columns(), this, &RecurrencePopup::buttonClicked);
    PopupLook::styleSeparator(ui->spacerLabel2);
    PopupLook::styleTitle(ui->label_3);
}

RecurrencePopup::~RecurrencePopup() = default;

QList<PopupLook::Column> RecurrencePopup::columns() const
{
    return {{ui->disableButton_3, "NotDoneButton", ui->disableLabel_3},
            {ui->editRecurrenceButton, "RecurrenceButton", ui->editRecurrenceLabel}};
}

void RecurrencePopup::setTodo(Tavix::Todo* task)
{
    d->todo = task;
    const QString text = task ? task->readableFormatString() : QString();
    ui->label_3->setText(PopupLook::fitTitle(text, QFontMetrics(ui->label_3->font()), ui->label_3->width()));
}

void RecurrencePopup::saveTodosRecurrence()
{
}

void RecurrencePopup::mousePressEvent(QMouseEvent* event)
{
    if (!childAt(event->pos())) {
        emit hiding();
        hide();
    }
    QWidget::mousePressEvent(event);
}

namespace {

QMenuBar* menuBarOf(QWidget* widget)
{
    return widget->window()->findChild<QMenuBar*>();
}

} // namespace

void RecurrencePopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->disabledActions.clear();
    if (QMenuBar* menuBar = menuBarOf(this)) {
        const QList<QAction*> actions = menuBar->actions();
        for (QAction* action : actions) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                d->disabledActions << action;
            }
        }
    }
    d->handlingClick = false;
}

void RecurrencePopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only what this showing switched off comes back: an action that was off before
    // the popup stays off.
    for (QAction* action : qAsConst(d->disabledActions)) {
        if (action)
            action->setEnabled(true);
    }
    d->disabledActions.clear();
}

void RecurrencePopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        PopupLook::fitCaptions(columns());
        PopupLook::fitPanel(ui->widget, ui->layoutWidget_3);
    }
}

void RecurrencePopup::buttonClicked()
{
    if (d->handlingClick)
        return;
    d->handlingClick = true;
    QObject* button = sender();
    if (button == ui->editRecurrenceButton)
        editRecurrence();
    else if (button == ui->disableButton_3)
        disableRecurrence();
}

void RecurrencePopup::editRecurrence()
{
    hide();
    RecurrenceForm* form = RecurrenceForm::instance();
    auto* window = new NativeWindow<RecurrenceForm>(form, Window::currentWindow());
    form->setTodo(d->todo);
    connect(window, &Window::hidden, this, &RecurrencePopup::updateMainWindow, Qt::UniqueConnection);
    connect(window, &Window::hidden, this, &RecurrencePopup::saveTodosRecurrence, Qt::UniqueConnection);
    window->show();
}

void RecurrencePopup::disableRecurrence()
{
    {
        Tavix::StoreLocker locker;
        Tavix::Recurrence* rule = d->todo ? d->todo->recurrence : nullptr;
        if (rule) {
            rule->is_active = false;
            rule->modified();
            // Written at once: the background service reads the database and would go on
            // making instances of a repetition the user has just switched off.
            Tavix::Pool::instance()->synchronizeToDatabase();
        } else {
            tWarning() << "No recurrence to switch off on task" << (d->todo ? d->todo->todo_id : -1);
        }
    }
    emit hiding();
    emit updateMainWindow();
    hide();
}
