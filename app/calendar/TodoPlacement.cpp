#include "TodoPlacement.h"

#include <QVector>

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

bool overlapping(const TaskSpan& a, const QDateTime& endA, const TaskSpan& b, const QDateTime& endB)
{
    return a.start == b.start || qMax(a.start, b.start) < qMin(endA, endB);
}

} // namespace

bool TodoPlacement::overlap(const TaskSpan& a, const TaskSpan& b)
{
    return overlapping(a, effectiveEnd(a), b, effectiveEnd(b));
}

QList<TodoPlacement::Column> TodoPlacement::columns(const QList<TaskSpan>& spans)
{
    const int n = spans.size();
    QList<Column> result;
    result.reserve(n);
    // Each task's effective end, worked out once for the n² comparisons.
    QVector<QDateTime> ends(n);
    for (int i = 0; i < n; ++i)
        ends[i] = effectiveEnd(spans.at(i));
    QVector<int> chain(n);
    std::iota(chain.begin(), chain.end(), 0);
    for (int i = 0; i < n; ++i) {
        QVector<bool> taken;
        for (int j = 0; j < i; ++j) {
            if (!overlapping(spans.at(i), ends.at(i), spans.at(j), ends.at(j)))
                continue;
            const int held = result.at(j).index;
            if (taken.size() < held)
                taken.resize(held);
            taken[held - 1] = true;
            chain[root(chain, j)] = root(chain, i);
        }
        Column column;
        while (column.index <= taken.size() && taken.at(column.index - 1))
            ++column.index;
        result.append(column);
    }
    QVector<int> highest(n, 1);
    for (int i = 0; i < n; ++i) {
        int& h = highest[root(chain, i)];
        h = qMax(h, result.at(i).index);
    }
    for (int i = 0; i < n; ++i)
        result[i].count = highest.at(root(chain, i));
    return result;
}
