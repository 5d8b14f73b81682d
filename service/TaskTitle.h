#ifndef TAVIX_TASKTITLE_H
#define TAVIX_TASKTITLE_H

#include <QString>

namespace Tavix {
class DatabaseQuery;
class Todo;
} // namespace Tavix

// A stored task's title as the lists show it now: its format string with its live field
// values and its date told relative to today ("Tomorrow 12:30" of yesterday reads "Today
// 12:30"), for the service's windows and notes.
class TaskTitle
{
public:
    // Links the task's live fields, read from the store, to the loaded task.
    static void addFields(Tavix::DatabaseQuery* query, Tavix::Todo* todo);
    // The title of the task with the id; the stored note when it has none (or fallback
    // when the task cannot be read).
    static QString read(Tavix::DatabaseQuery* query, int todoId, const QString& fallback = QString());
};

#endif
