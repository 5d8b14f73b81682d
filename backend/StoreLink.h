#ifndef TAVIX_STORELINK_H
#define TAVIX_STORELINK_H

#include <QExplicitlySharedDataPointer>
#include <QPointer>
#include <QSharedData>

namespace Tavix {

class DatabaseConnector;
class Pool;

// The pool that lists a record and the connector that writes it, each guarded: it reads
// null once that object is gone. Records of the same pool and connector share one link,
// so that a record pays one pointer for both, not two guarded pointers: a store holds
// hundreds of thousands of records.
class StoreLink : public QSharedData
{
public:
    using Pointer = QExplicitlySharedDataPointer<const StoreLink>;

    // A link to the pair, shared with the records recently linked to the same pair on this
    // thread; null when both are null.
    static Pointer to(Pool* pool, DatabaseConnector* connector);

    Pool* pool() const;
    DatabaseConnector* connector() const;

private:
    StoreLink(Pool* pool, DatabaseConnector* connector);

    QPointer<QObject> m_pool;
    QPointer<QObject> m_connector;
};

} // namespace Tavix

#endif
