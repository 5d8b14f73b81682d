#ifndef TAVIX_TASKSORTER_H
#define TAVIX_TASKSORTER_H

#include <QList>
#include <QString>

#include <functional>

namespace Tavix {

class Todo;

// Sorts tasks in one of the SortType orders. Each task's key (an instant or its display
// title) is computed once before sorting, never inside a comparison: building a title
// walks the task's fields, and a sort compares each task about log n times. Tasks with
// equal keys keep their order.
class TaskSorter
{
public:
    using TitleFunction = std::function<QString(const Todo*)>;

    // The display title of a task, as the title orders use it.
    static QString title(const Todo* task);

    // Sorts in the given order; any value outside the SortType range leaves the list as
    // it is. The title orders take their keys from titleOf (title() by default).
    static void sort(QList<Todo*>& tasks, int order, const TitleFunction& titleOf = TitleFunction());
    // Gives back the scratch space that the sorts by date keep for the next one: a program
    // at rest need not hold it (a megabyte and a half for 50,000 tasks).
    static void releaseScratch();
};

} // namespace Tavix

#endif
