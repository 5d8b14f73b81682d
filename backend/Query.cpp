#include "Query.h"

namespace Tavix {

Query::Query(QList<Todo*>* todoList, QList<Recurrence*>* recurrenceList)
    : todos(todoList)
    , recurrences(recurrenceList)
{
}

Query::~Query() = default;

} // namespace Tavix
