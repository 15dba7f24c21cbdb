#pragma once
// Allocation counting for benchmarks: the global allocation functions of the benchmark
// executable count every allocation from the heap.

#include <cstdint>

namespace bench_allocations {
/// Allocations made so far.
int64_t Count();
}  // namespace bench_allocations
