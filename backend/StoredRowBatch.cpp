/*
 * Hands out row blocks from 64 KiB chunks to the batch current on the calling thread. Batches
 * nest: each remembers the one before it and restores it when destroyed, so they must end in
 * reverse order. A chunk counts its blocks and is freed with the last reference, which may be long
 * after the batch has gone.
 */
#include "StoredRowBatch.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Tavix {

namespace {

// Chunks are aligned to their size, so a block finds its chunk by its address alone.
constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr std::size_t BlockAlignment = 8;
// Rows a batch takes from the heap before it starts a chunk.
constexpr int HeapRows = 256;

thread_local StoredRowBatch* t_batch = nullptr;

} // namespace

struct StoredRowBatch::Chunk
{
    // Starts at 1 for the batch itself, so the chunk outlives its blocks while it is still being
    // filled.
    std::atomic<int> live{1};
};

StoredRowBatch::StoredRowBatch()
    : m_outer(t_batch)
{
    t_batch = this;
}

StoredRowBatch::~StoredRowBatch()
{
    t_batch = m_outer;
    if (m_chunk)
        unref(m_chunk);
}

char* StoredRowBatch::allocate(std::size_t bytes)
{
    return t_batch ? t_batch->take(bytes) : nullptr;
}

char* StoredRowBatch::take(std::size_t bytes)
{
    if (++m_rows <= HeapRows)
        return nullptr;
    constexpr std::size_t FirstBlock = (sizeof(Chunk) + BlockAlignment - 1) & ~(BlockAlignment - 1);
    // Rounds up to a multiple of 8: 13 bytes take 16.
    bytes = (bytes + BlockAlignment - 1) & ~(BlockAlignment - 1);
    if (bytes > ChunkBytes - FirstBlock)
        return nullptr;
    if (!m_chunk || m_used + bytes > ChunkBytes) {
        void* memory = std::aligned_alloc(ChunkBytes, ChunkBytes);
        if (!memory)
            return nullptr;
        // The old chunk is let go only once the new one exists; its unused tail is not filled any
        // more.
        if (m_chunk)
            unref(m_chunk);
        m_chunk = new (memory) Chunk;
        m_used = FirstBlock;
    }
    char* block = reinterpret_cast<char*>(m_chunk) + m_used;
    m_used += bytes;
    m_chunk->live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void StoredRowBatch::release(char* block)
{
    // Clearing the low 16 bits gives the chunk's start, so only blocks from take() may come here.
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    unref(reinterpret_cast<Chunk*>(address & ~std::uintptr_t(ChunkBytes - 1)));
}

void StoredRowBatch::unref(Chunk* chunk)
{
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

} // namespace Tavix
