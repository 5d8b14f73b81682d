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

    // No real address book comes near this; a larger file is refused whole.
    static constexpr qint64 MaximumFileBytes = 20 * 1024 * 1024;

    // The contacts of a vCard file, numbered from 1, read without touching the book (any
    // thread may call it). A card that cannot be read is logged as an error with its line and skipped; a
    // file above MaximumFileBytes, or anything else than the user's regular file (a pipe, a
    // folder), is refused with one line (Tavix::UserFile); a missing file gives none.
    static QList<QtMobility::QContact> readVCardFile(const QString& path);
    // Adds the contacts under fresh local ids; the number added.
    static int addAll(const QList<QtMobility::QContact>& contacts);
    // Makes the book hold these contacts and no other, numbered from 1 in their order.
    static void replaceAll(QList<QtMobility::QContact> contacts);
    // Adds the cards of a vCard file (readVCardFile, then addAll).
    static int loadVCardFile(const QString& path);
};

#endif
