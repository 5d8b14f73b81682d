#ifndef TAVIX_QCONTACT_H
#define TAVIX_QCONTACT_H

#include "ContactsGlobal.h"
#include "QContactDetail.h"

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

// The address book's contact: its local id, the label shown for it and its details
// (name, numbers, e-mail addresses) in the order they were saved.
namespace QtMobility {

using QContactLocalId = quint32;

class TAVIX_CONTACTS_EXPORT QContact
{
public:
    QContact() = default;
    QContact(QContactLocalId id, const QString& label) : m_localId(id), m_displayLabel(label) {}

    QContactLocalId localId() const { return m_localId; }
    void setLocalId(QContactLocalId id) { m_localId = id; }
    // The label set, else the first and last name.
    QString displayLabel() const;
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }

    QList<QContactDetail> details() const { return m_details.toList(); }
    QList<QContactDetail> details(const QString& definitionName) const;
    // The first detail of that definition; an empty one when there is none.
    QContactDetail detail(const QString& definitionName) const;
    // Adds the detail after the others.
    bool saveDetail(const QContactDetail& detail);

    bool operator==(const QContact& other) const
    {
        return m_localId == other.m_localId && m_displayLabel == other.m_displayLabel && m_details == other.m_details;
    }

private:
    QContactLocalId m_localId = 0;
    QString m_displayLabel;
    QVector<QContactDetail> m_details; // one block: a book holds many thousands
};

TAVIX_CONTACTS_EXPORT QDebug operator<<(QDebug debug, const QContact& contact);

} // namespace QtMobility

Q_DECLARE_METATYPE(QtMobility::QContact)

#endif
