#ifndef TAVIX_QUERY_H
#define TAVIX_QUERY_H

#include <QList>
#include <QObject>

namespace Tavix {

class Recurrence;
class Todo;

// A filtered, sorted view of the pool's tasks.
class Query : public QObject
{
    Q_OBJECT

public:
    Query(QList<Todo*>* todos, QList<Recurrence*>* recurrences);
    ~Query() override;

    QList<Todo*>* todos;
    QList<Recurrence*>* recurrences;
};

} // namespace Tavix

#endif
