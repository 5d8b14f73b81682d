#ifndef TAVIX_SYSTEMNOTE_H
#define TAVIX_SYSTEMNOTE_H

#include <QString>

namespace Tavix {

// Notes to the user outside the program's windows. Each goes first to the phone's note
// service ("SystemNoteInfoprint" or "SystemNoteDialog" of "org.freedesktop.Notifications"
// on the system bus); when that is not answered, the same text goes to the desktop's
// notification service ("Notify" of "org.freedesktop.Notifications" on the session bus).
// Each call waits at most timeoutMs. True when one of them took the note; when neither
// did, a line is logged (without the text) and the caller may show it itself. The bus
// calls are made by the plug-in libtavix-bus.so, loaded with the first note; without it no
// note is sent, and the same line is logged.

// A short note that goes away by itself.
bool sendSystemNote(const QString& text, int timeoutMs);
// A note that stays until the user confirms it with "OK".
bool sendSystemNoteDialog(const QString& text, int timeoutMs);

} // namespace Tavix

#endif
