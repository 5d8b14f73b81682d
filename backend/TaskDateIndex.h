#ifndef TAVIX_TASKDATEINDEX_H
#define TAVIX_TASKDATEINDEX_H

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <vector>

namespace Tavix {

class Todo;

// The pool's tasks in order of their start, so that a query bounded by dates reads the
// tasks near its bounds instead of the whole list. Tasks longer than a week, and those
// without readable dates, are kept aside and always read: the ordered part then needs to
// look back from a bound no further than a week.
//
// The index is made when a query first asks after a change: any change of a task's dates
// (Todo's setters) or of the pool's list (the pool's own paths, and a list whose size
// moved) makes it stale. The caller holds the store lock.
class TaskDateIndex
{
public:
    // A task's start or end, or the pool's list of tasks, changed.
    static void changed();

    explicit TaskDateIndex(const QList<Todo*>* list);

    // Whether the index is over this list.
    bool covers(const QList<Todo*>* list) const { return list == m_list; }
    // The tasks whose start-to-end span may touch [fromMs, toMs] (a few more may come:
    // every task kept aside), in the list's order.
    QList<Todo*> touching(qint64 fromMs, qint64 toMs);

private:
    // Sixteen bytes: an ordered task lasts at most LongestOrderedMs, which its length in
    // milliseconds holds.
    struct Entry {
        qint64 start;
        qint32 length;
        int position;
    };

    bool isStale() const;
    void rebuild();

    const QList<Todo*>* m_list;
    std::vector<Entry> m_ordered; // by start
    std::vector<int> m_aside;     // positions, ascending
    quint64 m_builtAt = 0;
    int m_builtSize = -1;

    static std::atomic<quint64> s_changes;
};

} // namespace Tavix

#endif
