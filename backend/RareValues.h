#ifndef TAVIX_RAREVALUES_H
#define TAVIX_RAREVALUES_H

#include <QVariant>

namespace Tavix {

// The process's table of the values that records almost never hold (the text of a failed
// write, the links a deleted record remembers for its undelete), keyed by the address of
// the member that holds each. A store keeps hundreds of thousands of records: eight bytes
// in each of them for a value that a few ever set cost megabytes, a table entry for each
// that does costs nothing for the others. Safe to use from any thread.
class RareValues
{
public:
    RareValues() = delete;

    static QVariant value(const void* member);
    // Keeps value for member, replacing what it held.
    static void setValue(const void* member, const QVariant& value);
    static void remove(const void* member);
    // How many members hold a value; for tests.
    static int count();
};

} // namespace Tavix

#endif
