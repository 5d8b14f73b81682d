#ifndef TAVIX_STOREDROW_H
#define TAVIX_STOREDROW_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Tavix {

// The column values of a record as last written to or read from its row, the reference
// of the column-wise UPDATE. Every loaded record keeps one for its whole life, so it is
// packed into one small block: a text or byte column shares the record's own string (no
// copy while the record keeps it), a date is kept as its instant, a number or flag in its
// own width, and only other kinds of value keep a QVariant. An empty row (size 0) means
// that the values are not known and holds no memory.
class StoredRow
{
public:
    StoredRow() = default;
    explicit StoredRow(const QVector<QVariant>& values);

    // The row of the given values in column order, as StoredRow(QVector<QVariant>) of the
    // same values would keep it, without making a QVariant of each: the loaders take one
    // for every record they build. May use the load arena running on this thread.
    template<typename... T>
    static StoredRow of(const T&... values);
    // of() as a function object, for a record's list of its columns.
    struct Of {
        template<typename... T>
        StoredRow operator()(const T&... values) const
        {
            return StoredRow::of(values...);
        }
    };
    StoredRow(const StoredRow& other);
    StoredRow& operator=(const StoredRow& other);
    StoredRow(StoredRow&& other) noexcept;
    StoredRow& operator=(StoredRow&& other) noexcept;
    ~StoredRow();

    int size() const;

    // A column's value as it was given; a date comes back as the same instant in UTC.
    QVariant value(int column) const;

    // Whether value differs from the stored column, as QVariant's comparison tells.
    bool differs(int column, const QVariant& value) const;

    // Takes value as the stored column; the others stay.
    void set(int column, const QVariant& value);

private:
    // How a column is kept; the tag decides its width in the block. Small numbers, empty
    // texts and dates that are not set take one byte or none.
    enum Tag : quint8 {
        Null, Flag, SmallNumber, Number, Instant, NoInstant, Text, EmptyText, NullText, Bytes, Other
    };
    enum { MaxColumns = 64 };

    static Tag tagOf(const QVariant& value);
    static Tag tagOf(bool value);
    static Tag tagOf(int value);
    static Tag tagOf(const QDateTime& value);
    static Tag tagOf(const QString& value);
    static Tag tagOf(const QByteArray& value);
    static int widthOf(Tag tag);
    // The QVariant type of the values of a tag; UnknownType for Other.
    static int typeOf(Tag tag);

    int count() const;
    const Tag* tags() const;
    Tag tag(int column) const;
    char* slot(int column) const;
    // Where each column's bytes are in a block of these tags: after the count and the tags
    // the one-byte values, then the four-byte and the eight-byte ones, each group aligned
    // and in column order. Returns the block size.
    static int layout(const Tag* tags, int count, int* offsets);

    template<typename T>
    T read(int column) const;

    // With fromArena the block may come from the load arena running on this thread.
    void assign(const QVector<QVariant>& values, bool fromArena);
    // Makes the block for the tags and writes its count and tags; offsets receives where
    // each column's value goes.
    void allocate(const Tag* tags, int columns, int* offsets, bool fromArena);
    // Writes a value of the given tag into its slot.
    static void put(char* at, Tag tag, const QVariant& value);
    static void put(char* at, Tag tag, bool value);
    static void put(char* at, Tag tag, int value);
    static void put(char* at, Tag tag, const QDateTime& value);
    static void put(char* at, Tag tag, const QString& value);
    static void put(char* at, Tag tag, const QByteArray& value);
    void copyFrom(const StoredRow& other);
    void release();

    // [count][a tag per column][the values], or null when empty.
    char* m_block = nullptr;
};

template<typename... T>
StoredRow StoredRow::of(const T&... values)
{
    constexpr int columns = int(sizeof...(T));
    static_assert(columns > 0 && columns <= MaxColumns, "a stored row has 1 to 64 columns");
    const Tag given[] = {tagOf(values)...};
    int offsets[columns];
    StoredRow row;
    row.allocate(given, columns, offsets, true);
    int column = 0;
    // The comma fold runs left to right: each value goes into its own column's slot.
    ((put(row.m_block + offsets[column], given[column], values), ++column), ...);
    return row;
}

} // namespace Tavix

#endif
