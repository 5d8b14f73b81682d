#ifndef TAVIX_CONTACTLOOKUP_H
#define TAVIX_CONTACTLOOKUP_H

#include "QContact.h"

#include <QVariant>

namespace QtMobility {
class QContactManager;
}

// Finds the contact a starter's argument refers to: the first element of a QVariantList,
// "QCONTACTLOCALID:" followed by the contact's local id. The address book's manager is
// opened on the first lookup that finds the back end and reused after; it belongs to owner.
class ContactLookup
{
public:
    explicit ContactLookup(QObject* owner) : m_owner(owner) {}

    // False, with a warning, when the argument is malformed or no such contact exists.
    bool find(const QVariant& argument, QtMobility::QContact* contact);

    // The local id of a reference; 0 when it is not a well-formed one.
    static QtMobility::QContactLocalId parseReference(const QString& reference);

private:
    bool openManager();

    QObject* m_owner;
    QtMobility::QContactManager* m_manager = nullptr;
    QList<QtMobility::QContact> m_contacts;
};

#endif
