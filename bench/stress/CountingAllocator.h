#pragma once
// Counts the heap allocations of the whole process: the benchmark binaries replace the global operator
// new with one that counts (the game itself keeps the standard one).
#include <cstdint>

namespace bench {

// Allocations (calls of any operator new) since the process started.
std::uint64_t AllocationCount();
// Bytes asked for by those allocations.
std::uint64_t AllocatedBytes();

} // namespace bench
