#ifndef TAVIX_CONTACTLOOKUP_H
#define TAVIX_CONTACTLOOKUP_H

#include "QContact.h"
#include "QContactFilter.h"

#include <QStringList>
#include <QVariant>

namespace QtMobility {
class QContactManager;
}

// Finds the contacts a starter's argument refers to: the elements of a QVariantList, each
// "QCONTACTLOCALID:" followed by the contact's local id. The address book's manager is
// opened on the first lookup that finds the back end and reused after; it belongs to owner.
class ContactLookup
{
public:
    explicit ContactLookup(QObject* owner) : m_owner(owner) {}

    // The elements of the argument as texts; empty, with a warning, when there are none.
    static QStringList elements(const QVariant& argument);
    // The contact of one reference; false, with a warning, when the reference is malformed
    // or no such contact exists.
    bool findReference(const QString& reference, QtMobility::QContact* contact);
    // The first contact of the address book that the filter selects; false, without a
    // warning, when none does.
    bool findFirst(const QtMobility::QContactFilter& filter, QtMobility::QContact* contact);

    // The local id of a reference; 0 when it is not a well-formed one.
    static QtMobility::QContactLocalId parseReference(const QString& reference);

private:
    bool openManager();

    QObject* m_owner;
    QtMobility::QContactManager* m_manager = nullptr;
    QList<QtMobility::QContact> m_contacts;
};

#endif
