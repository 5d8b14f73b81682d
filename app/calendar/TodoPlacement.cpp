#include "TodoPlacement.h"

#include <QVector>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

namespace {

const qint64 HourMs = 3600 * 1000;

// A task without a start counts from the day's first instant.
qint64 startOf(const TaskSpan& span)
{
    return span.startMs == TaskSpan::NoTime ? 0 : span.startMs;
}

qint64 effectiveEnd(const TaskSpan& span)
{
    const qint64 hourLater = startOf(span) + HourMs;
    if (span.undated || span.endMs <= hourLater)
        return hourLater;
    return span.endMs;
}

// Starts and ends as milliseconds: a day of many tasks makes many comparisons.
bool overlapping(qint64 startA, qint64 endA, qint64 startB, qint64 endB)
{
    return startA == startB || qMax(startA, startB) < qMin(endA, endB);
}

// Tasks that hold the columns first to last and end together.
struct Running {
    qint64 end;
    int first;
    int last;
};

// Buffers of a placing, kept for the next one.
struct Scratch {
    std::vector<qint64> starts;
    std::vector<qint64> ends;
    std::vector<int> byStart;
    std::vector<Running> running;
    std::vector<int> freed;
};

// Columns for tasks in order of their starts, in one sweep: the tasks still running at a
// start overlap one another, so the lowest column none of them holds is the lowest one freed
// by a task ended before it, else a new one. Tasks of one start and end (a crowded hour)
// take their new columns together and are kept running as one.
void placeInOrder(const std::vector<qint64>& starts, const std::vector<qint64>& ends, Scratch& scratch,
                  QVector<TodoPlacement::Column>& result)
{
    const auto later = [](const Running& a, const Running& b) { return a.end > b.end; };
    const auto lower = std::greater<int>();
    std::vector<Running>& running = scratch.running; // a heap, the first to end on top
    std::vector<int>& freed = scratch.freed;         // a heap, the lowest column on top
    running.clear();
    freed.clear();
    int opened = 0;
    TodoPlacement::Column* column = result.data();
    const size_t n = starts.size();
    size_t i = 0;
    while (i < n) {
        // A task overlaps a later one until its end: every task lasts, so none of the run
        // below ends before the others start.
        while (!running.empty() && running.front().end <= starts[i]) {
            const Running ended = running.front();
            std::pop_heap(running.begin(), running.end(), later);
            running.pop_back();
            for (int index = ended.first; index <= ended.last; ++index) {
                freed.push_back(index);
                std::push_heap(freed.begin(), freed.end(), lower);
            }
        }
        size_t run = i + 1;
        while (run < n && starts[run] == starts[i] && ends[run] == ends[i])
            ++run;
        for (; i < run && !freed.empty(); ++i) {
            column[i].index = freed.front();
            std::pop_heap(freed.begin(), freed.end(), lower);
            freed.pop_back();
            running.push_back(Running{ends[i], column[i].index, column[i].index});
            std::push_heap(running.begin(), running.end(), later);
        }
        if (i < run) {
            const int first = opened + 1;
            for (; i < run; ++i)
                column[i].index = ++opened;
            running.push_back(Running{ends[run - 1], first, opened});
            std::push_heap(running.begin(), running.end(), later);
        }
    }
}

// Columns for a list not in order of starts, in the list's order: each task takes the
// lowest column that no overlapping task before it in the list holds.
void placeInListOrder(const std::vector<qint64>& starts, const std::vector<qint64>& ends,
                      const std::vector<int>& byStart, qint64 longest, QVector<TodoPlacement::Column>& result)
{
    const int n = int(starts.size());
    std::vector<qint64> sortedStarts(starts.size());
    for (int k = 0; k < n; ++k)
        sortedStarts[k] = starts[byStart[k]];
    // Which columns the overlapping earlier tasks hold, marked with the asking task's
    // number: one buffer for every task.
    QVector<int> heldBy(n + 1, -1);
    for (int i = 0; i < n; ++i) {
        int highestHeld = 0;
        // An overlapping task starts less than the longest task's length before this one,
        // and before its end (or with it).
        const auto first = std::lower_bound(sortedStarts.cbegin(), sortedStarts.cend(), starts[i] - longest);
        const auto last = std::upper_bound(first, sortedStarts.cend(), qMax(starts[i], ends[i] - 1));
        for (auto it = first; it != last; ++it) {
            const int j = byStart[size_t(it - sortedStarts.cbegin())];
            if (j < i && overlapping(starts[i], ends[i], starts[j], ends[j])) {
                const int held = result.at(j).index;
                heldBy[held] = i;
                highestHeld = qMax(highestHeld, held);
            }
        }
        TodoPlacement::Column& column = result[i];
        while (column.index <= highestHeld && heldBy.at(column.index) == i)
            ++column.index;
    }
}

// Chains of overlaps, in order of the starts (the k-th start is the task order(k)): a
// chain ends where a task starts at or after the end of every task before it. Its blocks
// share the highest column of any.
template<typename Order>
void closeChains(const std::vector<qint64>& starts, const std::vector<qint64>& ends, Order order,
                 QVector<TodoPlacement::Column>& result)
{
    const int n = int(starts.size());
    TodoPlacement::Column* out = result.data();
    int chainFirst = 0;
    qint64 chainEnd = ends[size_t(order(0))];
    int highest = 0;
    const auto closeChain = [&](int end) {
        const int group = order(chainFirst);
        for (int k = chainFirst; k < end; ++k) {
            TodoPlacement::Column& column = out[order(k)];
            column.group = group;
            column.count = highest;
        }
    };
    for (int k = 0; k < n; ++k) {
        const int i = order(k);
        if (k > chainFirst && starts[size_t(i)] >= chainEnd && starts[size_t(i)] != starts[size_t(order(k - 1))]) {
            closeChain(k);
            chainFirst = k;
            chainEnd = ends[size_t(i)];
            highest = 0;
        }
        chainEnd = qMax(chainEnd, ends[size_t(i)]);
        highest = qMax(highest, out[i].index);
    }
    closeChain(n);
}

} // namespace

