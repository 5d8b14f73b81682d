#ifndef TAVIX_PLUGININTERFACES_H
#define TAVIX_PLUGININTERFACES_H

// The contract between the main program's plug-in host and its plug-ins. Both sides are
// built from this one header: the layout of the classes and the order of their virtual
// operations must not change, or separately built plug-ins stop working.

#include <QDebug>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class QWidget;
class ProviderPluginInterface;

// Names a plug-in and says what it serves. Filled by the plug-in's constructor.
struct PluginIdentity
{
    QString name;
    QString version;
    QString author;
    int typeId = 0;                 // provider: the field type it supplies values for
    QString action;                 // starter: the action word it serves (any case)
    QList<int> requiredFieldTypes;  // starter: the field types execute() needs, in order
    int reserved = 0;
    unsigned int prefetchSize = 0;  // provider: handed to every iterator it makes
};

// The common part of both plug-in kinds. No virtual destructor: plug-in objects are never
// deleted through an interface pointer.
class AbstractPluginInterface
{
public:
    PluginIdentity identity;

    virtual QWidget* configWidget() = 0;
};

// A snapshot of one position of a provider's values, taken when it is built.
class ProviderIterator
{
public:
    ProviderIterator(ProviderPluginInterface* provider, unsigned int prefetchSize, int index, QString prefix);

    QList<QVariant> dataBuffer;
    int index;
    unsigned int prefetchSize;
    int itemCount = 0;
    ProviderPluginInterface* provider;
    QString prefix;
};

// Supplies values for one field type, for example address-book contacts for contact fields.
class ProviderPluginInterface : public AbstractPluginInterface
{
public:
    QWidget* configWidget() override = 0;
    virtual QWidget* valueListWidget() = 0;
    // Recomputes the stored value list for the text typed so far.
    virtual void update(QString prefix) = 0;
    // The stored list of the last update().
    virtual QList<QVariant> values() = 0;
    // At most count values from position from among those matching prefix.
    virtual QList<QVariant> values(unsigned int from, unsigned int count, QString prefix) = 0;
    // How many values match prefix; -1 when the provider cannot search.
    virtual int count(QString prefix) = 0;
    virtual void setPrefetchSize(unsigned int size) = 0;
    virtual ProviderIterator begin(QString prefix) = 0;
    virtual ProviderIterator end(QString prefix) = 0;
};

// Carries out a task's action, for example placing a call.
class StarterPluginInterface : public AbstractPluginInterface
{
public:
    QWidget* configWidget() override = 0;
    // arguments holds a QVariantList of the values of identity.requiredFieldTypes.
    // True when the action was started.
    virtual bool execute(QVariant arguments) = 0;
};

#define ProviderPluginInterface_iid "com.dravmoor.Tavix.Plugin.ProviderPluginInterface/1.0"
#define StarterPluginInterface_iid "com.dravmoor.Tavix.Plugin.StarterPluginInterface/1.0"

Q_DECLARE_INTERFACE(ProviderPluginInterface, ProviderPluginInterface_iid)
Q_DECLARE_INTERFACE(StarterPluginInterface, StarterPluginInterface_iid)

inline ProviderIterator::ProviderIterator(ProviderPluginInterface* provider, unsigned int prefetchSize, int index,
                                          QString prefix)
    : index(index)
    , prefetchSize(prefetchSize)
    , provider(provider)
    , prefix(prefix)
{
    if (provider) {
        // One value at the index, asked for without the prefix; only the count uses it.
        dataBuffer = provider->values(static_cast<unsigned int>(index), 1, QString());
        itemCount = provider->count(prefix);
    }
    qDebug() << "***** Constructor:";
    qDebug() << "Provider:" << static_cast<void*>(provider);
    qDebug() << "Prefetch size:" << prefetchSize;
    qDebug() << "Prefix:" << prefix;
    qDebug() << "Item count:" << itemCount;
    qDebug() << "Index:" << index;
    qDebug() << "Data buffer items:" << dataBuffer.count();
    qDebug() << "*****";
}

#endif
