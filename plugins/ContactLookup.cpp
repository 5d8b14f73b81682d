/*
 * Resolves a task's argument to contacts of the address book. A caller splits the argument with
 * elements, then passes one text to findReference or a filter to findFirst. Both lookups go
 * through openManager and share the manager it keeps; when opening fails nothing is kept, so the
 * next lookup tries again.
 */
#include "ContactLookup.h"
#include "QContactManager.h"

#include <QRegularExpression>

using namespace QtMobility;

QContactLocalId ContactLookup::parseReference(const QString& reference)
{
    // ASCII digits only: \d would also take other scripts' digits.
    static const QRegularExpression pattern(QStringLiteral("^QCONTACTLOCALID:([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(reference);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    // Digits alone do not make a valid id: "QCONTACTLOCALID:4294967296" matches the pattern but
    // exceeds 32 bits, so toUInt clears ok and the result is 0, the same as for a malformed text.
    const uint id = match.captured(1).toUInt(&ok, 10);
    return ok ? id : 0;
}

bool ContactLookup::openManager()
{
    if (!m_manager) {
        const QStringList available = QContactManager::availableManagers();
        qDebug() << "Available contact managers:" << available;
        if (available.contains(QStringLiteral("maemo5"))) {
            qDebug() << "Contact manager found";
            const QString uri = QContactManager::buildUri(QStringLiteral("maemo5"), {}, -1);
            qDebug() << "Contact manager URI:" << uri;
            m_manager = QContactManager::fromUri(uri, m_owner);
            if (!m_manager) {
                qWarning() << "Cannot create contact manager!";
                return false;
            }
        }
    }
    qDebug() << (m_manager ? 1 : 0) << "contact managers loaded";
    // Also reached when "maemo5" is not among the available managers, since the block above then
    // leaves the pointer null without returning.
    if (!m_manager) {
        qWarning() << "No active contact managers!";
        return false;
    }
    return true;
}

QStringList ContactLookup::elements(const QVariant& argument)
{
    QVariantList list;
    // Other types that convert, such as a QStringList, take the second branch; whatever does not
    // convert leaves the list empty.
    if (argument.userType() == QMetaType::QVariantList)
        list = argument.toList();
    else if (argument.canConvert<QVariantList>())
        list = argument.value<QVariantList>();
    if (list.isEmpty())
        qWarning() << "No arguments specified";
    QStringList texts;
    for (const QVariant& element : qAsConst(list))
        texts << element.toString();
    return texts;
}

bool ContactLookup::findReference(const QString& reference, QContact* contact)
{
    qDebug() << "ID string:" << reference;
    const QContactLocalId id = parseReference(reference);
    if (id == 0) {
        qWarning() << "Argument format invalid";
        return false;
    }
    if (!openManager())
        return false;
    qDebug() << "Loading contacts from" << m_manager->managerName() << "...";
    m_contacts = m_manager->contacts(QList<QContactLocalId>{id}, QContactFetchHint(), nullptr);
    qDebug() << m_contacts.size() << "contacts loaded.";
    if (m_contacts.isEmpty()) {
        qWarning() << "No contacts found.";
        return false;
    }
    *contact = m_contacts.first();
    return true;
}

bool ContactLookup::findFirst(const QContactFilter& filter, QContact* contact)
{
    if (!openManager())
        return false;
    // Finding nothing is an ordinary answer here and leaves *contact untouched: DialLauncher then
    // fills that same object with the typed number.
    const QList<QContact> found = m_manager->contacts(filter);
    if (found.isEmpty())
        return false;
    *contact = found.first();
    return true;
}
