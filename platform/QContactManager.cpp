/*
 * Answers queries on the process's address book and builds and parses the addresses that name its
 * back end. A manager comes from fromUri(), which refuses other back ends and an unavailable book.
 * Availability is asked again at each query, so a manager made earlier finds nothing once the book
 * is gone.
 */
#include "QContactManager.h"
#include "AddressBook.h"

namespace QtMobility {

namespace {
const QString bookManagerName = QStringLiteral("maemo5");
const QString uriScheme = QStringLiteral("qtcontacts:");
} // namespace

QContactManager::QContactManager(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

QStringList QContactManager::availableManagers()
{
    QStringList names{QStringLiteral("invalid")};
    if (AddressBook::isAvailable())
        names.append(bookManagerName);
    return names;
}

// For "maemo5" with a=1 and version 2 the result is
// "qtcontacts:maemo5:a=1&implementationversion=2". A negative version is left out, and without
// parameters the address still ends in a colon.
QString QContactManager::buildUri(const QString& managerName, const QMap<QString, QString>& parameters,
                                  int implementationVersion)
{
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    if (implementationVersion >= 0)
        pairs.append(QStringLiteral("implementationversion=%1").arg(implementationVersion));
    return uriScheme + managerName + QLatin1Char(':') + pairs.join(QLatin1Char('&'));
}

QContactManager* QContactManager::fromUri(const QString& uri, QObject* parent)
{
    if (!uri.startsWith(uriScheme))
        return nullptr;
    // Takes the text up to the next colon, "maemo5" in "qtcontacts:maemo5:a=1"; the parameters
    // play no part in the choice.
    const QString name = uri.mid(uriScheme.size()).section(QLatin1Char(':'), 0, 0);
    if (name != bookManagerName || !AddressBook::isAvailable())
        return nullptr;
    return new QContactManager(name, parent);
}

QList<QContact> QContactManager::contacts(const QContactFilter& filter, const QList<QContactSortOrder>&,
                                          const QContactFetchHint&) const
{
    QList<QContact> found;
    if (!AddressBook::isAvailable())
        return found;
    const QList<QContact> all = AddressBook::contacts();
    for (const QContact& contact : all) {
        if (filter.matches(contact))
            found.append(contact);
    }
    return found;
}

QList<QContact> QContactManager::contacts(const QList<QContactLocalId>& localIds, const QContactFetchHint&,
                                          QMap<int, Error>* errorMap) const
{
    QList<QContact> found;
    // An unavailable book counts as an empty one, so each id asked for is reported as missing.
    const QList<QContact> all = AddressBook::isAvailable() ? AddressBook::contacts() : QList<QContact>();
    // An id asked for twice is found twice. The result can be shorter than localIds, so match
    // positions through errorMap, which is added to and not cleared here.
    for (int i = 0; i < localIds.size(); ++i) {
        auto it = std::find_if(all.cbegin(), all.cend(), [&](const QContact& c) { return c.localId() == localIds[i]; });
        if (it != all.cend())
            found.append(*it);
        else if (errorMap)
            errorMap->insert(i, DoesNotExistError);
    }
    return found;
}

} // namespace QtMobility
