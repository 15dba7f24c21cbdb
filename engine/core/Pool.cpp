#include "engine/core/Pool.h"

#include <new>

namespace engine::detail {

namespace {
std::size_t ClassOf(std::size_t size) {
    return (size + BlockPool::kGranule - 1) / BlockPool::kGranule - 1;
}
}  // namespace

BlockPool::~BlockPool() {
    for (char* chunk : chunks_)
        ::operator delete(chunk);
}

void* BlockPool::Allocate(std::size_t size) {
    const std::size_t index = ClassOf(size);
    const std::size_t blockSize = (index + 1) * kGranule;
    std::lock_guard lock(mutex_);
    usage_.blockBytes += blockSize;
    if (FreeBlock* block = free_[index]) {
        // The next one to go is fetched now: a crowd's routines take and give back blocks of
        // their size all through a frame, and the block would be cold by its turn.
        free_[index] = block->next;
        if (block->next) __builtin_prefetch(block->next, 1);
        return block;
    }
    // Each class takes new blocks from a chunk of its own: a crowd's objects sit in one run and
    // their components of one type in another, both dense, rather than interleaved (a pass over
    // components that never read their objects would then walk every object too). Compared by
    // what is left: before the first chunk both pointers are null.
    char*& next = next_[index];
    char*& end = end_[index];
    if (static_cast<std::size_t>(end - next) < blockSize) {
        // The rest of the chunk, smaller than this block, becomes a free block of its own size.
        if (const std::size_t rest = static_cast<std::size_t>(end - next); rest > 0) {
            PushFree(next, ClassOf(rest));
        }
        // The ordinary heap's blocks are 16-byte aligned already.
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        chunks_.push_back(chunk);
        usage_.chunkBytes += kChunkBytes;
        next = chunk;
        end = chunk + kChunkBytes;
    }
    void* block = next;
    next += blockSize;
    return block;
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    const std::size_t index = ClassOf(size);
    std::lock_guard lock(mutex_);
    usage_.blockBytes -= (index + 1) * kGranule;
    PushFree(block, index);
}

PoolUsage BlockPool::Usage() {
    std::lock_guard lock(mutex_);
    return usage_;
}

void BlockPool::PushFree(void* block, std::size_t index) noexcept {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[index];
    free_[index] = freed;
}

namespace {
BlockPool& ThePool() {
    static BlockPool* pool = new BlockPool();  // never destroyed: blocks may be freed during exit
    return *pool;
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every block comes from the ordinary heap, so that a use after destroy is
// caught rather than hidden in a reused pool block.
constexpr bool kBypassPool = true;
#else
constexpr bool kBypassPool = false;
#endif

void* PoolAllocate(std::size_t size) {
    if (size == 0) size = 1;
    if (kBypassPool || size > BlockPool::kLargestClass) {
        return ::operator new (size, std::align_val_t{BlockPool::kGranule});
    }
    return ThePool().Allocate(size);
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (kBypassPool || size > BlockPool::kLargestClass) {
        ::operator delete (block, std::align_val_t{BlockPool::kGranule});
        return;
    }
    ThePool().Free(block, size);
}

PoolUsage CurrentPoolUsage() {
    return kBypassPool ? PoolUsage{} : ThePool().Usage();
}

}  // namespace engine::detail
