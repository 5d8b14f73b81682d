#include "StoreReload.h"

namespace Tavix {

StoreReload* StoreReload::notifier()
{
    // Never deleted: holders may disconnect from it on their own way out at any time.
    static StoreReload* notifier = new StoreReload;
    return notifier;
}

} // namespace Tavix
