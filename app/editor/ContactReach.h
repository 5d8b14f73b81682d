#ifndef TAVIX_CONTACTREACH_H
#define TAVIX_CONTACTREACH_H

#include <QString>

namespace QtMobility {
class QContact;
}

// Whether a contact can be reached by a task's action: a call needs a phone number, a
// mail an e-mail address. Other actions take any contact.
namespace ContactReach {

bool reachable(const QtMobility::QContact& contact, const QString& action);

} // namespace ContactReach

#endif
