#ifndef TAVIX_CHILDLIST_H
#define TAVIX_CHILDLIST_H

#include <QList>

namespace Tavix {

// A task's list of child records, held in place. It reads like the list pointer the
// records have always used (task->fields->append(field), *task->fields, a QList<Field*>*
// argument) and costs nothing beyond the list itself, which allocates only once it holds
// a child: most of a task's six lists stay empty for its whole life.
//
// It is not copyable, so that a copy meant as the task's own list cannot be made by
// mistake (auto list = task->fields).
template<typename Child>
class ChildList
{
public:
    using List = QList<Child*>;

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    // The list belongs to the task, not to the caller: a const task still hands it out
    // as the pointer member always did.
    List* operator->() const { return &m_list; }
    List& operator*() const { return m_list; }
    operator List*() const { return &m_list; }

private:
    mutable List m_list;
};

} // namespace Tavix

#endif
