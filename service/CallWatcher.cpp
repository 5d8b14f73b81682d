/*
 * Turns two D-Bus signals into callReceived() and callFinished(), tied together by the channel's
 * object path. The constructor subscribes both slots; incomingCall() files each initiator under
 * its path, then looks one of them up in the address book and files the contact under the same
 * path. endOfCall() goes by the recorded initiators, not the contacts, so a call whose lookup
 * failed still gets its end reported.
 */
#include "CallWatcher.h"

#include "ChannelDetails.h"
#include "QContactDetailFilter.h"
#include "QContactManager.h"
#include "TavixLog.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

using QtMobility::QContact;
using QtMobility::QContactDetailFilter;
using QtMobility::QContactManager;
using QtMobility::QContactPhoneNumber;

const QString CallWatcher::NewChannelsPath = QStringLiteral("/org/freedesktop/Telepathy/Connection/ring/tel/ring");
const QString CallWatcher::NewChannelsInterface =
    QStringLiteral("org.freedesktop.Telepathy.Connection.Interface.Requests");
const QString CallWatcher::NewChannelsSignal = QStringLiteral("NewChannels");
const QString CallWatcher::CallEndedPath = QStringLiteral("/com/nokia/policy/telephony");
const QString CallWatcher::CallEndedInterface = QStringLiteral("com.nokia.policy.telephony");
const QString CallWatcher::CallEndedSignal = QStringLiteral("call_ended");
const QString CallWatcher::InitiatorProperty = QStringLiteral("org.freedesktop.Telepathy.Channel.InitiatorID");
const QString CallWatcher::ContactManagerName = QStringLiteral("maemo5");

CallWatcher::CallWatcher(QObject* parent)
    : QObject(parent)
    , newChannelsBus(new QDBusConnection(QDBusConnection::sessionBus()))
    , callEndedBus(new QDBusConnection(QDBusConnection::sessionBus()))
{
    // A queued connection can carry a contact only if its type is registered.
    qRegisterMetaType<QContact>();
    newChannelsBus->connect(QString(), NewChannelsPath, NewChannelsInterface, NewChannelsSignal, this,
                            SLOT(incomingCall(QDBusMessage)));
    callEndedBus->connect(QString(), CallEndedPath, CallEndedInterface, CallEndedSignal, this,
                          SLOT(endOfCall(QDBusMessage)));
}

CallWatcher::~CallWatcher()
{
    // These are handles to the shared session connection; deleting them does not close it for
    // others.
    delete newChannelsBus;
    delete callEndedBus;
}

void CallWatcher::incomingCall(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty()) {
        tWarning() << "Argument list is empty.";
        return;
    }
    // Only a list of channels is read: streaming an argument of another shape reads garbage.
    const QVariant& first = arguments.first();
    if (first.userType() != qMetaTypeId<QDBusArgument>()
        || first.value<QDBusArgument>().currentSignature() != QLatin1String(ChannelDetails::ListSignature)) {
        tWarning() << "Invalid argument format.";
        return;
    }
    // Const selects the reading overload of endArray(); on a non-const argument the writing one
    // would be called.
    const QDBusArgument channels = first.value<QDBusArgument>();
    QVariant initiator;
    QString path;
    channels.beginArray();
    while (!channels.atEnd()) {
        ChannelDetails details;
        channels >> details;
        // A channel without an initiator can be skipped here because its structure has already
        // been read whole, leaving the stream at the next one.
        const auto found = details.properties.constFind(InitiatorProperty);
        if (found == details.properties.cend())
            continue;
        // Later channels overwrite these two: with initiators on the first and second of three
        // channels, both paths are recorded but only the second is looked up.
        initiator = found.value();
        path = details.path;
        initiators.insert(path, initiator.toString());
    }
    channels.endArray();
    if (!initiator.isValid()) {
        tWarning() << "No initiators found.";
        return;
    }

    // From here on a return leaves the path in initiators without a contact in callers.
    if (!QContactManager::availableManagers().contains(ContactManagerName)) {
        tWarning() << "No available contact managers found.";
        return;
    }
    QContactManager* contacts = contactManager();
    if (!contacts) {
        tWarning() << "Cannot create contact manager!";
        return;
    }
    QContactDetailFilter filter;
    filter.setDetailDefinitionName(QContactPhoneNumber::DefinitionName, QContactPhoneNumber::FieldNumber);
    filter.setValue(initiator);
    const QList<QContact> found = contacts->contacts(filter);
    if (found.isEmpty()) {
        tWarning() << "No contacts found.";
        return;
    }
    callers.insert(path, found.first());
    emit callReceived(found.first());
}

void CallWatcher::endOfCall(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    for (const QVariant& argument : arguments) {
        if (argument.userType() != QMetaType::QString)
            continue;
        const QString path = argument.toString();
        if (!initiators.contains(path))
            continue;
        // For a path without a contact, value() gives a default-constructed one. Both entries go
        // after the signal, so a repeated end for the same path is ignored.
        const QContact caller = callers.value(path);
        emit callFinished(caller);
        initiators.remove(path);
        callers.remove(path);
    }
}

QContactManager* CallWatcher::contactManager()
{
    // A failed attempt leaves the pointer null, so the next call tries again. The manager is
    // created with this object as its parent.
    if (!manager)
        manager = QContactManager::fromUri(QContactManager::buildUri(ContactManagerName, {}, -1), this);
    return manager;
}
