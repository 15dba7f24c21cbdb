#pragma once
// Heap accounting for benchmarks: the global allocation functions of the benchmark executable
// count live bytes and allocations.

#include <cstdint>

namespace bench_heap {
/// Bytes live on the ordinary heap.
int64_t Live();
/// Bytes the program holds: the ordinary heap, with the runtime's pools counted by the blocks
/// handed out rather than by their chunks (which stay once taken, and are reused).
int64_t Held();
/// Allocations made from the ordinary heap so far.
int64_t Allocations();
}  // namespace bench_heap
