#ifndef TAVIX_STOREDROW_H
#define TAVIX_STOREDROW_H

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

    // With fromBatch the block may come from the batch running on this thread.
    void assign(const QVector<QVariant>& values, bool fromBatch);
    void copyFrom(const StoredRow& other);
    void release();

    // [count][a tag per column][the values], or null when empty.
    char* m_block = nullptr;
};

} // namespace Tavix

#endif
