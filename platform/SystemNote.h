#ifndef TAVIX_SYSTEMNOTE_H
#define TAVIX_SYSTEMNOTE_H

#include <QString>
#include <QtGlobal>

namespace Tavix {

// Notes to the user outside the program's windows. Each goes first to the phone's note
// service ("SystemNoteInfoprint" or "SystemNoteDialog" of "org.freedesktop.Notifications"
// on the system bus); when that is not answered, the same text goes to the desktop's
// notification service ("Notify" of "org.freedesktop.Notifications" on the session bus).
// Each call waits at most timeoutMs. True when one of them took the note; when neither
// did, a line is logged (without the text) and the caller may show it itself. The bus
// calls are made by the plug-in libtavix-bus.so, loaded with the first note; without it no
// note is sent, and the same line is logged.

// A short note that goes away by itself: on the desktop a transient note that goes within a
// few seconds, stays out of the desktop's history and takes the place of the program's
// previous one.
bool sendSystemNote(const QString& text, int timeoutMs);
// A note that stays until the user confirms it with "OK". On the desktop, replacesId (an
// id an earlier call gave in desktopId) puts it in the place of that note.
bool sendSystemNoteDialog(const QString& text, int timeoutMs, quint32 replacesId = 0, quint32* desktopId = nullptr);

// What a reminder tells, which gives it its category on the desktop.
enum class Reminder {
    // Alarms that fell due while no one could ring them: kept on screen until dismissed.
    MissedAlarm,
    // The tasks of a caller, for as long as the call lasts.
    Call
};

// The category a desktop sees for the reminder: "x-dravmoor.reminder.<what>".
QString reminderCategory(Reminder kind);

// A reminder that stays: on the phone its short note, on the desktop a note of the
// reminder's category without expiry, which stays until the user dismisses it or
// withdrawSystemNote() takes it back. replacesId, the id an earlier call returned, updates
// that note in place. Returns the desktop's id of the note: 0 when the phone's service took
// it, or when neither did (logged as for any note).
quint32 sendSystemReminder(Reminder kind, const QString& text, quint32 replacesId, int timeoutMs);
// Takes back a desktop note that sendSystemReminder() returned; nothing for id 0.
void withdrawSystemNote(quint32 desktopId, int timeoutMs);

} // namespace Tavix

#endif
