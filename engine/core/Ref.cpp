/*
 * Sends Tracked allocations to the block pool; the virtual destructor makes delete's size match
 * new's.
 */
#include "engine/core/Ref.h"

#include "engine/core/Pool.h"

namespace engine {

void* Tracked::operator new(std::size_t size) {
    return detail::PoolAllocate(size);
}

void Tracked::operator delete(void* block, std::size_t size) noexcept {
    detail::PoolFree(block, size);
}

}  // namespace engine
