#ifndef TAVIX_ADDRESSBOOKFEED_H
#define TAVIX_ADDRESSBOOKFEED_H

#include "PluginInterfaces.h"
#include "QContact.h"

#include <QObject>

namespace QtMobility {
class QContactFilter;
class QContactManager;
}

// Supplies the address book's contacts as values of contact fields: the contacts whose
// name starts with the typed text.
class AddressBookFeed : public QObject, public ProviderPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.dravmoor.Tavix.Plugin.ProviderPluginInterface/1.0")
    Q_INTERFACES(ProviderPluginInterface)

public:
    AddressBookFeed();

    QWidget* configWidget() override { return nullptr; }
    QWidget* valueListWidget() override { return nullptr; }
    void update(QString prefix) override;
    QList<QVariant> values() override;
    QList<QVariant> values(unsigned int from, unsigned int count, QString prefix) override;
    int count(QString prefix) override;
    void setPrefetchSize(unsigned int size) override;
    ProviderIterator begin(QString prefix) override;
    ProviderIterator end(QString prefix) override;

private:
    static QtMobility::QContactFilter nameFilter(const QString& prefix);
    // Every manager's contacts matching filter, in manager order; false without a manager.
    bool fetch(const QString& prefix, const QtMobility::QContactFilter& filter, QList<QtMobility::QContact>* found,
               bool logCounts);

    QList<QtMobility::QContactManager*> m_managers;
    QList<QtMobility::QContact> m_contacts;
};

#endif
