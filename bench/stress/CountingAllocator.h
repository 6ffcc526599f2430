#pragma once
// Counts the heap allocations of the whole process: the benchmark binaries replace the global operator
// new with one that counts (the game itself keeps the standard one). C code (the GL driver, SDL) is not
// seen; the physics and navigation libraries, which allocate through their own hooks on malloc, are
// counted apart (CountLibraryAllocations).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Allocations (calls of any operator new) since the process started.
std::uint64_t AllocationCount();

// Bytes asked for by those allocations.
std::uint64_t AllocatedBytes();

// Mesa's software renderer compiles its shaders with LLVM, which is C++: the first drawing of a new
// state (a texture kind, a blending) allocates inside the driver, on the program's thread or on the
// driver's own. While on, every allocation is looked at (its call stack, which is slow) and those with
// a GL driver library on their stack (libGL, libGLX, libEGL, libglapi, the gallium or DRI driver,
// libLLVM) are counted apart. Off by default; meant for the few allocations of counted frames.
void CountDriverAllocations(bool on);
std::uint64_t DriverAllocationCount();
std::uint64_t DriverAllocatedBytes(); // the bytes they asked for

// Bullet (physics) and Detour and Recast (navigation) allocate through hooks of their own on malloc,
// which operator new does not see. From this call on they go through a counter as well (and still to
// malloc); call it before anything of theirs is made.
void CountLibraryAllocations();
// Allocations of those libraries since CountLibraryAllocations().
std::uint64_t LibraryAllocationCount();
// The part of them that Bullet's free lists took from the heap (engine::PhysicsMemory).
std::uint64_t PhysicsAllocationCount();
// Detour's and Recast's part of those.
std::uint64_t NavigationAllocationCount();

// Where allocations come from: while on, every allocation (the libraries' own too, once counted) is
// tallied by its call stack (in a fixed table: nothing is allocated for it). Off by default; slow while
// on, and meant for a program that allocates on one thread at a time.
void RecordSites(bool on);
// Writes the `top` call stacks that allocated most often since recording began, with their count per
// `frames` and the code they pass through (file and line, from addr2line), then forgets them.
void PrintSites(std::FILE* out, int top, double frames);
// Remembers the tally as it is now; SitesBackToMark forgets what was tallied since (a frame that turned
// out not to count).
void SitesMark();
void SitesBackToMark();
// The allocations tallied since recording began whose call stack passes through none of the functions
// whose names begin with one of `prefixes` ("engine::PhysicsWorld::"); stacks that cannot be read count.
std::uint64_t SitesOutside(const std::vector<std::string>& prefixes);

} // namespace bench
