#include "TaskSorter.h"

#include "SortType.h"
#include "Todo.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace Tavix {

namespace {

using Keyed = std::vector<std::pair<quint64, Todo*>>;

// A stable least-significant-digit radix sort on the keys: linear in the number of
// tasks, where a comparison sort would grow by n log n. buffer is scratch space.
void radixSort(Keyed& items, Keyed& buffer)
{
    quint64 highest = 0;
    for (const auto& item : items)
        highest |= item.first;
    constexpr int digitBits = 11;
    constexpr size_t buckets = size_t(1) << digitBits;
    buffer.resize(items.size());
    std::array<size_t, buckets> counts;
    for (int shift = 0; shift < 64 && (highest >> shift) != 0; shift += digitBits) {
        counts.fill(0);
        for (const auto& item : items)
            ++counts[(item.first >> shift) & (buckets - 1)];
        size_t position = 0;
        for (size_t& count : counts) {
            const size_t here = count;
            count = position;
            position += here;
        }
        for (const auto& item : items)
            buffer[counts[(item.first >> shift) & (buckets - 1)]++] = item;
        items.swap(buffer);
    }
}

// Sorts by a stored date, earliest first or latest first; equal dates keep their order.
// Stored dates are UTC, so their instants order local times as well, with no zone look-up.
void sortByInstant(QList<Todo*>& tasks, QDateTime Todo::*date, bool latestFirst)
{
    const int count = tasks.size();
    if (count < 2)
        return;
    // Scratch space kept per thread: a list of tens of thousands of tasks would otherwise
    // take fresh pages from the system on every sort.
    thread_local Keyed keyed;
    thread_local Keyed buffer;
    keyed.resize(size_t(count));
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 greatest = std::numeric_limits<qint64>::min();
    // A large store does not fit the cache: fetch each task's date a little ahead of use.
    constexpr int ahead = 64;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(&(tasks.at(i + ahead)->*date), 0, 3);
        Todo* task = tasks.at(i);
        // An unreadable date comes before every other, as an invalid QDateTime compares.
        const QDateTime& value = task->*date;
        const qint64 key = value.isValid() ? value.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        lowest = std::min(lowest, key);
        greatest = std::max(greatest, key);
        keyed[size_t(i)] = {quint64(key), task};
    }
    for (auto& item : keyed) {
        const qint64 key = qint64(item.first);
        item.first = latestFirst ? quint64(greatest) - quint64(key) : quint64(key) - quint64(lowest);
    }
    radixSort(keyed, buffer);
    for (int i = 0; i < count; ++i)
        tasks[i] = keyed[size_t(i)].second;
}

// Sorts by title, computing each one once; equal titles keep their order.
void sortByTitle(QList<Todo*>& tasks, const TaskSorter::TitleFunction& titleOf, bool descending)
{
    std::vector<std::pair<QString, Todo*>> keyed;
    keyed.reserve(size_t(tasks.size()));
    for (Todo* task : qAsConst(tasks))
        keyed.emplace_back(titleOf(task), task);
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (int i = 0; i < tasks.size(); ++i)
        tasks[i] = keyed[size_t(i)].second;
}

} // namespace

QString TaskSorter::title(const Todo* task)
{
    return task->readableFormatString();
}

void TaskSorter::sort(QList<Todo*>& tasks, int order, const TitleFunction& titleOf)
{
    switch (order) {
    case SortType::CreationDateDesc:
        sortByInstant(tasks, &Todo::creation_date, true);
        break;
    case SortType::CreationDateAsc:
        sortByInstant(tasks, &Todo::creation_date, false);
        break;
    case SortType::StartDateDesc:
        sortByInstant(tasks, &Todo::start_date, true);
        break;
    case SortType::StartDateAsc:
        sortByInstant(tasks, &Todo::start_date, false);
        break;
    case SortType::AlphabeticallyDesc:
    case SortType::AlphabeticallyAsc:
        sortByTitle(tasks, titleOf ? titleOf : TitleFunction(&TaskSorter::title),
                    order == SortType::AlphabeticallyDesc);
        break;
    default:
        break;
    }
}

} // namespace Tavix
