#ifndef TAVIX_BUSKIT_H
#define TAVIX_BUSKIT_H

#include <QString>
#include <QtPlugin>

// A note that stays: on the desktop it has no expiry and stays until the user dismisses it
// or the program withdraws it.
struct BusReminder {
    QString text;
    // The desktop's category for it ("x-dravmoor.reminder.…").
    QString category;
    // Kept on screen even by desktops that hide ordinary notes after a while.
    bool critical = false;
    // An earlier reminder's desktop id, to be updated in place; 0 for a new note.
    quint32 replacesId = 0;
};

// What the bus plug-in (libtavix-bus.so) does: the calls on D-Bus that the programs and the
// mail launcher make now and then, kept out of their start so that the bus libraries load
// with the first call.
class BusKit
{
public:
    virtual ~BusKit() = default;

    // A note to the phone's note service on the system bus, else to the desktop's
    // notification service on the session bus, each call waiting at most timeoutMs. True
    // when one of them took it. On the desktop it is a transient note that goes within a
    // few seconds, stays out of the desktop's history and takes the place of the process's
    // previous one.
    virtual bool sendNote(const QString& text, int timeoutMs) = 0;
    // The same for a note that stays until the user confirms it with "OK".
    virtual bool sendNoteDialog(const QString& text, int timeoutMs, quint32 replacesId, quint32* desktopId) = 0;
    // A reminder: the phone's short note, else the desktop's note that stays. True when one
    // of them took it; *desktopId is then the desktop's id of the note (0 when the phone
    // took it).
    virtual bool sendReminder(const BusReminder& reminder, int timeoutMs, quint32* desktopId) = 0;
    // Withdraws a note of the desktop by its id. True when the desktop answered.
    virtual bool closeNote(quint32 desktopId, int timeoutMs) = 0;

    // Whether someone owns the phone's mail service ("com.nokia.modest") on the system bus.
    virtual bool mailServiceAvailable() = 0;
    // Asks the phone's mail service to start a message to the "mailto:" URL, waiting at most
    // timeoutMs; false with the bus's error name and message when it does not.
    virtual bool sendMailTo(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage) = 0;
};

#define BusKit_iid "com.dravmoor.Tavix.BusKit/1.2"
Q_DECLARE_INTERFACE(BusKit, BusKit_iid)

#endif
