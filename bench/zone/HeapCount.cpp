/*
 * Replaces the global new and delete so that blocks passing through them adjust two process-wide
 * atomic counters. The array and sized forms forward to the plain ones, so each block is counted
 * once.
 */
#include "bench/zone/HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Pool.h"

namespace {
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gAllocations{0};

void Count(void* p) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // The usable size, not the requested one, because delete can ask for the same number again.
    gLive.fetch_add(static_cast<int64_t>(malloc_usable_size(p)));
}
void Uncount(void* p) {
    if (p) gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}
}  // namespace

namespace bench_heap {
int64_t Live() {
    return gLive.load();
}
int64_t Held() {
    const engine::detail::PoolUsage pools = engine::detail::CurrentPoolUsage();
    // With 1000 bytes live, 600 in chunks and 200 in blocks, this gives 600.
    return gLive.load() - static_cast<int64_t>(pools.chunkBytes) +
           static_cast<int64_t>(pools.blockBytes);
}
int64_t Allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace bench_heap

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Count(p);
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    // Must come before free, while the block's size can still be read.
    Uncount(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
    operator delete(p);
}
