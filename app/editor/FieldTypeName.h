#ifndef TAVIX_FIELDTYPENAME_H
#define TAVIX_FIELDTYPENAME_H

#include <QString>

// A field type's name as choosers offer it: "<place>" becomes "place"; other names stay.
QString fieldTypeShownName(const QString& name);

#endif
