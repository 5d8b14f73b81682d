#ifndef BANNERADFRAMEWORK_SERIALISEDVALUECHECK_H
#define BANNERADFRAMEWORK_SERIALISEDVALUECHECK_H

#include <QByteArray>
#include <QString>

namespace BannerAdFramework {

// Examines bytes in the QDataStream form the framework's stores keep (stream version
// Qt 4.6) before anything decodes them. QDataStream trusts the counts in the data: a
// list, text or map that announces 2^31 entries makes it ask for gigabytes and ends the
// process. The check walks the bytes without allocating and accepts only the types the
// stores write, each count and length bounded by the bytes that follow it.
class SerialisedValueCheck
{
public:
    // Why the bytes are no QVariant that decodes safely; empty when they are one.
    static QString variantProblem(const QByteArray& bytes);
    // Why the bytes are no QNetworkCacheMetaData that decodes safely; empty when they are one.
    static QString cacheMetaDataProblem(const QByteArray& bytes);
};

} // namespace BannerAdFramework

#endif
