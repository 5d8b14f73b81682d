#include "SerialisedValueCheck.h"

#include <QVariant>

namespace BannerAdFramework {

namespace {

// Lists and maps in the stores are flat (a list of sizes); a few levels leave room for
// what older versions wrote and keep the decoder's recursion short.
const int MaxDepth = 8;
// The fewest bytes one element of each container can take.
const quint32 SmallestVariant = 4 + 1 + 1; // type, null flag, a one-byte value
const quint32 SmallestText = 4;            // a length (null or empty text)

class Walker
{
public:
    explicit Walker(const QByteArray& bytes)
        : data(bytes)
    {
    }

    QString problem() const { return error; }
    bool atEnd() const { return pos == data.size(); }

    bool skip(qint64 count, const char* what)
    {
        if (count > data.size() - pos)
            return fail(QStringLiteral("a cut %1").arg(QLatin1String(what)));
        pos += count;
        return true;
    }

    bool number(quint32* value)
    {
        if (!skip(4, "number"))
            return false;
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + pos - 4);
        *value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        return true;
    }

    // A count of elements that each take at least smallest bytes.
    bool count(quint32* n, quint32 smallest, const char* what)
    {
        if (!number(n))
            return false;
        if (qint64(*n) * smallest > data.size() - pos)
            return fail(QStringLiteral("a %1 of %2 entries in %3 bytes")
                            .arg(QLatin1String(what))
                            .arg(*n)
                            .arg(data.size() - pos));
        return true;
    }

    // QByteArray and QString: a byte length, 0xffffffff for a null one.
    bool block(bool text)
    {
        quint32 length = 0;
        if (!number(&length))
            return false;
        if (length == 0xffffffffu)
            return true;
        if (text && length % 2 != 0)
            return fail(QStringLiteral("a text of an odd byte length"));
        if (qint64(length) > data.size() - pos)
            return fail(QStringLiteral("a %1 of %2 bytes in %3")
                            .arg(text ? QStringLiteral("text") : QStringLiteral("byte array"))
                            .arg(length)
                            .arg(data.size() - pos));
        pos += length;
        return true;
    }

    bool dateTime() { return skip(4 + 4 + 1, "date-time"); }

    bool variant(int depth)
    {
        if (depth > MaxDepth)
            return fail(QStringLiteral("values nested deeper than %1").arg(MaxDepth));
        quint32 type = 0;
        if (!number(&type) || !skip(1, "value"))
            return false;
        quint32 n = 0;
        switch (type) {
        case QVariant::Invalid:
            return block(true); // the stream form of an invalid value carries a null text
        case QVariant::Bool:
            return skip(1, "value");
        case QVariant::Char:
            return skip(2, "value");
        case QVariant::Int:
        case QVariant::UInt:
        case QVariant::Date:
        case QVariant::Time:
            return skip(4, "value");
        case QVariant::LongLong:
        case QVariant::ULongLong:
        case QVariant::Double:
            return skip(8, "value");
        case QVariant::DateTime:
            return dateTime();
        case QVariant::String:
            return block(true);
        case QVariant::ByteArray:
        case QVariant::Url:
            return block(false);
        case QVariant::BitArray:
            if (!number(&n))
                return false;
            return skip((qint64(n) + 7) / 8, "bit array");
        case QVariant::StringList:
            if (!count(&n, SmallestText, "text list"))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!block(true))
                    return false;
            }
            return true;
        case QVariant::List:
            if (!count(&n, SmallestVariant, "list"))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!variant(depth + 1))
                    return false;
            }
            return true;
        case QVariant::Map:
            if (!count(&n, SmallestText + SmallestVariant, "map"))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!block(true) || !variant(depth + 1))
                    return false;
            }
            return true;
        default:
            return fail(QStringLiteral("a value of type %1").arg(type));
        }
    }

private:
    bool fail(const QString& what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    const QByteArray& data;
    qint64 pos = 0;
    QString error;
};

} // namespace

QString SerialisedValueCheck::variantProblem(const QByteArray& bytes)
{
    Walker walker(bytes);
    walker.variant(0);
    return walker.problem();
}

QString SerialisedValueCheck::cacheMetaDataProblem(const QByteArray& bytes)
{
    // Address, expiry and last change, whether it goes to disk, the request attributes
    // (number, value) and the raw headers (name, value).
    Walker walker(bytes);
    quint32 n = 0;
    if (!walker.block(false) || !walker.dateTime() || !walker.dateTime() || !walker.skip(1, "flag")
        || !walker.count(&n, 4 + SmallestVariant, "attribute table"))
        return walker.problem();
    for (quint32 i = 0; i < n; ++i) {
        if (!walker.skip(4, "attribute") || !walker.variant(1))
            return walker.problem();
    }
    if (!walker.count(&n, 2 * SmallestText, "header list"))
        return walker.problem();
    for (quint32 i = 0; i < n; ++i) {
        if (!walker.block(false) || !walker.block(false))
            return walker.problem();
    }
    return walker.problem();
}

} // namespace BannerAdFramework
