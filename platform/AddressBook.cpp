/*
 * Keeps one contact list for the whole process and hands out local ids from a counter beside it.
 * Reading a vCard file builds a separate list, which then enters the book through addAll(), with
 * new ids, or replaceAll(), numbered from 1. The shared state has no lock, so only the reading may
 * leave the book's thread.
 */
#include "AddressBook.h"
#include "QVersitWriter.h"

#include "UserFile.h"

#include <QFile>

using QtMobility::QContact;
using QtMobility::QContactLocalId;

namespace {

struct Book
{
    bool available = true;
    QContactLocalId lastId = 0;
    QList<QContact> contacts;
};

Book& book()
{
    static Book theBook;
    return theBook;
}

} // namespace

bool AddressBook::isAvailable()
{
    return book().available;
}

void AddressBook::setAvailable(bool available)
{
    book().available = available;
}

// The contact is a copy, so the caller's own object keeps its old id and learns the new one from
// the return value.
QContactLocalId AddressBook::add(QContact contact)
{
    contact.setLocalId(++book().lastId);
    book().contacts.append(contact);
    return contact.localId();
}

QList<QContact> AddressBook::contacts()
{
    return book().contacts;
}

void AddressBook::clear()
{
    book().contacts.clear();
    // Ids start at 1 again, so an id kept from before the clearing may later name another contact.
    book().lastId = 0;
}

QList<QContact> AddressBook::readVCardFile(const QString& path)
{
    QList<QContact> contacts;
    // Only the user's own regular file, opened without waiting on anything else at the path
    // and read card by card, never held whole; the file logs what it refuses.
    QFile file;
    if (Tavix::UserFile(path, MaximumFileBytes).open(&file) != Tavix::UserFile::Status::Ok)
        return contacts;
    QStringList errors;
    const bool complete = QtMobility::QVersitReader::read(
        &file,
        [&](const QtMobility::QVersitDocument& card) {
            contacts.append(QtMobility::QVersitReader::toContact(card));
            contacts.last().setLocalId(QContactLocalId(contacts.size()));
        },
        &errors);
    for (const QString& error : qAsConst(errors))
        qCritical("Address book %s: skipped %s", qPrintable(path), qPrintable(error));
    // The cards read before the failure are still returned.
    if (!complete)
        qCritical("Address book %s could not be read to its end: %s", qPrintable(path), qPrintable(file.errorString()));
    return contacts;
}

int AddressBook::addAll(const QList<QContact>& contacts)
{
    // Ids from the file are overwritten: with lastId at 5, contacts numbered 1 to 3 become 6 to 8.
    for (const QContact& contact : contacts)
        add(contact);
    return contacts.size();
}

void AddressBook::replaceAll(QList<QContact> contacts)
{
    for (int i = 0; i < contacts.size(); ++i) {
        if (contacts.at(i).localId() != QContactLocalId(i + 1)) // numbered already: no copy
            contacts[i].setLocalId(QContactLocalId(i + 1));
    }
    // The counter follows the new list, so after three contacts the next add() gives 4.
    book().lastId = QContactLocalId(contacts.size());
    book().contacts.swap(contacts);
}

int AddressBook::loadVCardFile(const QString& path)
{
    return addAll(readVCardFile(path));
}
