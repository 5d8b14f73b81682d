/*
 * A function-local static lets only the first call register.
 */
#include "TavixResources.h"

#include <QtGlobal>

// Global, since Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerTavixResources()
{
    Q_INIT_RESOURCE(tavix_resources);
}

void Tavix::initResources()
{
    static const bool done = (registerTavixResources(), true);
    Q_UNUSED(done);
}
