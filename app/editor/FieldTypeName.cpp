/*
 * Strips one enclosing pair of angle brackets; "<>" gives an empty name.
 */
#include "FieldTypeName.h"

QString fieldTypeShownName(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>')))
        return name.mid(1, name.size() - 2);
    return name;
}
