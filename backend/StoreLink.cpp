#include "StoreLink.h"

#include "DatabaseConnector.h"
#include "Pool.h"

namespace Tavix {

StoreLink::StoreLink(Pool* pool, DatabaseConnector* connector)
    : m_pool(pool)
    , m_connector(connector)
{
}

StoreLink::Pointer StoreLink::to(Pool* pool, DatabaseConnector* connector)
{
    if (!pool && !connector)
        return Pointer();
    // Records are made and adopted by the thousand with the same pair: the few pairs used
    // last on this thread are looked up first.
    thread_local Pointer recent[4];
    thread_local int next = 0;
    for (const Pointer& link : recent) {
        if (link && link->pool() == pool && link->connector() == connector)
            return link;
    }
    const Pointer made(new StoreLink(pool, connector));
    recent[next] = made;
    next = (next + 1) % 4;
    return made;
}

Pool* StoreLink::pool() const
{
    return static_cast<Pool*>(m_pool.data());
}

DatabaseConnector* StoreLink::connector() const
{
    return static_cast<DatabaseConnector*>(m_connector.data());
}

} // namespace Tavix
