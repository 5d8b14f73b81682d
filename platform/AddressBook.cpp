#include "AddressBook.h"
#include "QVersitWriter.h"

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
    book().lastId = 0;
}

int AddressBook::loadVCardFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("Address book %s cannot be read: %s", qPrintable(path), qPrintable(file.errorString()));
        return 0;
    }
    QStringList errors;
    const QList<QtMobility::QVersitDocument> cards = QtMobility::QVersitReader::read(file.readAll(), &errors);
    for (const QString& error : errors)
        qCritical("Address book %s: skipped %s", qPrintable(path), qPrintable(error));
    for (const auto& card : cards)
        add(QtMobility::QVersitReader::toContact(card));
    return cards.size();
}
