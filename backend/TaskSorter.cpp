#include "TaskSorter.h"

#include "SortType.h"
#include "Todo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Tavix {

namespace {

template<typename Key, typename KeyOf, typename Before>
void sortByKey(QList<Todo*>& tasks, KeyOf keyOf, Before before)
{
    std::vector<std::pair<Key, Todo*>> keyed;
    keyed.reserve(size_t(tasks.size()));
    for (Todo* task : qAsConst(tasks))
        keyed.emplace_back(keyOf(task), task);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&before](const std::pair<Key, Todo*>& a, const std::pair<Key, Todo*>& b) {
                         return before(a.first, b.first);
                     });
    for (int i = 0; i < tasks.size(); ++i)
        tasks[i] = keyed[size_t(i)].second;
}

// Stored dates are UTC, so their instants compare in the order of local times without
// any local-time conversion.
qint64 creationKey(const Todo* task)
{
    return task->creation_date.toMSecsSinceEpoch();
}

qint64 startKey(const Todo* task)
{
    return task->start_date.toMSecsSinceEpoch();
}

} // namespace

QString TaskSorter::title(const Todo* task)
{
    return task->readableFormatString();
}

void TaskSorter::sort(QList<Todo*>& tasks, int order, const TitleFunction& titleOf)
{
    const auto earlier = [](qint64 a, qint64 b) { return a < b; };
    const auto later = [](qint64 a, qint64 b) { return a > b; };
    const TitleFunction titleKey = titleOf ? titleOf : TitleFunction(&TaskSorter::title);
    switch (order) {
    case SortType::CreationDateDesc:
        sortByKey<qint64>(tasks, creationKey, later);
        break;
    case SortType::CreationDateAsc:
        sortByKey<qint64>(tasks, creationKey, earlier);
        break;
    case SortType::StartDateDesc:
        sortByKey<qint64>(tasks, startKey, later);
        break;
    case SortType::StartDateAsc:
        sortByKey<qint64>(tasks, startKey, earlier);
        break;
    case SortType::AlphabeticallyDesc:
        sortByKey<QString>(tasks, titleKey, [](const QString& a, const QString& b) { return b < a; });
        break;
    case SortType::AlphabeticallyAsc:
        sortByKey<QString>(tasks, titleKey, [](const QString& a, const QString& b) { return a < b; });
        break;
    default:
        break;
    }
}

} // namespace Tavix