QVector<TodoPlacement::Column> TodoPlacement::columns(const QVector<TaskSpan>& spans)
{
    const int n = spans.size();
    QVector<Column> result(n);
    if (n == 0)
        return result;
    // Each task's start and effective end, worked out once for the comparisons. The
    // buffers stay for the next day: a crowded one fills megabytes, and fresh memory
    // costs more than the placing.
    thread_local Scratch scratch;
    std::vector<qint64>& starts = scratch.starts;
    std::vector<qint64>& ends = scratch.ends;
    std::vector<int>& byStart = scratch.byStart;
    starts.resize(size_t(n));
    ends.resize(size_t(n));
    qint64 longest = 0;
    bool sorted = true;
    const TaskSpan* span = spans.constData();
    for (int i = 0; i < n; ++i, ++span) {
        starts[i] = startOf(*span);
        ends[i] = effectiveEnd(*span);
        longest = qMax(longest, ends[i] - starts[i]);
        sorted = sorted && (i == 0 || starts[i - 1] <= starts[i]);
    }
    // The tasks in order of their starts. A list's order need not be that: the tasks of
    // other zones stand at their own wall times. A list in that order (as the calendar's
    // query sorts it) needs no sorting and no look-up of where each task stands.
    if (sorted) {
        placeInOrder(starts, ends, scratch, result);
        closeChains(starts, ends, [](int k) { return k; }, result);
    } else {
        byStart.resize(size_t(n));
        std::iota(byStart.begin(), byStart.end(), 0);
        std::stable_sort(byStart.begin(), byStart.end(), [&starts](int a, int b) { return starts[a] < starts[b]; });
        placeInListOrder(starts, ends, byStart, longest, result);
        const int* order = byStart.data();
        closeChains(starts, ends, [order](int k) { return order[k]; }, result);
    }
    return result;
}
