#pragma once
/// Memory for scene objects, components and routine frames: blocks in size classes of 16 bytes,
/// each class handing out new blocks in order from its own large chunks. Objects made one after
/// another (a scene's, a spawned crowd's) sit side by side, and so do their components of one
/// type, so the per-frame passes walk memory in order instead of hopping across the heap.
/// Freed blocks are reused by blocks of the same size.

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

namespace engine::detail {

/// A block of at least `size` bytes, 16-byte aligned, from the process's pool. Sizes beyond the
/// largest class come from the ordinary heap. Thread-safe.
void* PoolAllocate(std::size_t size);
/// Gives back a block from PoolAllocate of the same size.
void PoolFree(void* block, std::size_t size) noexcept;

/// What the pools hold: the chunks taken from the ordinary heap, and the blocks handed out of
/// them. Memory measurements count the blocks, since chunks freed blocks are reused.
struct PoolUsage {
    std::size_t chunkBytes = 0;
    std::size_t blockBytes = 0;
};
PoolUsage CurrentPoolUsage();

/// The pool behind PoolAllocate (one per process). Thread-safe; its chunks are kept until it is
/// destroyed.
class BlockPool {
  public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargestClass = 1024;
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    /// 1 <= size <= kLargestClass.
    void* Allocate(std::size_t size);
    void Free(void* block, std::size_t size) noexcept;
    PoolUsage Usage();

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kClasses = kLargestClass / kGranule;
    void PushFree(void* block, std::size_t index) noexcept;

    std::mutex mutex_;
    PoolUsage usage_;
    std::array<FreeBlock*, kClasses> free_{};  // each size class's freed blocks, last freed first
    // Each class's unused tail of its newest chunk.
    std::array<char*, kClasses> next_{};
    std::array<char*, kClasses> end_{};
    std::vector<char*> chunks_;
};

}  // namespace engine::detail
