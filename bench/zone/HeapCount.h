#pragma once
// Heap accounting for benchmarks: the global allocation functions of the benchmark executable
// count live bytes and the peak since the last reset.

#include <cstdint>

namespace bench_heap {
int64_t Live();
int64_t Peak();
/// Makes the live byte count the new peak.
void ResetPeak();
}  // namespace bench_heap
