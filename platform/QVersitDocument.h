#ifndef TAVIX_QVERSITDOCUMENT_H
#define TAVIX_QVERSITDOCUMENT_H

#include "ContactsGlobal.h"

#include <QDebug>
#include <QList>
#include <QStringList>

namespace QtMobility {

// One property of a card: its name and its value, split into components for the
// structured ones (N holds family and given name).
struct TAVIX_CONTACTS_EXPORT QVersitProperty
{
    QString name;
    QStringList values;

    bool operator==(const QVersitProperty& other) const { return name == other.name && values == other.values; }
};

// One vCard.
class TAVIX_CONTACTS_EXPORT QVersitDocument
{
public:
    enum VersitType { InvalidType = 0, VCard21Type = 1, VCard30Type = 2 };

    QVersitDocument() = default;
    explicit QVersitDocument(VersitType type) : m_type(type) {}

    VersitType type() const { return m_type; }
    QList<QVersitProperty> properties() const { return m_properties; }
    void addProperty(const QVersitProperty& property) { m_properties.append(property); }

private:
    VersitType m_type = InvalidType;
    QList<QVersitProperty> m_properties;
};

TAVIX_CONTACTS_EXPORT QDebug operator<<(QDebug debug, const QVersitDocument& document);

} // namespace QtMobility

#endif
