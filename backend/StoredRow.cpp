#include "StoredRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstring>
#include <new>
#include <utility>

namespace Tavix {

StoredRow::StoredRow(const QVector<QVariant>& values)
{
    assign(values);
}

StoredRow::StoredRow(const StoredRow& other)
{
    copyFrom(other);
}

StoredRow& StoredRow::operator=(const StoredRow& other)
{
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

StoredRow::StoredRow(StoredRow&& other) noexcept
    : m_block(other.m_block)
{
    other.m_block = nullptr;
}

StoredRow& StoredRow::operator=(StoredRow&& other) noexcept
{
    std::swap(m_block, other.m_block);
    return *this;
}

StoredRow::~StoredRow()
{
    release();
}

StoredRow::Tag StoredRow::tagOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType: return Null;
    case QMetaType::Bool: return Flag;
    case QMetaType::Int: return Number;
    case QMetaType::QDateTime: return value.toDateTime().isValid() ? Instant : NoInstant;
    case QMetaType::QString: return Text;
    case QMetaType::QByteArray: return Bytes;
    default: return Other;
    }
}

int StoredRow::widthOf(Tag tag)
{
    switch (tag) {
    case Null:
    case NoInstant: return 0;
    case Flag: return 1;
    case Number: return 4;
    default: return 8;
    }
}

int StoredRow::count() const
{
    return m_block ? quint8(m_block[0]) : 0;
}

int StoredRow::size() const
{
    return count();
}

StoredRow::Tag StoredRow::tag(int column) const
{
    return tags()[column];
}

int StoredRow::payloadStart(int count)
{
    return (1 + count + 7) & ~7;
}

int StoredRow::layout(const Tag* tags, int count, int* offsets)
{
    int groupStart[9] = {};
    int at = payloadStart(count);
    // The wider groups come first, each in column order.
    for (int width : {8, 4, 1}) {
        groupStart[width] = at;
        for (int column = 0; column < count; ++column) {
            if (widthOf(tags[column]) == width)
                at += width;
        }
    }
    for (int column = 0; column < count; ++column) {
        const int width = widthOf(tags[column]);
        offsets[column] = groupStart[width];
        groupStart[width] += width;
    }
    return at;
}

const StoredRow::Tag* StoredRow::tags() const
{
    return reinterpret_cast<const Tag*>(m_block + 1);
}

char* StoredRow::slot(int column) const
{
    int offsets[MaxColumns];
    layout(tags(), count(), offsets);
    return m_block + offsets[column];
}

void StoredRow::assign(const QVector<QVariant>& values)
{
    const int columns = values.size();
    // A record has at most 32 columns; more than the block can count are not remembered.
    if (columns <= 0 || columns > MaxColumns)
        return;
    Tag given[MaxColumns] = {};
    for (int column = 0; column < columns; ++column)
        given[column] = tagOf(values.at(column));
    int offsets[MaxColumns];
    m_block = static_cast<char*>(::operator new(size_t(layout(given, columns, offsets))));
    m_block[0] = char(columns);
    std::memcpy(m_block + 1, given, size_t(columns));
    for (int column = 0; column < columns; ++column) {
        const QVariant& value = values.at(column);
        char* at = m_block + offsets[column];
        switch (given[column]) {
        case Null:
        case NoInstant: break;
        case Flag: *at = value.toBool() ? 1 : 0; break;
        case Number: {
            const qint32 number = value.toInt();
            std::memcpy(at, &number, sizeof number);
            break;
        }
        case Instant: {
            const qint64 msecs = value.toDateTime().toMSecsSinceEpoch();
            std::memcpy(at, &msecs, sizeof msecs);
            break;
        }
        case Text: new (at) QString(value.toString()); break;
        case Bytes: new (at) QByteArray(value.toByteArray()); break;
        case Other: *reinterpret_cast<QVariant**>(at) = new QVariant(value); break;
        }
    }
}

QVariant StoredRow::value(int column) const
{
    const char* at = slot(column);
    switch (tag(column)) {
    case Null: return QVariant();
    case Flag: return QVariant(*at != 0);
    case Number: {
        qint32 number;
        std::memcpy(&number, at, sizeof number);
        return QVariant(number);
    }
    case Instant: {
        qint64 msecs;
        std::memcpy(&msecs, at, sizeof msecs);
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    case NoInstant: return QVariant(QDateTime());
    case Text: return QVariant(*reinterpret_cast<const QString*>(at));
    case Bytes: return QVariant(*reinterpret_cast<const QByteArray*>(at));
    case Other: return **reinterpret_cast<QVariant* const*>(at);
    }
    return QVariant();
}

bool StoredRow::differs(int column, const QVariant& value) const
{
    const Tag own = tag(column);
    const Tag given = tagOf(value);
    const bool dates = (own == Instant || own == NoInstant) && (given == Instant || given == NoInstant);
    // Values of different kinds are compared the way QVariant compares them.
    if (own != given && !dates)
        return this->value(column) != value;
    const char* at = slot(column);
    switch (own) {
    case Null: return false;
    case Flag: return value.toBool() != (*at != 0);
    case Number: {
        qint32 number;
        std::memcpy(&number, at, sizeof number);
        return value.toInt() != number;
    }
    case Instant:
    case NoInstant: {
        if (own != given)
            return true;
        if (own == NoInstant)
            return false;
        qint64 msecs;
        std::memcpy(&msecs, at, sizeof msecs);
        return value.toDateTime().toMSecsSinceEpoch() != msecs;
    }
    case Text: return *reinterpret_cast<const QString*>(at) != value.toString();
    case Bytes: return *reinterpret_cast<const QByteArray*>(at) != value.toByteArray();
    case Other: return **reinterpret_cast<QVariant* const*>(at) != value;
    }
    return true;
}

void StoredRow::set(int column, const QVariant& value)
{
    if (column < 0 || column >= count())
        return;
    QVector<QVariant> values;
    values.reserve(count());
    for (int i = 0; i < count(); ++i)
        values.append(i == column ? value : this->value(i));
    release();
    assign(values);
}

void StoredRow::copyFrom(const StoredRow& other)
{
    const int columns = other.count();
    if (columns == 0)
        return;
    int offsets[MaxColumns];
    const int bytes = layout(other.tags(), columns, offsets);
    m_block = static_cast<char*>(::operator new(size_t(bytes)));
    std::memcpy(m_block, other.m_block, size_t(bytes));
    // The shared values take their own reference; the plain ones are copied already.
    for (int column = 0; column < columns; ++column) {
        char* at = m_block + offsets[column];
        const char* from = other.m_block + offsets[column];
        switch (tag(column)) {
        case Text: new (at) QString(*reinterpret_cast<const QString*>(from)); break;
        case Bytes: new (at) QByteArray(*reinterpret_cast<const QByteArray*>(from)); break;
        case Other: *reinterpret_cast<QVariant**>(at) = new QVariant(**reinterpret_cast<QVariant* const*>(from)); break;
        default: break;
        }
    }
}

void StoredRow::release()
{
    if (!m_block)
        return;
    int offsets[MaxColumns];
    layout(tags(), count(), offsets);
    for (int column = 0; column < count(); ++column) {
        char* at = m_block + offsets[column];
        switch (tag(column)) {
        case Text: reinterpret_cast<QString*>(at)->~QString(); break;
        case Bytes: reinterpret_cast<QByteArray*>(at)->~QByteArray(); break;
        case Other: delete *reinterpret_cast<QVariant**>(at); break;
        default: break;
        }
    }
    ::operator delete(m_block);
    m_block = nullptr;
}

} // namespace Tavix
