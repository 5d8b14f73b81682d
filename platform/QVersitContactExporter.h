#ifndef TAVIX_QVERSITCONTACTEXPORTER_H
#define TAVIX_QVERSITCONTACTEXPORTER_H

#include "QContact.h"
#include "QVersitDocument.h"

namespace QtMobility {

// Turns contacts into vCard documents: N and FN from the name, one TEL per number and one
// EMAIL per address, in the contact's order.
class TAVIX_CONTACTS_EXPORT QVersitContactExporter
{
public:
    bool exportContacts(const QList<QContact>& contacts, QVersitDocument::VersitType type);
    QList<QVersitDocument> documents() const { return m_documents; }

private:
    QList<QVersitDocument> m_documents;
};

} // namespace QtMobility

#endif
