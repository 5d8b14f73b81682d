#include "FieldValueSource.h"

#include "UnifiedPluginManager.h"

namespace FieldValueSource {

namespace {

Provider& provider()
{
    static Provider instance;
    return instance;
}

// What the loaded plug-ins offer for the field type; empty where no plug-in provides it.
QVariantList hostValues(int fieldTypeId, const QString& prefix)
{
    return Tavix::UnifiedPluginManager::instance()->values(fieldTypeId, prefix);
}

} // namespace

QVariantList values(int fieldTypeId, const QString& prefix)
{
    if (provider())
        return provider()(fieldTypeId, prefix);
    return hostValues(fieldTypeId, prefix);
}

void setProvider(const Provider& p)
{
    provider() = p;
}

} // namespace FieldValueSource
