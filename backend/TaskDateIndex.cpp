/*
 * Answers date-range queries from a vector of tasks sorted by start, rebuilt lazily inside
 * touching(). One counter shared by all indexes, together with the list's size, tells whether the
 * built order still holds. Entries carry positions in the list, not tasks, so results can be put
 * back in list order, and they are valid only for the list as it was last built.
 */
#include "TaskDateIndex.h"

#include "Todo.h"

#include <algorithm>
#include <limits>

namespace Tavix {

namespace {

// Longer tasks are kept aside: the ordered part looks back this far from a query's start.
const qint64 LongestOrderedMs = 7LL * 24 * 3600 * 1000;
// A week is 604,800,000 ms, against a limit of 2,147,483,647.
static_assert(LongestOrderedMs <= std::numeric_limits<qint32>::max(), "an ordered task's length fits its entry");

} // namespace

// Starts at one, so that a new index (built at zero) is stale.
std::atomic<quint64> TaskDateIndex::s_changes{1};

void TaskDateIndex::changed()
{
    s_changes.fetch_add(1, std::memory_order_relaxed);
}

TaskDateIndex::TaskDateIndex(const QList<Todo*>* list)
    : m_list(list)
{
}

bool TaskDateIndex::isStale() const
{
    return m_builtAt != s_changes.load(std::memory_order_relaxed) || m_builtSize != m_list->size();
}

void TaskDateIndex::rebuild()
{
    // Read before the dates, so that a change counted during the build leaves the index stale.
    m_builtAt = s_changes.load(std::memory_order_relaxed);
    m_builtSize = m_list->size();
    m_ordered.clear();
    m_aside.clear();
    m_ordered.reserve(size_t(m_builtSize));
    for (int position = 0; position < m_builtSize; ++position) {
        const Todo* task = m_list->at(position);
        if (task->start_date.isValid() && task->end_date.isValid()) {
            const qint64 start = task->start_date.toMSecsSinceEpoch();
            const qint64 end = task->end_date.toMSecsSinceEpoch();
            // A task that ends before it starts goes aside too, where no query can miss it.
            if (end >= start && end - start <= LongestOrderedMs) {
                m_ordered.push_back(Entry{start, qint32(end - start), position});
                continue;
            }
        }
        m_aside.push_back(position);
    }
    std::sort(m_ordered.begin(), m_ordered.end(),
              [](const Entry& a, const Entry& b) { return a.start < b.start; });
}

QList<Todo*> TaskDateIndex::touching(qint64 fromMs, qint64 toMs)
{
    if (isStale())
        rebuild();
    std::vector<int> positions = m_aside;
    // A task of at most a week that still reaches fromMs started no earlier than a week before it,
    // so the search can begin there.
    const auto first = std::lower_bound(m_ordered.cbegin(), m_ordered.cend(), fromMs - LongestOrderedMs,
                                        [](const Entry& entry, qint64 at) { return entry.start < at; });
    for (auto it = first; it != m_ordered.cend() && it->start <= toMs; ++it) {
        if (it->start + it->length >= fromMs)
            positions.push_back(it->position);
    }
    // In the list's order, as a walk of the whole list finds them.
    std::sort(positions.begin(), positions.end());
    QList<Todo*> tasks;
    tasks.reserve(int(positions.size()));
    for (int position : positions)
        tasks.append(m_list->at(position));
    return tasks;
}

} // namespace Tavix
