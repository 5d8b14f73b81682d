#ifndef TAVIX_FIELDSLISTENTRY_H
#define TAVIX_FIELDSLISTENTRY_H

#include <QList>
#include <QString>

namespace Tavix {
class FieldType;
}

// One entry of the quick actions' field list: "0.1.2" is the action field followed by
// the ids of the action's field types, in the order the task editor adds them.
namespace FieldsListEntry {

// The entry for the ids: "0" followed by ".<id>" for each.
QString fromIds(const QList<int>& ids);

struct Reading
{
    // The field types the entry names, in entry order.
    QList<Tavix::FieldType*> types;
    // The entry without the ids that name no field type (the others as they were written).
    QString entry;
};

// Reads the entry against the list of field types. The leading element is skipped, an
// empty or non-numeric element reads as id 0, and each id finds the first type of it.
Reading read(const QString& entry, const QList<Tavix::FieldType*>& types);

} // namespace FieldsListEntry

#endif
