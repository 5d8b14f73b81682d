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

// Tasks next to one another in the list with one start and one end (a crowded hour's
// thousands): placed and closed into chains together, and each task's columns written once.
struct Run {
    qint64 start;
    qint64 end;
    int first;
    int count;
    int highest; // the highest column a task of the run takes
};

// Buffers of a placing, kept for the next one.
struct Scratch {
    std::vector<qint64> starts;
    std::vector<qint64> ends;
    std::vector<int> byStart;
    std::vector<Run> runs;
    std::vector<Running> running;
    std::vector<int> freed;
};

// Columns for runs in order of their starts, in one sweep: the tasks still running at a
// start overlap one another, so the lowest column none of them holds is the lowest one freed
// by a task ended before it, else a new one. The tasks of a run take their new columns
// together and are kept running as one.
void placeInOrder(std::vector<Run>& runs, Scratch& scratch, QVector<TodoPlacement::Column>& result)
{
    const auto later = [](const Running& a, const Running& b) { return a.end > b.end; };
    const auto lower = std::greater<int>();
    std::vector<Running>& running = scratch.running; // a heap, the first to end on top
    std::vector<int>& freed = scratch.freed;         // a heap, the lowest column on top
    running.clear();
    freed.clear();
    int opened = 0;
    TodoPlacement::Column* column = result.data();
    for (Run& run : runs) {
        // A task overlaps a later one until its end: every task lasts, so none of the run
        // ends before the others start.
        while (!running.empty() && running.front().end <= run.start) {
            const Running ended = running.front();
            std::pop_heap(running.begin(), running.end(), later);
            running.pop_back();
            for (int index = ended.first; index <= ended.last; ++index) {
                freed.push_back(index);
                std::push_heap(freed.begin(), freed.end(), lower);
            }
        }
        int i = run.first;
        const int end = run.first + run.count;
        run.highest = 0;
        for (; i < end && !freed.empty(); ++i) {
            column[i].index = freed.front();
            run.highest = qMax(run.highest, column[i].index);
            std::pop_heap(freed.begin(), freed.end(), lower);
            freed.pop_back();
            running.push_back(Running{run.end, column[i].index, column[i].index});
            std::push_heap(running.begin(), running.end(), later);
        }
        if (i < end) {
            const int first = opened + 1;
            for (; i < end; ++i)
                column[i].index = ++opened;
            run.highest = opened;
            running.push_back(Running{run.end, first, opened});
            std::push_heap(running.begin(), running.end(), later);
        }
    }
}

// Chains of overlaps among runs in order of their starts: a chain ends where a run starts
// at or after the end of every task before it. Its blocks share the highest column of any.
// A run holds the places first to first + count - 1 of the order of starts, which are the
// tasks order[place], or the places themselves where the list is in that order (no order).
void closeChains(const std::vector<Run>& runs, const int* order, QVector<TodoPlacement::Column>& result)
{
    TodoPlacement::Column* out = result.data();
    size_t chainFirst = 0;
    qint64 chainEnd = runs.front().end;
    int highest = 0;
    const auto closeChain = [&](size_t end) {
        const int first = runs[chainFirst].first;
        const int last = runs[end - 1].first + runs[end - 1].count;
        const int group = order ? order[first] : first;
        for (int place = first; place < last; ++place) {
            TodoPlacement::Column& column = out[order ? order[place] : place];
            column.group = group;
            column.count = highest;
        }
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        if (k > chainFirst && run.start >= chainEnd && run.start != runs[k - 1].start) {
            closeChain(k);
            chainFirst = k;
            chainEnd = run.end;
            highest = 0;
        }
        chainEnd = qMax(chainEnd, run.end);
        highest = qMax(highest, run.highest);
    }
    closeChain(runs.size());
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
    // The buffers stay for the next day: a crowded one fills megabytes, and fresh memory
    // costs more than the placing.
    thread_local Scratch scratch;
    // The list as runs of tasks of one start and end. A list in order of starts (as the
    // calendar's query sorts it) is placed run by run, with no look-up of where each task
    // stands.
    std::vector<Run>& runs = scratch.runs;
    runs.clear();
    bool sorted = true;
    const TaskSpan* span = spans.constData();
    for (int i = 0; i < n; ++i, ++span) {
        const qint64 start = startOf(*span);
        const qint64 end = effectiveEnd(*span);
        if (!runs.empty() && runs.back().start == start && runs.back().end == end) {
            ++runs.back().count;
            continue;
        }
        if (!runs.empty() && runs.back().start > start) {
            sorted = false;
            break;
        }
        runs.push_back(Run{start, end, i, 1, 0});
    }
    if (sorted) {
        placeInOrder(runs, scratch, result);
        closeChains(runs, nullptr, result);
        return result;
    }
    // A list's order need not be that of the starts: the tasks of other zones stand at their
    // own wall times. Each task's start and effective end are worked out once for the
    // comparisons.
    std::vector<qint64>& starts = scratch.starts;
    std::vector<qint64>& ends = scratch.ends;
    std::vector<int>& byStart = scratch.byStart;
    starts.resize(size_t(n));
    ends.resize(size_t(n));
    qint64 longest = 0;
    span = spans.constData();
    for (int i = 0; i < n; ++i, ++span) {
        starts[i] = startOf(*span);
        ends[i] = effectiveEnd(*span);
        longest = qMax(longest, ends[i] - starts[i]);
    }
    byStart.resize(size_t(n));
    std::iota(byStart.begin(), byStart.end(), 0);
    std::stable_sort(byStart.begin(), byStart.end(), [&starts](int a, int b) { return starts[a] < starts[b]; });
    placeInListOrder(starts, ends, byStart, longest, result);
    // The chains run over the order of starts, a task at a time.
    runs.clear();
    for (int place = 0; place < n; ++place) {
        const int i = byStart[size_t(place)];
        runs.push_back(Run{starts[size_t(i)], ends[size_t(i)], place, 1, result.at(i).index});
    }
    closeChains(runs, byStart.data(), result);
    return result;
}
