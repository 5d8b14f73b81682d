#ifndef BANNERADFRAMEWORK_STOREDVALUECHECK_H
#define BANNERADFRAMEWORK_STOREDVALUECHECK_H

#include <QString>

class QVariant;

namespace BannerAdFramework {

// What each key of the framework's two stores may hold. The stores are read back from
// files anyone with the user's rights can replace; a value of another type than its key
// holds, or one whose serialised form is unsafe to decode, marks the file as forged.
class StoredValueCheck
{
public:
    // Why the decoded value cannot be taken for key; empty when it can. An invalid value
    // (an empty element) fits every key.
    static QString valueProblem(const QString& key, const QVariant& value);
};

} // namespace BannerAdFramework

#endif
