#include "engine/physics/PhysicsMemory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

namespace engine {
namespace {

// Sizes up to 256 bytes in steps of 16, then four classes per doubling up to 128 MB; larger blocks
// go to the heap and back. A class's blocks are at most a quarter larger than what was asked for.
constexpr std::size_t kSmallStep = 16;
constexpr std::size_t kSmallest = 256;
constexpr int kSmallClasses = static_cast<int>(kSmallest / kSmallStep);
constexpr int kLargestShift = 26; // the largest class holds 128 MB
constexpr int kClasses = kSmallClasses + (kLargestShift - 8 + 1) * 4;
constexpr std::uint32_t kDirect = 0xffffffffu;
constexpr std::size_t kChunkLeast = 64 * 1024, kChunkMost = 1024 * 1024;

// In front of every block; 16 bytes, so the block keeps the heap's 16-byte alignment.
struct Header {
    std::size_t bytes;  // the class's size (what the block holds)
    std::uint32_t kind; // the class, or kDirect
    std::uint32_t unused;
};
static_assert(sizeof(Header) == 16);

void* MallocBlock(std::size_t bytes) {
    return std::malloc(bytes);
}
void FreeToMalloc(void* block) {
    std::free(block);
}

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised, so it is ready before any constructor of another file runs, and trivially
// destroyed, so Bullet objects ended after it at exit can still give their blocks back.
struct Lists {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    std::size_t owned[kClasses] = {}; // blocks made for each class
    PhysicsMemory::HeapAllocate allocate = &MallocBlock;
    PhysicsMemory::HeapFree release = &FreeToMalloc;
    std::uint64_t heapCalls = 0;
    std::size_t inUse = 0, kept = 0;
    bool installed = false;
};
constinit Lists lists;

// The class of a block of `bytes`, and the size of that class's blocks.
std::uint32_t ClassOf(std::size_t bytes, std::size_t& size) {
    if (bytes <= kSmallest) {
        const std::size_t steps = bytes == 0 ? 1 : (bytes + kSmallStep - 1) / kSmallStep;
        size = steps * kSmallStep;
        return static_cast<std::uint32_t>(steps - 1);
    }
    int shift = 8; // 2^shift < bytes <= 2^(shift + 1)
    while (shift < kLargestShift && (std::size_t{2} << shift) < bytes) ++shift;
    if ((std::size_t{2} << shift) < bytes) {
        size = bytes;
        return kDirect;
    }
    const std::size_t base = std::size_t{1} << shift, step = base / 4;
    const std::size_t quarters = (bytes - base + step - 1) / step; // 1 to 4
    size = base + quarters * step;
    return static_cast<std::uint32_t>(kSmallClasses + (shift - 8) * 4 + (quarters - 1));
}

void* Allocate(std::size_t bytes) {
    std::size_t size = 0;
    const std::uint32_t kind = ClassOf(bytes, size);
    std::lock_guard lock(lists.mutex);
    if (kind == kDirect) {
        auto* header = static_cast<Header*>(lists.allocate(sizeof(Header) + size));
        if (!header) return nullptr;
        ++lists.heapCalls;
        *header = Header{size, kind, 0};
        lists.inUse += size;
        return header + 1;
    }
    if (!lists.free[kind]) {
        // A class that runs dry grows by half the blocks it has (at least 64 KB of them, at most
        // 1 MB), so a level's slowly growing peak needs a few trips to the heap, not one per block.
        const std::size_t stride = sizeof(Header) + size;
        std::size_t count = std::max<std::size_t>(lists.owned[kind] / 2, kChunkLeast / stride);
        count = std::clamp<std::size_t>(count, 1, std::max<std::size_t>(1, kChunkMost / stride));
        auto* chunk = static_cast<unsigned char*>(lists.allocate(stride * count));
        if (!chunk) return nullptr;
        ++lists.heapCalls;
        for (std::size_t i = count; i-- > 0;) {
            auto* header = reinterpret_cast<Header*>(chunk + i * stride);
            *header = Header{size, kind, 0};
            auto* block = reinterpret_cast<FreeBlock*>(header + 1);
            block->next = lists.free[kind];
            lists.free[kind] = block;
        }
        lists.owned[kind] += count;
        lists.kept += count * size;
    }
    FreeBlock* block = lists.free[kind];
    lists.free[kind] = block->next;
    lists.kept -= size;
    lists.inUse += size;
    return block;
}

void Free(void* block) {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    std::lock_guard lock(lists.mutex);
    lists.inUse -= header->bytes;
    if (header->kind == kDirect) {
        lists.release(header);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = lists.free[header->kind];
    lists.free[header->kind] = free;
    lists.kept += header->bytes;
}

} // namespace

void PhysicsMemory::Install() {
    {
        std::lock_guard lock(lists.mutex);
        if (lists.installed) return;
        lists.installed = true;
    }
    btAlignedAllocSetCustom(&Allocate, &Free);
}

void PhysicsMemory::SetHeap(HeapAllocate allocate, HeapFree free) {
    std::lock_guard lock(lists.mutex);
    lists.allocate = allocate ? allocate : &MallocBlock;
    lists.release = free ? free : &FreeToMalloc;
}

std::uint64_t PhysicsMemory::HeapCalls() {
    std::lock_guard lock(lists.mutex);
    return lists.heapCalls;
}

std::size_t PhysicsMemory::BytesInUse() {
    std::lock_guard lock(lists.mutex);
    return lists.inUse;
}

std::size_t PhysicsMemory::BytesKept() {
    std::lock_guard lock(lists.mutex);
    return lists.kept;
}

} // namespace engine
