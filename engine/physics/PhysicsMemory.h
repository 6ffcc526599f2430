#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

// Bullet's memory. Every block Bullet asks for (its objects, shapes, broadphase proxies, the nodes of
// its bounding-volume trees, its growing arrays) comes from a free list per size class; a freed block
// goes back on its list for the next block of that class and is never given back to the heap. Once
// the physics has seen a level's busiest moments (a crowd, bullets shot, death looks flying), a
// physics step, a collider that joins or leaves and a zombie that stops and walks on take nothing more
// from the heap. Blocks larger than the largest class come from the heap and go back to it.
class PhysicsMemory {
public:
    using HeapAllocate = void* (*)(std::size_t bytes);
    using HeapFree = void (*)(void* block);

    // Sends Bullet's allocations through the free lists from now on. The physics world does this before
    // it makes anything of Bullet's; once per process, later calls do nothing.
    static void Install();

    // Where the free lists take new blocks from (std::malloc and std::free by default): a measuring
    // program counts the heap's calls here. Call it before Bullet makes anything.
    static void SetHeap(HeapAllocate allocate, HeapFree free);

    // Blocks taken from the heap since the process started (whatever the heap functions are).
    static std::uint64_t HeapCalls();
    // Bytes in blocks handed to Bullet right now, and kept on the free lists.
    static std::size_t BytesInUse();
    static std::size_t BytesKept();
};

} // namespace engine
