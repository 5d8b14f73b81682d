#ifndef TAVIX_FIELDVALUESOURCE_H
#define TAVIX_FIELDVALUESOURCE_H

#include <QString>
#include <QVariantList>

#include <functional>

// Where the task editor gets the values it offers for a field: the value provider
// plug-ins of the field's type, asked with the typed prefix (contacts arrive as
// QtMobility::QContact values). The one call into the plug-in host lives in this file.
namespace FieldValueSource {

QVariantList values(int fieldTypeId, const QString& prefix);

// Tests: answer every later request with the function; an empty one restores the host.
using Provider = std::function<QVariantList(int fieldTypeId, const QString& prefix)>;
void setProvider(const Provider& provider);

} // namespace FieldValueSource

#endif
