#ifndef TAVIX_QCONTACT_H
#define TAVIX_QCONTACT_H

#include <QMetaType>
#include <QString>

// The address book's contact as value providers hand it to the task editor: its local id
// and the label shown for it. The stand-in carries no further details.
namespace QtMobility {

using QContactLocalId = quint32;

class QContact
{
public:
    QContact() = default;
    QContact(QContactLocalId id, const QString& label) : m_localId(id), m_displayLabel(label) {}

    QContactLocalId localId() const { return m_localId; }
    void setLocalId(QContactLocalId id) { m_localId = id; }
    QString displayLabel() const { return m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }

    bool operator==(const QContact& other) const
    {
        return m_localId == other.m_localId && m_displayLabel == other.m_displayLabel;
    }

private:
    QContactLocalId m_localId = 0;
    QString m_displayLabel;
};

} // namespace QtMobility

Q_DECLARE_METATYPE(QtMobility::QContact)

#endif
