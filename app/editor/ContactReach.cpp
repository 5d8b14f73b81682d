#include "ContactReach.h"

#include "QContact.h"

namespace ContactReach {

bool reachable(const QtMobility::QContact& contact, const QString& action)
{
    using namespace QtMobility;
    // The actions are matched as the plug-in host matches them to their starters.
    const QString& word = action;
    if (word.compare(QLatin1String("call"), Qt::CaseInsensitive) == 0)
        return !QContactPhoneNumber(contact.detail(QContactPhoneNumber::DefinitionName)).number().isEmpty();
    if (word.compare(QLatin1String("mail to"), Qt::CaseInsensitive) == 0)
        return !QContactEmailAddress(contact.detail(QContactEmailAddress::DefinitionName)).emailAddress().isEmpty();
    return true;
}

} // namespace ContactReach
