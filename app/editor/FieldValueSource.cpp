#include "FieldValueSource.h"

#include "TavixLog.h"

namespace FieldValueSource {

namespace {

Provider& provider()
{
    static Provider instance;
    return instance;
}

// The plug-in host's answer. Until the host is part of the program no provider is
// loaded, which is the host's own answer for a type without providers.
QVariantList hostValues(int fieldTypeId, const QString& prefix)
{
    Q_UNUSED(prefix)
    tWarning() << "No value provider for field type" << fieldTypeId;
    return QVariantList();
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
