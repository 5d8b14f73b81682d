/*
 * Looks up contacts by name in the Maemo 5 address book and hands them out as QVariants. There are
 * two ways in: update() stores a result that the plain values() returns without searching, while
 * the ranged values() and count() search anew at each call and leave the stored result alone. The
 * iterators carry the prefetch size and prefix along with their position. Without a contact
 * manager, searches only log a warning and fail.
 */
#include "AddressBookFeed.h"
#include "QContactManager.h"

using namespace QtMobility;

namespace {

QList<QVariant> asValues(const QList<QContact>& contacts)
{
    QList<QVariant> values;
    values.reserve(contacts.size());
    for (const QContact& contact : contacts)
        values.append(QVariant::fromValue(contact));
    return values;
}

} // namespace

AddressBookFeed::AddressBookFeed()
{
    // Registers the type under its qualified name, so that it can also be looked up by that string
    // at run time.
    qRegisterMetaType<QContact>("QtMobility::QContact");
    const QStringList available = QContactManager::availableManagers();
    qDebug() << "Available contact managers:" << available;
    if (available.contains(QStringLiteral("maemo5"))) {
        qDebug() << "Contact manager found";
        // Version -1 means no particular version is asked for, so the URI carries none.
        const QString uri = QContactManager::buildUri(QStringLiteral("maemo5"), {}, -1);
        qDebug() << "Contact manager URI:" << uri;
        // The feed is passed as the parent, so the list holds plain pointers and nothing here
        // deletes them.
        if (QContactManager* manager = QContactManager::fromUri(uri, this))
            m_managers.append(manager);
        else
            qWarning() << "Cannot create contact manager!";
    }
    qDebug() << m_managers.size() << "contact managers loaded";

    identity.name = QStringLiteral("Qt Mobility Address Book Feed");
    identity.version = QStringLiteral("1.0");
    identity.author = QStringLiteral("Tavix developers");
    identity.typeId = 1;
    identity.reserved = 0;
    identity.prefetchSize = 10;
}

QContactFilter AddressBookFeed::nameFilter(const QString& prefix)
{
    // Splitting keeps empty parts: an empty prefix is one part, and "Ann " is two, "Ann" and "".
    const QStringList parts = prefix.split(QLatin1Char(' '));
    if (parts.size() == 1)
        return QContactName::match(prefix);
    // Two words are tried both ways round, so "Ann Lee" and "Lee Ann" find the same contact.
    if (parts.size() == 2)
        return QContactName::match(parts[0], parts[1]) | QContactName::match(parts[1], parts[0]);
    return QContactFilter();
}

bool AddressBookFeed::fetch(const QString& prefix, const QContactFilter& filter, QList<QContact>* found,
                            bool logCounts)
{
    if (m_managers.isEmpty()) {
        qWarning() << "No active contact managers!";
        return false;
    }
    qDebug() << "Searching prefix:" << prefix;
    for (QContactManager* manager : qAsConst(m_managers)) {
        qDebug() << "Loading contacts from" << manager->managerName() << "...";
        const QList<QContact> fetched = manager->contacts(filter, {}, QContactFetchHint());
        if (logCounts)
            qDebug() << fetched.size() << "contacts loaded.";
        // Appending leaves earlier entries in place, so callers pass in an empty list.
        found->append(fetched);
    }
    return true;
}

void AddressBookFeed::update(QString prefix)
{
    QList<QContact> found;
    // The search fills a local list first, so a failure leaves the contacts of the last successful
    // update in place.
    if (!fetch(prefix, nameFilter(prefix), &found, true))
        return;
    m_contacts = found;
    qDebug() << "Total number of contacts:" << m_contacts.size();
}

QList<QVariant> AddressBookFeed::values()
{
    return asValues(m_contacts);
}

QList<QVariant> AddressBookFeed::values(unsigned int from, unsigned int count, QString prefix)
{
    QList<QContact> found;
    if (!fetch(prefix, nameFilter(prefix), &found, false))
        return {};
    // An empty result ends here too, as even index 0 is then out of range.
    if (from >= unsigned(found.size())) {
        qWarning() << "From index is out of bounds.";
        return {};
    }
    if (count == 0) {
        qWarning() << "No items requested";
        return {};
    }
    // Clips the last page: with 12 found, from 10 and count 10, the length is min(10, 12 - 10) =
    // 2. The check above keeps from below the size, so the unsigned subtraction cannot wrap.
    const int length = int(qMin<unsigned int>(count, unsigned(found.size()) - from));
    return asValues(found.mid(int(from), length));
}

int AddressBookFeed::count(QString prefix)
{
    QList<QContact> found;
    // -1 tells a missing manager from a search without matches, which gives 0.
    if (!fetch(prefix, QContactName::match(prefix), &found, false))
        return -1;
    return found.size();
}

void AddressBookFeed::setPrefetchSize(unsigned int size)
{
    // Reaches iterators created from now on; until it is called they get the 10 set in the
    // constructor.
    identity.prefetchSize = size;
}

ProviderIterator AddressBookFeed::begin(QString prefix)
{
    return ProviderIterator(this, identity.prefetchSize, 0, prefix);
}

ProviderIterator AddressBookFeed::end(QString prefix)
{
    // The end position comes from a complete search, so a loop should fetch it once rather than at
    // every step.
    return ProviderIterator(this, identity.prefetchSize, count(prefix), prefix);
}
