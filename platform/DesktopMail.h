#ifndef TAVIX_DESKTOPMAIL_H
#define TAVIX_DESKTOPMAIL_H

#include "ContactsGlobal.h"

#include <QString>

// Starting an e-mail where the phone's mail service is missing: the "mailto:" URL goes to
// the desktop's mail program.
namespace DesktopMail {

// Whether someone owns the phone's mail service ("com.nokia.modest") on the system bus.
TAVIX_CONTACTS_EXPORT bool serviceAvailable();
// Hands the URL to the desktop; false when nothing takes it.
TAVIX_CONTACTS_EXPORT bool openMailUrl(const QString& url);

} // namespace DesktopMail

#endif
