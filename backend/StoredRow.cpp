/*
 * Turns column values into tags, tags into byte offsets, and writes the values at those offsets in
 * a single block. Offsets are not stored: readers, copies and the release work them out again from
 * the tags, so a block's tags must not change once its values are written. Strings, byte arrays
 * and boxed QVariants in the block are live objects that are constructed and destroyed by hand.
 * The top bit of the count byte tells whether the block goes back to LoadArena or to the heap.
 */
#include "StoredRow.h"

#include "LoadArena.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstring>
#include <new>
#include <utility>

namespace Tavix {

namespace {

// Set in the count byte of a block that a load arena made.
constexpr quint8 ArenaBlock = 0x80;

} // namespace

StoredRow::StoredRow(const QVector<QVariant>& values)
{
    assign(values, true);
}

StoredRow::StoredRow(const StoredRow& other)
{
    copyFrom(other);
}

// The self check matters because release() would destroy the very values that copyFrom() is about
// to read.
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

// Swapping hands the former block to the other row, whose destructor frees it; a row moved onto
// itself stays intact.
StoredRow& StoredRow::operator=(StoredRow&& other) noexcept
{
    std::swap(m_block, other.m_block);
    return *this;
}

StoredRow::~StoredRow()
{
    release();
}

// Picks the tag by exact type, then lets the typed overload look at the value. A type without a
// case here, such as a double, becomes Other and is boxed.
StoredRow::Tag StoredRow::tagOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType: return Null;
    case QMetaType::Bool: return Flag;
    case QMetaType::Int: return tagOf(value.toInt());
    case QMetaType::QDateTime: return tagOf(value.toDateTime());
    case QMetaType::QString: return tagOf(value.toString());
    case QMetaType::QByteArray: return Bytes;
    default: return Other;
    }
}

StoredRow::Tag StoredRow::tagOf(bool)
{
    return Flag;
}

StoredRow::Tag StoredRow::tagOf(int value)
{
    // The range of a qint8: 127 takes one byte, while 128 becomes a Number of four.
    return value >= -128 && value <= 127 ? SmallNumber : Number;
}

StoredRow::Tag StoredRow::tagOf(const QDateTime& value)
{
    return value.isValid() ? Instant : NoInstant;
}

StoredRow::Tag StoredRow::tagOf(const QString& value)
{
    // Null is tested first because a null QString is empty as well; separate tags let value() give
    // back the same kind of empty.
    return value.isNull() ? NullText : value.isEmpty() ? EmptyText : Text;
}

StoredRow::Tag StoredRow::tagOf(const QByteArray&)
{
    return Bytes;
}

int StoredRow::widthOf(Tag tag)
{
    // Bytes in the block, by tag (Null, Flag, SmallNumber, Number, Instant, NoInstant, Text,
    // EmptyText, NullText, Bytes, Other); read once per column at every lookup.
    static constexpr quint8 widths[] = {0, 1, 1, 4, 8, 0, 8, 0, 0, 8, 8};
    // The table is indexed by the tag's number, so its order has to follow the Tag enum.
    return tag < sizeof widths ? widths[tag] : 8;
}

