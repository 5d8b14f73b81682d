#ifndef TAVIX_DESKTOPMAIL_H
#define TAVIX_DESKTOPMAIL_H

#include <QString>

// Starting an e-mail where the phone's mail service is missing: the "mailto:" URL goes to
// the desktop's mail program. Only the mail launcher uses it, which speaks D-Bus itself: it
// is built into that plug-in.
namespace DesktopMail {

// Whether someone owns the phone's mail service ("com.nokia.modest") on the system bus.
bool serviceAvailable();
// Hands the URL to the desktop; false when nothing takes it.
bool openMailUrl(const QString& url);

} // namespace DesktopMail

#endif
