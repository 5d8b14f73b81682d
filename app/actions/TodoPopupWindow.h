#ifndef TAVIX_TODOPOPUPWINDOW_H
#define TAVIX_TODOPOPUPWINDOW_H

#include "LogicalWindow.h"
#include "PopupLook.h"
#include "PopupManager.h"
#include "UnifiedPluginManager.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace Tavix {
class Todo;
}

namespace Ui {
class TodoPopupWindow;
}

struct TodoPopupWindowPrivate;

// The menu of actions on one task that opens when the user taps the task in a list or
// in the calendar: Execute (only when the task's action can run), Delete, Edit (only
// when the opener asks for it) and Done or Not Done. Every action hides the popup when
// it has run, which closes it. One popup per process.
//
// A view opens it through open(), which blocks input until the popup is shown, sets
// the task, shows the popup over the current window and makes the view reload when the
// popup closes and after an edit:
//     TodoPopupWindow::open(task, false, this, &TodoView::getTodos);
class TodoPopupWindow : public QWidget
{
    Q_OBJECT

public:
    // The popup, made without a parent on the first call and never destroyed.
    static TodoPopupWindow* instance();
    // The popup where it was made already, else null: asking about it makes none.
    static TodoPopupWindow* existing();

    explicit TodoPopupWindow(QWidget* parent = nullptr);
    ~TodoPopupWindow() override;

    // The task the actions work on; not owned, it must live while the popup is open.
    void setTodo(Tavix::Todo* task);
    Tavix::Todo* todo() const;
    // Whether the next showing offers Edit; hiding the popup clears it.
    void setEditButtonVisible(bool visible);

    // The opening of the views: the list passes withEdit false, the calendar true.
    // reload runs when the popup's carrying window hides and on updateTodoView().
    template<class View>
    static void open(Tavix::Todo* task, bool withEdit, View* view, void (View::*reload)())
    {
        TodoPopupWindow* popup = showFor(task, withEdit);
        if (LogicalWindow* carrier = PopupManager::currentPopupWindow())
            QObject::connect(carrier, &Window::hidden, view, reload, Qt::UniqueConnection);
        QObject::connect(popup, &TodoPopupWindow::updateTodoView, view, reload, Qt::UniqueConnection);
    }

signals:
    // The opening view should load its tasks again.
    void updateTodoView();

public slots:
    // Stores the colour in the task as its ARGB value, then asks the view to reload.
    void updateTodoColor(const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void buttonClicked();

private:
    static TodoPopupWindow* showFor(Tavix::Todo* task, bool withEdit);
    QList<PopupLook::Column> columns() const;
    void layOut();
    void execute();
    // Execute off and a busy pointer while the shown task's action starts.
    void showExecuting();
    void finishExecution(int taskId, const Tavix::UnifiedPluginManager::Outcome& outcome);
    void setDone(bool done);
    void markDone(Tavix::Todo* task, bool done);
    void deleteTodo();
    void edit();
    void reportMissingTask();
    void showCannotLoadTask();
    // Turns a computed occurrence of a recurring task into its real, stored instance and
    // makes that the popup's task. False, after telling the user, when none results.
    bool makeOccurrenceReal();
    void storeChanges();

    std::unique_ptr<Ui::TodoPopupWindow> ui;
    std::unique_ptr<TodoPopupWindowPrivate> d;
};

#endif
