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

using Running = std::pair<qint64, int>; // end, column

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
// by a task ended before it, else a new one.
void placeInOrder(const std::vector<qint64>& starts, const std::vector<qint64>& ends, Scratch& scratch,
                  QVector<TodoPlacement::Column>& result)
{
    const auto later = std::greater<Running>();
    std::vector<Running>& running = scratch.running; // a heap, the first to end on top
    std::vector<int>& freed = scratch.freed;         // a heap, the lowest column on top
    running.clear();
    freed.clear();
    int opened = 0;
    TodoPlacement::Column* column = result.data();
    for (size_t i = 0; i < starts.size(); ++i, ++column) {
        // A task overlaps a later one until its end: every task lasts, so one of the same
        // start always overlaps.
        while (!running.empty() && running.front().first <= starts[i]) {
            freed.push_back(running.front().second);
            std::push_heap(freed.begin(), freed.end(), std::greater<int>());
            std::pop_heap(running.begin(), running.end(), later);
            running.pop_back();
        }
        if (freed.empty()) {
            column->index = ++opened;
        } else {
            column->index = freed.front();
            std::pop_heap(freed.begin(), freed.end(), std::greater<int>());
            freed.pop_back();
        }
        running.emplace_back(ends[i], column->index);
        std::push_heap(running.begin(), running.end(), later);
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
    byStart.resize(size_t(n));
    qint64 longest = 0;
    for (int i = 0; i < n; ++i) {
        starts[i] = startOf(spans.at(i));
        ends[i] = effectiveEnd(spans.at(i));
        longest = qMax(longest, ends[i] - starts[i]);
    }
    // The tasks in order of their starts. A list's order need not be that: the tasks of
    // other zones stand at their own wall times.
    std::iota(byStart.begin(), byStart.end(), 0);
    if (std::is_sorted(starts.cbegin(), starts.cend())) {
        placeInOrder(starts, ends, scratch, result);
    } else {
        std::stable_sort(byStart.begin(), byStart.end(), [&starts](int a, int b) { return starts[a] < starts[b]; });
        placeInListOrder(starts, ends, byStart, longest, result);
    }
    // Chains of overlaps, in order of the starts: a chain ends where a task starts at or
    // after the end of every task before it. Its blocks share the highest column of any.
    Column* out = result.data();
    const int* order = byStart.data();
    int chainFirst = 0;
    qint64 chainEnd = ends[order[0]];
    int highest = 0;
    const auto closeChain = [&](int end) {
        const int group = order[chainFirst];
        for (int k = chainFirst; k < end; ++k) {
            Column& column = out[order[k]];
            column.group = group;
            column.count = highest;
        }
    };
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        if (k > chainFirst && starts[i] >= chainEnd && starts[i] != starts[order[k - 1]]) {
            closeChain(k);
            chainFirst = k;
            chainEnd = ends[i];
            highest = 0;
        }
        chainEnd = qMax(chainEnd, ends[i]);
        highest = qMax(highest, out[i].index);
    }
    closeChain(n);
    return result;
}
