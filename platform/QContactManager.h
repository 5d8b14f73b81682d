#ifndef TAVIX_QCONTACTMANAGER_H
#define TAVIX_QCONTACTMANAGER_H

#include "ContactsGlobal.h"
#include "QContact.h"
#include "QContactFilter.h"

#include <QMap>
#include <QObject>
#include <QStringList>

namespace QtMobility {

// A view of the process's address book (AddressBook) under the back end "maemo5",
// which is listed while the book is available.
class TAVIX_CONTACTS_EXPORT QContactManager : public QObject
{
    Q_OBJECT

public:
    enum Error { NoError = 0, DoesNotExistError = 1 };

    static QStringList availableManagers();
    // "qtcontacts:<name>:<key>=<value>&…", parameters in key order.
    static QString buildUri(const QString& managerName, const QMap<QString, QString>& parameters,
                            int implementationVersion = -1);
    // A manager for an address built by buildUri; null for an unknown or unavailable back end.
    static QContactManager* fromUri(const QString& uri, QObject* parent = nullptr);

    QString managerName() const { return m_name; }

    QList<QContact> contacts(const QContactFilter& filter, const QList<QContactSortOrder>& sortOrders = {},
                             const QContactFetchHint& fetchHint = QContactFetchHint()) const;
    // The contacts of those ids that exist, in the order asked; the others are marked
    // DoesNotExistError at their position in errorMap.
    QList<QContact> contacts(const QList<QContactLocalId>& localIds, const QContactFetchHint& fetchHint = QContactFetchHint(),
                             QMap<int, Error>* errorMap = nullptr) const;

private:
    QContactManager(const QString& name, QObject* parent);
    QString m_name;
};

} // namespace QtMobility

#endif
