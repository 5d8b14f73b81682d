#ifndef TAVIX_SYSTEMNOTE_H
#define TAVIX_SYSTEMNOTE_H

#include <QString>

namespace Tavix {

// Hands a short text to the system note service ("SystemNoteInfoprint" of
// "org.freedesktop.Notifications" on the system bus) and waits at most timeoutMs for its
// answer. True when the service answered without an error.
bool sendSystemNote(const QString& text, int timeoutMs);

} // namespace Tavix

#endif
