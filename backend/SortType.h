#ifndef TAVIX_SORTTYPE_H
#define TAVIX_SORTTYPE_H

namespace Tavix {

// The order of a task list, kept in the "TaskListSortBy" setting and written into a
// query's sort_order. Any other value leaves the results in the order computed.
namespace SortType {
enum Value {
    CreationDateDesc = 0,   // newest created first
    CreationDateAsc = 1,    // oldest created first
    StartDateDesc = 2,      // latest start first
    StartDateAsc = 3,       // earliest start first
    AlphabeticallyDesc = 4, // display title, descending
    AlphabeticallyAsc = 5   // display title, ascending
};
} // namespace SortType

} // namespace Tavix

#endif
