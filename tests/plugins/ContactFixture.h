/*
 * Helpers for the plugin tests: one fills the process's address book, the other finds a built
 * plugin library.
 */
#ifndef TAVIX_TEST_CONTACTFIXTURE_H
#define TAVIX_TEST_CONTACTFIXTURE_H

#include "AddressBook.h"
#include "QContactDetail.h"

#include <QPluginLoader>
#include <QStringList>

// A contact of the process's address book, with its numbers and addresses.
inline QtMobility::QContactLocalId addContact(const QString& first, const QString& last,
                                              const QStringList& numbers = {}, const QStringList& addresses = {})
{
    QtMobility::QContact contact;
    QtMobility::QContactName name;
    name.setFirstName(first);
    name.setLastName(last);
    contact.saveDetail(name);
    for (const QString& n : numbers) {
        QtMobility::QContactPhoneNumber number;
        number.setNumber(n);
        contact.saveDetail(number);
    }
    for (const QString& a : addresses) {
        QtMobility::QContactEmailAddress address;
        address.setEmailAddress(a);
        contact.saveDetail(address);
    }
    // The id comes from the book, not from the contact built here.
    return AddressBook::add(contact);
}

inline QString pluginFile(const QString& name)
{
    // TAVIX_PLUGIN_DIR has to be a string literal, since it is joined to the rest at compile time;
    // "AddressBookFeed" gives libAddressBookFeed.so in that directory.
    return QStringLiteral(TAVIX_PLUGIN_DIR "/lib%1.so").arg(name);
}

#endif
