#pragma once
// Counts the heap allocations of the whole process: the benchmark binaries replace the global operator
// new with one that counts (the game itself keeps the standard one). C code (the GL driver, SDL) and
// libraries with their own allocators on malloc (Bullet, Detour) are not seen: what is counted is what
// C++ code asks of operator new.
#include <cstdint>
#include <cstdio>

namespace bench {

// Allocations (calls of any operator new) since the process started.
std::uint64_t AllocationCount();
// Bytes asked for by those allocations.
std::uint64_t AllocatedBytes();

// Where allocations come from: while on, every allocation is tallied by its call stack (in a fixed
// table: nothing is allocated for it). Off by default; slow while on, and meant for a program that
// allocates on one thread at a time.
void RecordSites(bool on);
// Writes the `top` call stacks that allocated most often since recording began, with their count per
// `frames` and the code they pass through (file and line, from addr2line), then forgets them.
void PrintSites(std::FILE* out, int top, double frames);

} // namespace bench
