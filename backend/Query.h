#ifndef TAVIX_QUERY_H
#define TAVIX_QUERY_H

#include "SortType.h"
#include "TavixTypes.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QThreadPool;

namespace Tavix {

class Field;
class FieldType;
class Recurrence;
class TaskDateIndex;
class Todo;

// The in-memory search over the pool's tasks: filters, one of six sort orders, pages of
// results, and the occurrences of recurring tasks computed inside a window.
//
// Made by Pool::newQuery() and freed by Pool::deleteQuery(). A caller writes the members
// it wants, calls execute() (or executeInBackground()) and reads results or batch(i) when
// queryFinished() arrives. Computed occurrences belong to the query: they live until its
// next execute() or its deletion.
//
// execute() holds the store lock for its whole run, so it may run on a worker thread
// while the GUI thread waits for queryFinished() before it touches the store again.
class Query : public QObject
{
    Q_OBJECT

public:
    Query(QList<Todo*>* todos, QList<Recurrence*>* recurrences);
    explicit Query(QList<Todo*>* todos);
    ~Query() override;

    QList<Todo*>* todos;                              // searched; the pool's, not owned
    QList<Todo*>* results;                            // the last run's, sorted
    int todo_id = UnsetId;                            // UnsetId: no id filter
    QMap<FieldType*, QList<QString>*>* field_filters; // search texts per field type
    QDateTime active_from;                            // start-to-end span touches [from, to]
    QDateTime active_to;
    QDateTime start_from;
    QDateTime start_to;
    QDateTime end_from;
    QDateTime end_to;
    QDateTime created_from;
    QDateTime created_to;
    QDateTime modified_from;
    QDateTime modified_to;
    int is_done = -1;                                 // -1 any, 0 undone, 1 done, else none
    int alarm_active = -1;                            // -1 any, 0 none active, 1 one active, else none
    int sort_order = SortType::CreationDateDesc;      // outside 0-5: order computed
    int batch_size = 0;                               // 0 or less: one page
    int batch_count = 0;                              // pages, computed by execute()
    QList<Recurrence*>* recurrences;                  // the pool's, not owned; may be null
    QList<Todo*>* occurrences;                        // computed by the last run, owned
    bool with_recurring = false;                      // occurrences that pass, before the tasks
    bool recurring_only = false;                      // the same without the pool's tasks
    bool occurrences_only = false;                    // exactly the occurrences, unfiltered
    bool next_only = false;                           // at most the next occurrence per rule
    Recurrence* recurrence = nullptr;                 // only this rule's occurrences
    int is_recurring = -1;                            // -1 any, 1 instances, 0 no instances
    QString contact_id;                               // set: a live field links the task to it
    TaskDateIndex* dateIndex = nullptr;               // the pool's, not owned; narrows an active span

    // Every filter back to "any"; sort_order and batch_size stay. Frees the list of every
    // field filter, and the occurrences of an earlier run.
    void reset();

    // Computes results and batch_count, then emits queryFinished() in this thread.
    void execute();
    // Runs execute() on a worker of the given thread pool (the global one by default).
    // queryFinished() reaches receivers of other threads through a queued connection; the
    // caller leaves the store and this query alone until it arrives.
    void executeInBackground(QThreadPool* threadPool = nullptr);

    // Page i of the results as a new list: empty for a page out of range, every result
    // when batch_size is 0 or less.
    QList<Todo*> batch(int index) const;

    // The filter tests of a candidate task.
    bool checkFields(Todo* task);
    bool checkFieldType(FieldType* type, QList<QString>* texts, QList<Field*>* fields);
    bool checkDates(Todo* task);
    bool checkFlags(Todo* task);

    // Appends the occurrences that fall into the active interval to occurrences; false
    // (with a warning) when the interval is not set.
    bool computeRecurringTodos();
    // The first date-time of the rule after the given one, with its time of day and time
    // spec; an invalid one when there is none.
    QDateTime nextOccurance(Recurrence* rule, QDateTime after);
    // Makes one occurrence: a dated copy of the sample, days later, linked to the rule and
    // owned by this query. The second task is not read.
    Todo* makeTodoFromSample(Todo* sample, Todo* unused, Recurrence* rule, int days);

signals:
    void queryFinished();

private:
    void init();
    void freeOccurrences();
    void clearFieldFilters();
    void computeRule(Recurrence* rule, qint64 fromMs, qint64 toMs);
    Todo* makeOccurrence(const Todo* sample, Recurrence* rule, int days, const QDateTime& now);

    // Every field copied for the occurrences, also those that a deleted field type has
    // taken off their occurrence and still remembers for an undelete.
    QList<Field*> m_copiedFields;
    // The time of the running execute(), which stamps its occurrences; invalid between runs.
    QDateTime m_runTime;
};

} // namespace Tavix

#endif
