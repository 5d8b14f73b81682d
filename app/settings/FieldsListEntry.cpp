/*
 * Converts between a list of field type ids and its dotted text. What fromIds() writes, read()
 * resolves in the same order, dropping ids without a type.
 */
#include "FieldsListEntry.h"

#include "FieldType.h"

#include <QStringList>

namespace FieldsListEntry {

QString fromIds(const QList<int>& ids)
{
    QString entry = QStringLiteral("0");
    for (int id : ids)
        entry += QStringLiteral(".%1").arg(id);
    return entry;
}

Reading read(const QString& entry, const QList<Tavix::FieldType*>& types)
{
    Reading reading;
    QStringList parts = entry.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (int i = 1; i < parts.size();) {
        const int id = parts.at(i).toInt(nullptr, 10);
        Tavix::FieldType* found = nullptr;
        for (Tavix::FieldType* type : types) {
            if (type->field_type_id == id) {
                found = type;
                break;
            }
        }
        if (found) {
            reading.types.append(found);
            ++i;
        } else {
            parts.removeAt(i);
        }
    }
    reading.entry = parts.join(QLatin1Char('.'));
    return reading;
}

} // namespace FieldsListEntry
