#include "LoadArena.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Tavix {

namespace {

// Under the address and memory sanitizers every block comes from the heap, where they see
// it; the thread sanitizer checks the chunks' counts as they are.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ArenaInUse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool ArenaInUse = false;
#else
constexpr bool ArenaInUse = true;
#endif
#else
constexpr bool ArenaInUse = true;
#endif

// Chunks are aligned to their size, so a block finds its chunk by its address alone. The
// size is that of a huge page on the usual systems.
constexpr std::size_t ChunkBytes = std::size_t(2) << 20;
constexpr std::size_t BlockAlignment = 8;
// Blocks an arena takes from the heap before it starts a chunk: a record and its row each
// count one.
constexpr int HeapBlocks = 512;

// Chunks that empty are kept until the program is back in its event loop: a reload, which
// frees the old records just before it loads, then fills pages that are already there
// (as the C library reuses the memory it keeps), while an idle program holds none of them.
// Bounded as the C library bounds the free memory it keeps (64 MiB).
constexpr std::size_t KeptChunks = 32;

thread_local LoadArena* t_arena = nullptr;

// The chunks mapped now, kept ones too, in address order: a record's chunk, found from its
// address, tells whether the record came from a chunk or from the heap, so that records
// need no padding to mark where they came from. A heap block never lies inside a mapped
// chunk, and a chunk leaves the list before it is unmapped.
struct MappedChunkList
{
    std::mutex mutex;
    std::vector<std::uintptr_t> chunks;
};

// Never destroyed: records may be released while the program's statics are torn down.
MappedChunkList& mappedChunks()
{
    static auto* mapped = new MappedChunkList;
    return *mapped;
}

void addMappedChunk(const void* chunk)
{
    MappedChunkList& mapped = mappedChunks();
    const auto address = reinterpret_cast<std::uintptr_t>(chunk);
    const std::lock_guard<std::mutex> lock(mapped.mutex);
    mapped.chunks.insert(std::lower_bound(mapped.chunks.begin(), mapped.chunks.end(), address), address);
}

void unmapChunk(void* chunk)
{
    {
        MappedChunkList& mapped = mappedChunks();
        const auto address = reinterpret_cast<std::uintptr_t>(chunk);
        const std::lock_guard<std::mutex> lock(mapped.mutex);
        const auto at = std::lower_bound(mapped.chunks.begin(), mapped.chunks.end(), address);
        if (at != mapped.chunks.end() && *at == address)
            mapped.chunks.erase(at);
    }
    ::munmap(chunk, ChunkBytes);
}

bool isMappedChunk(std::uintptr_t address)
{
    MappedChunkList& mapped = mappedChunks();
    const std::lock_guard<std::mutex> lock(mapped.mutex);
    return std::binary_search(mapped.chunks.cbegin(), mapped.chunks.cend(), address);
}

struct KeptChunkList
{
    std::mutex mutex;
    std::vector<void*> chunks;
    // Whether the event loop has been asked to give the kept chunks back.
    bool releasePending = false;
};

KeptChunkList& keptChunks()
{
    static KeptChunkList kept;
    return kept;
}

// Gives every kept chunk back to the system.
void releaseKeptChunks()
{
    std::vector<void*> unused;
    {
        KeptChunkList& kept = keptChunks();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        unused.swap(kept.chunks);
        kept.releasePending = false;
    }
    for (void* chunk : unused)
        unmapChunk(chunk);
}

// A chunk of ChunkBytes at an address aligned to ChunkBytes, a kept one where there is
// one; null when the system has no memory to give.
void* mapChunk()
{
    {
        KeptChunkList& kept = keptChunks();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        if (!kept.chunks.empty()) {
            void* chunk = kept.chunks.back();
            kept.chunks.pop_back();
            return chunk;
        }
    }
    void* mapped = ::mmap(nullptr, 2 * ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Only the aligned middle stays mapped.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + ChunkBytes - 1) & ~std::uintptr_t(ChunkBytes - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * ChunkBytes;
    if (end > aligned + ChunkBytes)
        ::munmap(reinterpret_cast<void*>(aligned + ChunkBytes), end - aligned - ChunkBytes);
    void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // A hint: where the system has no huge pages to give, the chunk fills page by page.
    ::madvise(chunk, ChunkBytes, MADV_HUGEPAGE);
#endif
    addMappedChunk(chunk);
    return chunk;
}

} // namespace

struct LoadArena::Chunk
{
    std::atomic<int> live{1};
};

LoadArena::LoadArena()
    : m_joined(t_arena != nullptr)
{
    if (!m_joined && ArenaInUse)
        t_arena = this;
}

LoadArena::~LoadArena()
{
    if (t_arena != this)
        return;
    t_arena = nullptr;
    if (!m_chunk)
        return;
    // No arena fills this chunk again before it empties, so the pages past its last block
    // go back to the system now rather than stay resident, a whole huge page, for the
    // store's life.
    static const auto pageBytes = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto end = (reinterpret_cast<std::uintptr_t>(m_chunk) + m_used + pageBytes - 1) & ~(pageBytes - 1);
    const auto chunkEnd = reinterpret_cast<std::uintptr_t>(m_chunk) + ChunkBytes;
    if (end < chunkEnd)
        ::madvise(reinterpret_cast<void*>(end), chunkEnd - end, MADV_DONTNEED);
    unref(m_chunk);
}

char* LoadArena::allocate(std::size_t bytes)
{
    return t_arena ? t_arena->take(bytes) : nullptr;
}

void* LoadArena::allocateRecord(std::size_t bytes)
{
    if (char* block = allocate(bytes))
        return block;
    return ::operator new(bytes);
}

void LoadArena::releaseRecord(void* record)
{
    if (ArenaInUse && isMappedChunk(reinterpret_cast<std::uintptr_t>(chunkOf(record))))
        release(record);
    else
        ::operator delete(record);
}

char* LoadArena::take(std::size_t bytes)
{
    if (++m_blocks <= HeapBlocks)
        return nullptr;
    constexpr std::size_t FirstBlock = (sizeof(Chunk) + BlockAlignment - 1) & ~(BlockAlignment - 1);
    bytes = (bytes + BlockAlignment - 1) & ~(BlockAlignment - 1);
    if (bytes > ChunkBytes - FirstBlock)
        return nullptr;
    if (!m_chunk || m_used + bytes > ChunkBytes) {
        void* memory = mapChunk();
        if (!memory)
            return nullptr;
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

LoadArena::Chunk* LoadArena::chunkOf(const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return reinterpret_cast<Chunk*>(address & ~std::uintptr_t(ChunkBytes - 1));
}

void LoadArena::release(void* block)
{
    unref(chunkOf(block));
}

void LoadArena::unref(Chunk* chunk)
{
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    chunk->~Chunk();
    bool kept = false;
    bool askRelease = false;
    {
        KeptChunkList& list = keptChunks();
        const std::lock_guard<std::mutex> lock(list.mutex);
        if (list.chunks.size() < KeptChunks) {
            list.chunks.push_back(chunk);
            kept = true;
            askRelease = !list.releasePending;
            list.releasePending = true;
        }
    }
    if (!kept) {
        unmapChunk(chunk);
        return;
    }
    if (!askRelease)
        return;
    // Without an application there is no event loop to wait for.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &releaseKeptChunks, Qt::QueuedConnection);
    else
        releaseKeptChunks();
}

} // namespace Tavix
