#include "TodoPlacement.h"

#include <QVector>

#include <algorithm>
#include <numeric>

namespace {

QDateTime effectiveEnd(const TaskSpan& span)
{
    const QDateTime hourLater = span.start.addSecs(3600);
    if (span.undated || span.end <= hourLater)
        return hourLater;
    return span.end;
}

int root(QVector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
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
    QVector<Column> result;
    result.reserve(n);
    // Each task's start and effective end, worked out once for the comparisons.
    QVector<qint64> starts(n);
    QVector<qint64> ends(n);
    qint64 longest = 0;
    for (int i = 0; i < n; ++i) {
        starts[i] = spans.at(i).start.toMSecsSinceEpoch();
        ends[i] = effectiveEnd(spans.at(i)).toMSecsSinceEpoch();
        longest = qMax(longest, ends.at(i) - starts.at(i));
    }
    // The tasks in order of their starts (a list's order need not be: the tasks of other
    // zones stand at their own wall times). A task overlaps only tasks that start less
    // than the longest task's length before it and before its own end, so each task
    // looks at a short run of this order instead of every earlier task.
    QVector<int> byStart(n);
    std::iota(byStart.begin(), byStart.end(), 0);
    std::stable_sort(byStart.begin(), byStart.end(), [&starts](int a, int b) { return starts.at(a) < starts.at(b); });
    QVector<qint64> sortedStarts(n);
    for (int k = 0; k < n; ++k)
        sortedStarts[k] = starts.at(byStart.at(k));
    QVector<int> chain(n);
    std::iota(chain.begin(), chain.end(), 0);
    // Which columns the overlapping earlier tasks hold, marked with the asking task's
    // number: one buffer for every task.
    QVector<int> heldBy(n + 1, -1);
    QVector<int> earlier;
    for (int i = 0; i < n; ++i) {
        // Earlier tasks in list order, as the columns are handed out in that order.
        earlier.clear();
        const auto first = std::lower_bound(sortedStarts.cbegin(), sortedStarts.cend(), starts.at(i) - longest);
        const auto last = std::upper_bound(first, sortedStarts.cend(), qMax(starts.at(i), ends.at(i) - 1));
        for (auto it = first; it != last; ++it) {
            const int j = byStart.at(int(it - sortedStarts.cbegin()));
            if (j < i)
                earlier.append(j);
        }
        std::sort(earlier.begin(), earlier.end());
        int highestHeld = 0;
        for (const int j : qAsConst(earlier)) {
            if (!overlapping(starts.at(i), ends.at(i), starts.at(j), ends.at(j)))
                continue;
            const int held = result.at(j).index;
            heldBy[held] = i;
            highestHeld = qMax(highestHeld, held);
            chain[root(chain, j)] = root(chain, i);
        }
        Column column;
        while (column.index <= highestHeld && heldBy.at(column.index) == i)
            ++column.index;
        result.append(column);
    }
    QVector<int> highest(n, 1);
    for (int i = 0; i < n; ++i) {
        int& h = highest[root(chain, i)];
        h = qMax(h, result.at(i).index);
    }
    for (int i = 0; i < n; ++i) {
        result[i].group = root(chain, i);
        result[i].count = highest.at(result.at(i).group);
    }
    return result;
}
