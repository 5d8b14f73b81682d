#ifndef TAVIX_TEST_TODOVIEWFIXTURE_H
#define TAVIX_TEST_TODOVIEWFIXTURE_H

#include "HomeFixture.h"
#include "TodoItemViewDelegate.h"
#include "TodoListView.h"
#include "TodoView.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QSignalSpy>

#include <algorithm>

// Task lists on a small store of the test's home folder.
namespace TodoViewFixture {

// The day the tests live on, at the given time.
inline QDateTime today(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 5, 12), QTime(hour, minute, second));
}

// Loads the store file written by HomeFixture::fillStore into the program's pool.
inline bool startPool()
{
    return Tavix::Pool::instance()->start();
}

inline TodoListView* listView(TodoView* view)
{
    return view->findChild<TodoListView*>(QStringLiteral("todoListView"));
}

// Runs the action and waits until a page is on show.
inline bool whenShown(TodoView* view, const std::function<void()>& action)
{
    QSignalSpy shown(view, &TodoView::pageShown);
    action();
    return shown.count() > 0 || shown.wait(10000);
}

// The notes of the tasks on the page, in row order.
inline QStringList shownNotes(TodoView* view)
{
    QStringList notes;
    QAbstractItemModel* model = listView(view)->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QVariant data = model->index(row, 0).data(Qt::DisplayRole);
        if (TodoItemViewDelegate::holds(data))
            notes << TodoItemViewDelegate::from(data).todo()->note;
    }
    return notes;
}

// The notes of the pool's live tasks, sorted.
inline QStringList storedNotes()
{
    QStringList notes;
    for (Tavix::Todo* task : qAsConst(*Tavix::Pool::instance()->todos)) {
        if (!task->is_deleted)
            notes << task->note;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

inline QAction* entry(TodoView* view, const char* name)
{
    return view->findChild<QAction*>(QLatin1String(name));
}

} // namespace TodoViewFixture

#endif
