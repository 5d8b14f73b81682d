#ifndef TAVIX_ADDRESSBOOK_H
#define TAVIX_ADDRESSBOOK_H

#include "ContactsGlobal.h"
#include "QContact.h"

#include <QList>
#include <QString>

// The process's address book, kept in memory: the program loads it from the user's vCard
// file at start, tests fill it. Every contact manager reads it. Used from the GUI thread.
class TAVIX_CONTACTS_EXPORT AddressBook
{
public:
    // Whether the "maemo5" back end is offered; true unless switched off.
    static bool isAvailable();
    static void setAvailable(bool available);

    // Stores the contact under the next free local id (from 1) and returns that id.
    static QtMobility::QContactLocalId add(QtMobility::QContact contact);
    static QList<QtMobility::QContact> contacts();
    static void clear();

    // Adds the cards of a vCard file. A card that cannot be read is logged as an error and
    // skipped; a missing file leaves the book as it is. The number of contacts added.
    static int loadVCardFile(const QString& path);
};

#endif
