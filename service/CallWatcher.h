#ifndef TAVIX_CALLWATCHER_H
#define TAVIX_CALLWATCHER_H

#include "QContact.h"

#include <QHash>
#include <QObject>
#include <QString>

class QDBusConnection;
class QDBusMessage;

namespace QtMobility {
class QContactManager;
} // namespace QtMobility

// Tells the service when a call from a known caller starts and when it ends.
//
// It listens on the session bus for the telephony connection's "NewChannels" and the
// telephony policy's "call_ended", from any sender. A new channel that carries an
// initiator is recorded by its object path; the initiator of the last such channel of a
// signal is looked up as a phone number in the address book ("maemo5"), and the first
// contact found is announced by callReceived(). When "call_ended" names a recorded path
// (as a string argument), callFinished() carries that channel's contact, or an empty
// contact (local id 0) when none was found.
class CallWatcher : public QObject
{
    Q_OBJECT

public:
    static const QString NewChannelsPath;
    static const QString NewChannelsInterface;
    static const QString NewChannelsSignal;
    static const QString CallEndedPath;
    static const QString CallEndedInterface;
    static const QString CallEndedSignal;
    static const QString InitiatorProperty;
    static const QString ContactManagerName;

    explicit CallWatcher(QObject* parent = nullptr);
    ~CallWatcher() override;

signals:
    void callReceived(QtMobility::QContact contact);
    void callFinished(QtMobility::QContact contact);

private slots:
    void incomingCall(const QDBusMessage& message);
    void endOfCall(const QDBusMessage& message);

private:
    // The address book's manager, made on first use and kept; null when "maemo5" is not
    // offered or cannot be opened (logged).
    QtMobility::QContactManager* contactManager();

    QDBusConnection* newChannelsBus;
    QDBusConnection* callEndedBus;
    QHash<QString, QString> initiators;
    QHash<QString, QtMobility::QContact> callers;
    QtMobility::QContactManager* manager = nullptr;
};

#endif
