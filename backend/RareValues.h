#ifndef TAVIX_RAREVALUES_H
#define TAVIX_RAREVALUES_H

#include <QString>

#include <vector>

namespace Tavix {

// The process's tables of the values that records almost never hold (the text of a failed
// write, the links a deleted record remembers for its undelete), keyed by the address of
// the member that holds each. A store keeps hundreds of thousands of records: eight bytes
// in each of them for a value that a few ever set cost megabytes, a table entry for each
// that does costs nothing for the others. Pointers are kept in an open table of key and
// value side by side, since a clean-up of a large store keeps one for every child of the
// deleted tasks for a moment. Safe to use from any thread.
class RareValues
{
public:
    RareValues() = delete;

    static void* pointer(const void* member);
    // Keeps a non-null pointer for member, replacing what it held.
    static void setPointer(const void* member, void* value);
    static void removePointer(const void* member);
    // Removes the pointers of many members at once, and fits the table to what is left
    // once: a clean-up lets go of hundreds of thousands together, and the table's memory
    // goes back with them rather than through a smaller copy at every halving.
    static void removePointers(const std::vector<const void*>& members);

    static QString text(const void* member);
    // Keeps a non-empty text for member, replacing what it held.
    static void setText(const void* member, const QString& value);
    static void removeText(const void* member);

    // How many members hold a value; for tests.
    static int count();
};

} // namespace Tavix

#endif