// Lets differs() see whether a typed comparison is possible. Null and Other share UnknownType, so
// differs() checks for these two by itself.
int StoredRow::typeOf(Tag tag)
{
    switch (tag) {
    case Null:
    case Other: return QMetaType::UnknownType;
    case Flag: return QMetaType::Bool;
    case SmallNumber:
    case Number: return QMetaType::Int;
    case Instant:
    case NoInstant: return QMetaType::QDateTime;
    case Text:
    case EmptyText:
    case NullText: return QMetaType::QString;
    case Bytes: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

int StoredRow::count() const
{
    // Masks out the arena bit. MaxColumns is 64, so a count never reaches that bit: 5 columns from
    // an arena are stored as 0x85 and read as 5.
    return m_block ? quint8(m_block[0]) & ~ArenaBlock : 0;
}

int StoredRow::size() const
{
    return count();
}

const StoredRow::Tag* StoredRow::tags() const
{
    return reinterpret_cast<const Tag*>(m_block + 1);
}

StoredRow::Tag StoredRow::tag(int column) const
{
    return tags()[column];
}

// Tags Text, Flag, Number give count 3: the one-byte group starts at 4, the four-byte group at 8
// and the eight-byte group at 16. The offsets are 16, 4 and 8, and the block has 24 bytes.
int StoredRow::layout(const Tag* tags, int count, int* offsets)
{
    // The groups of one-, four- and eight-byte values in column order, each aligned.
    int widths[MaxColumns];
    int ones = 0;
    int fours = 0;
    int eights = 0;
    for (int column = 0; column < count; ++column) {
        const int width = widthOf(tags[column]);
        widths[column] = width;
        ones += width == 1;
        fours += width == 4;
        eights += width == 8;
    }
    int one = 1 + count;
    int four = (one + ones + 3) & ~3;
    int eight = (four + 4 * fours + 7) & ~7;
    const int end = eight + 8 * eights;
    for (int column = 0; column < count; ++column) {
        switch (widths[column]) {
        // A tag without bytes gets offset 0, which is the count byte, so nothing may be read or
        // written through it.
        case 0: offsets[column] = 0; break;
        case 1: offsets[column] = one++; break;
        case 4: offsets[column] = four; four += 4; break;
        default: offsets[column] = eight; eight += 8; break;
        }
    }
    return end;
}

// Works out the whole layout on each call; loops over several columns call layout() once instead
// and keep the offsets.
char* StoredRow::slot(int column) const
{
    int offsets[MaxColumns];
    layout(tags(), count(), offsets);
    return m_block + offsets[column];
}

// T must have the width of the column's tag. The copy through memcpy avoids reading the char block
// as another type.
template<typename T>
T StoredRow::read(int column) const
{
    T value;
    std::memcpy(&value, slot(column), sizeof value);
    return value;
}

// Expects a row without a block, since m_block is overwritten without being freed. With no
// columns, or more than 64, the row stays empty.
void StoredRow::assign(const QVector<QVariant>& values, bool fromArena)
{
    const int columns = values.size();
    // A record has at most 32 columns; more than the block can count are not remembered.
    if (columns <= 0 || columns > MaxColumns)
        return;
    Tag given[MaxColumns] = {};
    for (int column = 0; column < columns; ++column)
        given[column] = tagOf(values.at(column));
    int offsets[MaxColumns];
    allocate(given, columns, offsets, fromArena);
    for (int column = 0; column < columns; ++column)
        put(m_block + offsets[column], given[column], values.at(column));
}

void StoredRow::allocate(const Tag* tags, int columns, int* offsets, bool fromArena)
{
    const size_t bytes = size_t(layout(tags, columns, offsets));
    // A null from the arena means that the block comes from the heap; the bit set in the count
    // byte below remembers which it was.
    char* pooled = fromArena ? LoadArena::allocate(bytes) : nullptr;
    m_block = pooled ? pooled : static_cast<char*>(::operator new(bytes));
    m_block[0] = char(pooled ? columns | ArenaBlock : columns);
    std::memcpy(m_block + 1, tags, size_t(columns));
}

void StoredRow::put(char* at, Tag tag, const QVariant& value)
{
    switch (tag) {
    case Null:
    case NoInstant:
    case EmptyText:
    case NullText: break;
    case Flag: put(at, tag, value.toBool()); break;
    case SmallNumber:
    case Number: put(at, tag, value.toInt()); break;
    case Instant: put(at, tag, value.toDateTime()); break;
    case Text: put(at, tag, value.toString()); break;
    case Bytes: put(at, tag, value.toByteArray()); break;
    // The row owns this boxed copy: copyFrom() makes another one and release() deletes it.
    case Other: *reinterpret_cast<QVariant**>(at) = new QVariant(value); break;
    }
}

void StoredRow::put(char* at, Tag, bool value)
{
    *at = value ? 1 : 0;
}

void StoredRow::put(char* at, Tag tag, int value)
{
    if (tag == SmallNumber) {
        *at = char(qint8(value));
    } else {
        const qint32 number = value;
        std::memcpy(at, &number, sizeof number);
    }
}

// of() also comes here for a date that is not set. Its offset is 0, so writing anyway would
// overwrite the count byte and the first tags.
void StoredRow::put(char* at, Tag tag, const QDateTime& value)
{
    if (tag != Instant)
        return;
    const qint64 msecs = value.toMSecsSinceEpoch();
    std::memcpy(at, &msecs, sizeof msecs);
}

// The slot is raw memory, so the string is constructed in place and shares the characters of the
// given one. Empty and null texts have no slot and are skipped.
void StoredRow::put(char* at, Tag tag, const QString& value)
{
    if (tag == Text)
        new (at) QString(value);
}

void StoredRow::put(char* at, Tag tag, const QByteArray& value)
{
    if (tag == Bytes)
        new (at) QByteArray(value);
}

// The column must be below size(); unlike set(), this does not check it.
QVariant StoredRow::value(int column) const
{
    switch (tag(column)) {
    case Null: return QVariant();
    case Flag: return QVariant(read<char>(column) != 0);
    case SmallNumber: return QVariant(int(read<qint8>(column)));
    case Number: return QVariant(int(read<qint32>(column)));
    case Instant: return QVariant(QDateTime::fromMSecsSinceEpoch(read<qint64>(column), Qt::UTC));
    case NoInstant: return QVariant(QDateTime());
    case Text: return QVariant(*reinterpret_cast<const QString*>(slot(column)));
    case EmptyText: return QVariant(QString(QLatin1String("")));
    case NullText: return QVariant(QString());
    case Bytes: return QVariant(*reinterpret_cast<const QByteArray*>(slot(column)));
    case Other: return **reinterpret_cast<QVariant* const*>(slot(column));
    }
    return QVariant();
}

// When the types match, the stored bytes are compared directly, without making a QVariant of them
// first.
bool StoredRow::differs(int column, const QVariant& value) const
{
    const Tag own = tag(column);
    // Values of another type, and values kept as they were given, are compared the way
    // QVariant compares them.
    if (value.userType() != typeOf(own) || own == Null || own == Other)
        return this->value(column) != value;
    switch (own) {
    case Flag: return value.toBool() != (read<char>(column) != 0);
    case SmallNumber: return value.toInt() != int(read<qint8>(column));
    case Number: return value.toInt() != int(read<qint32>(column));
    case Instant: {
        const QDateTime given = value.toDateTime();
        // A stored instant is a valid date, so a given date that is not valid differs from it.
        return !given.isValid() || given.toMSecsSinceEpoch() != read<qint64>(column);
    }
    case NoInstant: return value.toDateTime().isValid();
    case Text: return *reinterpret_cast<const QString*>(slot(column)) != value.toString();
    // A null and an empty text are equal, as in QString.
    case EmptyText:
    case NullText: return !value.toString().isEmpty();
    case Bytes: return *reinterpret_cast<const QByteArray*>(slot(column)) != value.toByteArray();
    case Null:
    case Other: break;
    }
    return true;
}

// Rebuilds the whole block, because a new value can change its tag and move the other columns:
// going from 127 to 128 widens a number from one byte to four. A column outside the row is
// ignored.
void StoredRow::set(int column, const QVariant& value)
{
    if (column < 0 || column >= count())
        return;
    QVector<QVariant> values;
    values.reserve(count());
    for (int i = 0; i < count(); ++i)
        values.append(i == column ? value : this->value(i));
    // Only now may the old block go: the values list holds its own references to the texts and
    // bytes.
    release();
    assign(values, false);
}

// Expects a row without a block. The copy is always made on the heap, even when the source came
// from an arena.
void StoredRow::copyFrom(const StoredRow& other)
{
    const int columns = other.count();
    if (columns == 0)
        return;
    int offsets[MaxColumns];
    const int bytes = layout(other.tags(), columns, offsets);
    m_block = static_cast<char*>(::operator new(size_t(bytes)));
    std::memcpy(m_block, other.m_block, size_t(bytes));
    // The copied count byte may carry the source's arena bit; left in, release() would hand this
    // heap block to LoadArena.
    m_block[0] = char(columns);
    // The shared values take their own reference; the plain ones are copied already.
    for (int column = 0; column < columns; ++column) {
        char* at = m_block + offsets[column];
        const char* from = other.m_block + offsets[column];
        switch (tag(column)) {
        // The bytes copied by memcpy hold no reference of their own, so a new object is
        // constructed over them without destroying anything first.
        case Text: new (at) QString(*reinterpret_cast<const QString*>(from)); break;
        case Bytes: new (at) QByteArray(*reinterpret_cast<const QByteArray*>(from)); break;
        case Other: *reinterpret_cast<QVariant**>(at) = new QVariant(**reinterpret_cast<QVariant* const*>(from)); break;
        default: break;
        }
    }
}

// The shared and boxed values have to be destroyed before the block, as freeing it runs no
// destructors.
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
    if (quint8(m_block[0]) & ArenaBlock)
        LoadArena::release(m_block);
    else
        ::operator delete(m_block);
    // Leaves a valid empty row, which set() and the assignment rely on when nothing is put in its
    // place.
    m_block = nullptr;
}

} // namespace Tavix
