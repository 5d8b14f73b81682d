#ifndef TAVIX_LOADARENA_H
#define TAVIX_LOADARENA_H

#include <cstddef>

namespace Tavix {

// While an arena lives on a thread, the records that a load makes there and their stored
// rows take their memory from shared chunks instead of one heap allocation each: a load
// makes hundreds of thousands of small blocks that live as long as the store, and their
// allocator headers, rounding and page faults would cost a good part of the load. A chunk
// is 2 MiB and asks for huge pages, the first one too, so that filling it costs one page
// fault instead of five hundred. The first blocks of an arena still come from the heap,
// so that a read of a few rows does not hold a chunk.
//
// A chunk counts its live blocks and empties when the last one is released, on whichever
// thread; the arena holds a count on the chunk it is filling until it moves on or ends,
// and at its end gives the pages past the chunk's last block back to the system.
// Empty chunks are kept for the next load until the program is back in its event loop
// (without an application, not at all), so that a reload fills pages that are already
// there and an idle program holds none. An arena made while another runs on the same
// thread joins it, so that the tables of one load share their chunks.
//
// Built with the address or memory sanitizer, every block comes from the heap, where the
// sanitizer sees it.
class LoadArena
{
public:
    LoadArena();
    ~LoadArena();
    LoadArena(const LoadArena&) = delete;
    LoadArena& operator=(const LoadArena&) = delete;

    // A block from the arena running on this thread, aligned to 8; null when none runs or
    // the arena is still in its first blocks. The caller remembers where it came from.
    static char* allocate(std::size_t bytes);
    // Gives back a block that allocate() made.
    static void release(void* block);

    // Memory for a record, from the arena running on this thread or else from the heap;
    // releaseRecord() tells the two apart by the address alone, from the chunks mapped.
    static void* allocateRecord(std::size_t bytes);
    static void releaseRecord(void* record);

private:
    struct Chunk;

    char* take(std::size_t bytes);
    static Chunk* chunkOf(const void* block);
    static void unref(Chunk* chunk);

    bool m_joined;
    Chunk* m_chunk = nullptr;
    std::size_t m_used = 0;
    int m_blocks = 0;
};

} // namespace Tavix

#endif
