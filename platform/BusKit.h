#ifndef TAVIX_BUSKIT_H
#define TAVIX_BUSKIT_H

#include <QString>
#include <QtPlugin>

// What the bus plug-in (libtavix-bus.so) does: the calls on D-Bus that the programs and the
// mail launcher make now and then, kept out of their start so that the bus libraries load
// with the first call.
class BusKit
{
public:
    virtual ~BusKit() = default;

    // A note to the phone's note service on the system bus, else to the desktop's
    // notification service on the session bus, each call waiting at most timeoutMs. True
    // when one of them took it.
    virtual bool sendNote(const QString& text, int timeoutMs) = 0;
    // The same for a note that stays until the user confirms it with "OK".
    virtual bool sendNoteDialog(const QString& text, int timeoutMs) = 0;

    // Whether someone owns the phone's mail service ("com.nokia.modest") on the system bus.
    virtual bool mailServiceAvailable() = 0;
    // Asks the phone's mail service to start a message to the "mailto:" URL, waiting at most
    // timeoutMs; false with the bus's error name and message when it does not.
    virtual bool sendMailTo(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage) = 0;
};

#define BusKit_iid "com.dravmoor.Tavix.BusKit/1.0"
Q_DECLARE_INTERFACE(BusKit, BusKit_iid)

#endif
