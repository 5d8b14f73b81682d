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

} // namespace

bool TodoPlacement::overlap(const TaskSpan& a, const TaskSpan& b)
{
    if (a.start == b.start)
        return true;
    return qMax(a.start, b.start) < qMin(effectiveEnd(a), effectiveEnd(b));
}

QList<TodoPlacement::Column> TodoPlacement::columns(const QList<TaskSpan>& spans)
{
    const int n = spans.size();
    QList<Column> result;
    result.reserve(n);
    QVector<int> chain(n);
    std::iota(chain.begin(), chain.end(), 0);
    for (int i = 0; i < n; ++i) {
        QVector<bool> taken;
        for (int j = 0; j < i; ++j) {
            if (!overlap(spans.at(i), spans.at(j)))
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
