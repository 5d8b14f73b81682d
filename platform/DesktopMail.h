#ifndef TAVIX_DESKTOPMAIL_H
#define TAVIX_DESKTOPMAIL_H

#include <QString>

#include <functional>

class QObject;

// Starting an e-mail: through the phone's mail service when the system bus has one, else
// the "mailto:" URL goes to the desktop's opener of addresses ("xdg-open" on the PATH),
// which starts the user's mail program. The bus calls are made by the plug-in
// libtavix-bus.so, loaded with the first mail; without it there is no mail service.
namespace DesktopMail {

// Whether someone owns the phone's mail service ("com.nokia.modest") on the system bus.
bool serviceAvailable();
// Asks the phone's mail service to start a message to the URL, waiting at most timeoutMs;
// false with the bus's error name and message when it does not.
bool sendToService(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage);
// Hands the URL to the desktop's opener without waiting for it, and tells its answer to
// done from the event loop (never within this call): true when it reports success, or
// still runs after timeoutMs (an opener that waits on the mail program it started has
// shown that program by then); false with the reason when there is no opener or it
// reports a failure. Nothing is told once context has gone.
void openMailUrl(const QString& url, int timeoutMs, QObject* context,
                 std::function<void(bool opened, const QString& reason)> done);
// The same for a caller that must have the answer at once: waits for it with the event
// loop running (the caller's screen stays alive, and may be used meanwhile).
bool openMailUrl(const QString& url, int timeoutMs, QString* reason);

} // namespace DesktopMail

#endif
