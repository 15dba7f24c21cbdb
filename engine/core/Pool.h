#pragma once
/// Memory for scene objects and components: blocks of a few size classes, handed out in order from
/// large chunks. Objects made one after another (a scene's, a spawned crowd's) sit side by side,
/// so the per-frame passes walk memory in order instead of hopping across the heap.

#include <cstddef>

namespace engine::detail {

/// A block of at least `size` bytes, 16-byte aligned. Sizes beyond the largest class come from
/// the ordinary heap. Thread-safe.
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

}  // namespace engine::detail
