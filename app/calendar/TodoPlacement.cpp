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
    // Each task's start and effective end, worked out once for the n² comparisons.
    QVector<qint64> starts(n);
    QVector<qint64> ends(n);
    for (int i = 0; i < n; ++i) {
        starts[i] = spans.at(i).start.toMSecsSinceEpoch();
        ends[i] = effectiveEnd(spans.at(i)).toMSecsSinceEpoch();
    }
    QVector<int> chain(n);
    std::iota(chain.begin(), chain.end(), 0);
    // Which columns the overlapping earlier tasks hold, marked with the asking task's
    // number: one buffer for every task.
    QVector<int> heldBy(n + 1, -1);
    // Tasks come in order of their starts: then a task ended before another starts can
    // overlap none after it, and only the tasks still running need comparing.
    const bool ordered = std::is_sorted(starts.cbegin(), starts.cend());
    QVector<int> running;
    for (int i = 0; i < n; ++i) {
        int highestHeld = 0;
        const auto compare = [&](int j) {
            if (!overlapping(starts.at(i), ends.at(i), starts.at(j), ends.at(j)))
                return false;
            const int held = result.at(j).index;
            heldBy[held] = i;
            highestHeld = qMax(highestHeld, held);
            chain[root(chain, j)] = root(chain, i);
            return true;
        };
        if (ordered) {
            // Earlier tasks in their order, as the full comparison visits them.
            int kept = 0;
            for (int k = 0; k < running.size(); ++k) {
                const int j = running.at(k);
                if (compare(j) || starts.at(j) == starts.at(i) || ends.at(j) > starts.at(i))
                    running[kept++] = j;
            }
            running.resize(kept);
            running.append(i);
        } else {
            for (int j = 0; j < i; ++j)
                compare(j);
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
