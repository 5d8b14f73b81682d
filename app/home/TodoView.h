#ifndef TAVIX_TODOVIEW_H
#define TAVIX_TODOVIEW_H

#include "SortType.h"
#include "TodoViewDataset.h"

#include <QModelIndex>
#include <QWidget>

#include <memory>

class TodoListView;
class TodoModel;
struct TodoViewPrivate;

namespace Tavix {
class Query;
class Todo;
}

namespace Ui {
class TodoView;
}

using Tavix::Todo;

// The screen that lists the tasks of one kind (TodoViewDataset), one page at a time.
// Every refresh runs a query on the thread pool; its result fills the page and the
// window title gets the page's range ("Tasks  (0-50)"). The window menu turns pages,
// opens the sort, display, page-size and clean-up choices and makes new tasks; a tap on
// a row opens the task's actions, or in the strip along the right edge its editor.
//
// A clean-up reaches the database file at once; other changes to the store made here
// (new tasks, deletions) at the latest when the window hides.
class TodoView : public QWidget
{
    Q_OBJECT

public:
    // noBackground keeps the background picture from being painted.
    explicit TodoView(QWidget* parent = nullptr, bool noBackground = false);
    ~TodoView() override;

    // Shows the kind (a TodoViewDataset::Value) on the current page. The caller sets the
    // window title first. Another value refreshes like Things and keeps the object name.
    void setDataset(int dataset);
    int dataset() const;

    // Gives a Custom list its query; the giver keeps it. Null shows the hint "Pick a page
    // from the side menu." on a plain background until the next refresh.
    void setQuery(Tavix::Query* query);
    Tavix::Query* query() const;

    int currentPage() const;
    int lastPage() const;

    // The text painted over the list ("No tasks to show.", "Pick a page from the side
    // menu."), empty when none, and whether the background picture is painted.
    QString hintText() const;
    bool paintsBackground() const;

    // The open interval of list-window x in which a tap opens the editor directly.
    QPair<int, int> editStrip() const;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void todoClicked(Todo* task);
    // A page was put on show (after a refresh or a page turn).
    void pageShown();

public slots:
    void switchToLandscapeMode();
    void switchToPortraitMode();

private slots:
    void undoButtonClicked();
    void todoClickedSlot(Todo* task);
    void deleteTodo(Todo* task);
    // Ends the delayed delete. It hides QObject's slot of the same name on purpose:
    // connect to it by member pointer.
    void deleteLater();
    void newTodoRequested();

    void getTodos();
    void queryFinishedCb();
    void createFormView(Todo* task);

    void sortTodos();
    void sortOptionClicked(const QModelIndex& index);
    void updateSortButtonText(Tavix::SortType::Value sortType);

    void displayFilter();
    void displayOptionClicked(const QModelIndex& index);

    void taskListCleanup();
    void cleanupOptionClicked(const QModelIndex& index);

    void selectBatchSize();
    void batchOptionClicked(const QModelIndex& index);

    void nextBatch();
    void previousBatch();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void startRun();
    void showBatch();
    void renewTitle();
    void watchQuery(Tavix::Query* query);
    void freeOwnQuery();
    QWidget* openOptionDialog(const QString& title, const QStringList& rows, void (TodoView::*slot)(const QModelIndex&));
    bool closeOptionDialog();
    void cleanUp(int rule);

    std::unique_ptr<Ui::TodoView> ui;
    TodoListView* todoListView = nullptr;
    std::unique_ptr<TodoViewPrivate> d;
};

#endif
