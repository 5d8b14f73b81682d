#include "TodoPlacement.h"

#include <QVector>

#include <algorithm>
#include <numeric>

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

} // namespace

QVector<TodoPlacement::Column> TodoPlacement::columns(const QVector<TaskSpan>& spans)
{
    const int n = spans.size();
    QVector<Column> result(n);
    if (n == 0)
        return result;
    // Each task's start and effective end, worked out once for the comparisons.
    QVector<qint64> starts(n);
    QVector<qint64> ends(n);
    qint64 longest = 0;
    for (int i = 0; i < n; ++i) {
        starts[i] = startOf(spans.at(i));
        ends[i] = effectiveEnd(spans.at(i));
        longest = qMax(longest, ends.at(i) - starts.at(i));
    }
    // The tasks in order of their starts. A list's order need not be that: the tasks of
    // other zones stand at their own wall times.
    const bool ordered = std::is_sorted(starts.cbegin(), starts.cend());
    QVector<int> byStart(n);
    std::iota(byStart.begin(), byStart.end(), 0);
    if (!ordered)
        std::stable_sort(byStart.begin(), byStart.end(), [&starts](int a, int b) { return starts.at(a) < starts.at(b); });
    QVector<qint64> sortedStarts(n);
    for (int k = 0; k < n; ++k)
        sortedStarts[k] = starts.at(byStart.at(k));

    // Which columns the overlapping earlier tasks hold, marked with the asking task's
    // number: one buffer for every task.
    QVector<int> heldBy(n + 1, -1);
    // The tasks still running at the start of the one placed, for a list in order.
    QVector<int> running;
    for (int i = 0; i < n; ++i) {
        int highestHeld = 0;
        const auto hold = [&](int j) {
            if (!overlapping(starts.at(i), ends.at(i), starts.at(j), ends.at(j)))
                return false;
            const int held = result.at(j).index;
            heldBy[held] = i;
            highestHeld = qMax(highestHeld, held);
            return true;
        };
        if (ordered) {
            // A task ended before this one starts overlaps none after it either.
            int kept = 0;
            for (int k = 0; k < running.size(); ++k) {
                const int j = running.at(k);
                if (hold(j) || starts.at(j) == starts.at(i) || ends.at(j) > starts.at(i))
                    running[kept++] = j;
            }
            running.resize(kept);
            running.append(i);
        } else {
            // An overlapping task starts less than the longest task's length before this
            // one, and before its end (or with it).
            const auto first = std::lower_bound(sortedStarts.cbegin(), sortedStarts.cend(), starts.at(i) - longest);
            const auto last = std::upper_bound(first, sortedStarts.cend(), qMax(starts.at(i), ends.at(i) - 1));
            for (auto it = first; it != last; ++it) {
                const int j = byStart.at(int(it - sortedStarts.cbegin()));
                if (j < i)
                    hold(j);
            }
        }
        Column& column = result[i];
        while (column.index <= highestHeld && heldBy.at(column.index) == i)
            ++column.index;
    }
    // Chains of overlaps, in order of the starts: a chain ends where a task starts at or
    // after the end of every task before it. Its blocks share the highest column of any.
    int chainFirst = 0;
    qint64 chainEnd = ends.at(byStart.at(0));
    int highest = 0;
    const auto closeChain = [&](int end) {
        for (int k = chainFirst; k < end; ++k) {
            Column& column = result[byStart.at(k)];
            column.group = byStart.at(chainFirst);
            column.count = highest;
        }
    };
    for (int k = 0; k < n; ++k) {
        const int i = byStart.at(k);
        if (k > chainFirst && starts.at(i) >= chainEnd && starts.at(i) != starts.at(byStart.at(k - 1))) {
            closeChain(k);
            chainFirst = k;
            chainEnd = ends.at(i);
            highest = 0;
        }
        chainEnd = qMax(chainEnd, ends.at(i));
        highest = qMax(highest, result.at(i).index);
    }
    closeChain(n);
    return result;
}
