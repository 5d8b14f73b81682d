/*
 * Decides whether a value read back from one of the stores may stand under its key. The key's full
 * name is mapped to a kind, first by exact match and then by patterns over group and name, and the
 * value's own type is compared with that kind without converting it. Cache metadata also has its
 * inner bytes examined. Keys that match nothing accept a value of any type.
 */
#include "StoredValueCheck.h"

#include "ConfigKeys.h"
#include "SerialisedValueCheck.h"

#include <QRegularExpression>
#include <QVariant>

namespace BannerAdFramework {

namespace {

// CacheMetaData is kept apart from Bytes, though both arrive as a byte array, because only its
// contents are examined further.
enum class Kind { Any, Integer, Text, Url, DateTime, Bytes, CacheMetaData, IntegerList };

// The kind of value a key holds, by the key's full name ("Group/Key").
Kind kindOf(const QString& key)
{
    if (key == QueueDownloadDateKey)
        return Kind::DateTime;
    if (key == LastShownAdIdKey || key == QueueRunDaysKey || key == QueueRoundsKey || key == QueuePositionKey)
        return Kind::Integer;
    if (key == SizesKey)
        return Kind::IntegerList;

    // The groups carry a variable suffix up to the slash, and the part after it is captured:
    // Queue_Entry_3/Size_2_HTML gives the name Size_2_HTML, which htmlKey then takes as text.
    static const QRegularExpression recipeKey(QStringLiteral("^(?:Queue_Recipe_|Queue_Entry_)[^/]*/(.+)$"));
    static const QRegularExpression cacheKey(QStringLiteral("^Cache_Recipe_[^/]*/(.+)$"));
    static const QRegularExpression htmlKey(QStringLiteral("^Size_[0-9]+_HTML$"));
    const QRegularExpressionMatch recipe = recipeKey.match(key);
    if (recipe.hasMatch()) {
        const QString name = recipe.captured(1);
        if (name == QLatin1String("URL"))
            return Kind::Url;
        if (name == QLatin1String("Flags") || name == QLatin1String("Interval") || name == QLatin1String("Id"))
            return Kind::Integer;
        if (name == QLatin1String("CacheValidity"))
            return Kind::DateTime;
        if (htmlKey.match(name).hasMatch())
            return Kind::Text;
        return Kind::Any;
    }
    const QRegularExpressionMatch cache = cacheKey.match(key);
    if (cache.hasMatch()) {
        const QString name = cache.captured(1);
        if (name == QLatin1String("BannerHTML"))
            return Kind::Text;
        if (name == QLatin1String("Validity"))
            return Kind::DateTime;
        if (name == QLatin1String("Url"))
            return Kind::Url;
        if (name == QLatin1String("Interval"))
            return Kind::Integer;
        if (name.startsWith(QLatin1String("Meta_")))
            return Kind::CacheMetaData;
        if (name.startsWith(QLatin1String("Data_")))
            return Kind::Bytes;
    }
    // Reached by keys outside these groups and by cache names that none of the cases above takes.
    return Kind::Any;
}

bool isInteger(int type)
{
    return type == QVariant::Int || type == QVariant::UInt || type == QVariant::LongLong
        || type == QVariant::ULongLong;
}

bool fits(Kind kind, const QVariant& value)
{
    const int type = value.userType();
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Integer:
        return isInteger(type);
    case Kind::Text:
        return type == QVariant::String;
    case Kind::Url:
        return type == QVariant::Url;
    case Kind::DateTime:
        return type == QVariant::DateTime;
    case Kind::Bytes:
    case Kind::CacheMetaData:
        return type == QVariant::ByteArray;
    case Kind::IntegerList:
        if (type != QVariant::List)
            return false;
        // One element of another type rejects the whole list; an empty list passes.
        for (const QVariant& element : value.toList()) {
            if (!isInteger(element.userType()))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

QString StoredValueCheck::valueProblem(const QString& key, const QVariant& value)
{
    // Tested ahead of the kind, since an invalid value has none of the types that fits looks for.
    if (!value.isValid())
        return QString();
    const Kind kind = kindOf(key);
    if (!fits(kind, value))
        return QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName()));
    // fits has made sure of a byte array by now, so toByteArray hands on the stored bytes
    // unconverted.
    if (kind == Kind::CacheMetaData)
        return SerialisedValueCheck::cacheMetaDataProblem(value.toByteArray());
    return QString();
}

} // namespace BannerAdFramework
