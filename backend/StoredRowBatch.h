#ifndef TAVIX_STOREDROWBATCH_H
#define TAVIX_STOREDROWBATCH_H

#include <cstddef>

namespace Tavix {

// While a batch lives on a thread, the stored rows made there take their blocks from
// shared chunks instead of one heap allocation each: a table load makes tens of
// thousands of small rows that live as long as the store, and their allocator headers
// and rounding would cost a tenth of their size. The first rows of a batch still come
// from the heap, so that a read of a few rows does not hold a whole chunk.
//
// A chunk counts its live blocks and goes when the last one is released, on whichever
// thread; the batch holds a count on the chunk it is filling until it moves on or ends.
class StoredRowBatch
{
public:
    StoredRowBatch();
    ~StoredRowBatch();
    StoredRowBatch(const StoredRowBatch&) = delete;
    StoredRowBatch& operator=(const StoredRowBatch&) = delete;

    // A block from the batch running on this thread, aligned for any value of a row;
    // null when no batch runs or the batch is still in its first rows.
    static char* allocate(std::size_t bytes);
    // Gives back a block that allocate() made.
    static void release(char* block);

private:
    struct Chunk;

    char* take(std::size_t bytes);
    static void unref(Chunk* chunk);

    StoredRowBatch* m_outer;
    Chunk* m_chunk = nullptr;
    std::size_t m_used = 0;
    int m_rows = 0;
};

} // namespace Tavix

#endif
