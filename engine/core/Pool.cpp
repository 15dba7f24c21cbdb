#include "engine/core/Pool.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace engine::detail {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestClass = 1024;
constexpr std::size_t kClasses = kLargestClass / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

/// One size class: a free list in front of the unused tail of the newest chunk.
struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

class Pool {
  public:
    void* Allocate(std::size_t size) {
        std::size_t index = (size + kGranule - 1) / kGranule - 1;
        std::size_t blockSize = (index + 1) * kGranule;
        std::lock_guard lock(mutex_);
        SizeClass& c = classes_[index];
        usage_.blockBytes += blockSize;
        if (c.free) {
            FreeBlock* block = c.free;
            c.free = block->next;
            return block;
        }
        // Compared by what is left: before the first chunk both pointers are null.
        if (static_cast<std::size_t>(c.end - c.next) < blockSize) {
            // The ordinary heap's blocks are 16-byte aligned already.
            char* chunk = static_cast<char*>(::operator new(kChunkBytes));
            chunks_.push_back(chunk);
            usage_.chunkBytes += kChunkBytes;
            c.next = chunk;
            c.end = chunk + kChunkBytes;
        }
        void* block = c.next;
        c.next += blockSize;
        return block;
    }

    void Free(void* block, std::size_t size) noexcept {
        std::size_t index = (size + kGranule - 1) / kGranule - 1;
        std::lock_guard lock(mutex_);
        usage_.blockBytes -= (index + 1) * kGranule;
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = classes_[index].free;
        classes_[index].free = freed;
    }

    PoolUsage Usage() {
        std::lock_guard lock(mutex_);
        return usage_;
    }

  private:
    std::mutex mutex_;
    PoolUsage usage_;
    std::array<SizeClass, kClasses> classes_{};
    std::vector<char*> chunks_;  // kept for the life of the process
};

Pool& ThePool() {
    static Pool* pool = new Pool();  // never destroyed: blocks may be freed during exit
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
    if (kBypassPool || size > kLargestClass) {
        return ::operator new (size, std::align_val_t{kGranule});
    }
    return ThePool().Allocate(size);
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (kBypassPool || size > kLargestClass) {
        ::operator delete (block, std::align_val_t{kGranule});
        return;
    }
    ThePool().Free(block, size);
}

PoolUsage CurrentPoolUsage() {
    return kBypassPool ? PoolUsage{} : ThePool().Usage();
}

}  // namespace engine::detail
