/*
 * Replaces the global operator new and delete, so that C++ allocations pass through Allocate,
 * which raises process-wide counters. When switched on, it also searches the call stack for a
 * driver library or tallies the stack in a fixed table. Hooks given to the physics and navigation
 * libraries feed separate counters but the same table. The counters are never reset: callers read
 * them before and after some work and subtract. The reports on the table pause recording first,
 * because turning addresses into source lines allocates through these same operators.
 */
#include "bench/stress/CountingAllocator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <DetourAlloc.h>
#include <RecastAlloc.h>
#include <dlfcn.h>
#include <execinfo.h>

#include "engine/physics/PhysicsMemory.h"

namespace {

// Constant-initialised, so they are ready before the constructors of static objects in other files
// start to allocate.
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bytes{0};

// The call-stack tally: open addressing on a hash of the return addresses. Stacks that find no free
// slot are counted as lost.
constexpr int kDepth = 24;
constexpr std::size_t kSlots = 4096;
// A count of 0 marks a free slot, whatever its frames still hold.
struct Site {
    std::array<void*, kDepth> frames{};
    int depth = 0;
    std::uint64_t count = 0, bytes = 0;
};
// Plain data without a lock or atomics, which rests on one thread allocating at a time while
// recording is on.
Site sites[kSlots];
std::uint64_t lostSites = 0;
// The counts at the mark. A slot that was free then is free again when they are put back: no stack
// tallied before the mark can lie behind it on a probe chain.
std::uint64_t markedCounts[kSlots], markedBytes[kSlots], markedLost = 0;
std::atomic<bool> recording{false};
thread_local bool inside = false; // backtrace itself may allocate the first time

// Finds the slot of the current call stack, or claims a free one, and adds this allocation to it.
// The guard stops an allocation made by backtrace from coming back in here, and must be cleared on
// both ways out.
void Tally(std::size_t size) {
    if (inside) return;
    inside = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) h = (h ^ reinterpret_cast<std::uintptr_t>(frames[i])) * 1099511628211ull;
    for (std::size_t probe = 0; probe < kSlots; ++probe) {
        // Linear probing that wraps at the end: a hash landing on slot 4095 tries slot 0 next.
        Site& s = sites[(h + probe) % kSlots];
        // The first free slot ends the search, so a slot must not be freed alone in the middle of
        // a chain, or a stack behind it would be entered twice. The byte sum needs no reset, since
        // a free slot's is 0.
        if (s.count == 0) {
            std::copy(frames, frames + depth, s.frames.begin());
            s.depth = depth;
        } else if (s.depth != depth || !std::equal(frames, frames + depth, s.frames.begin())) {
            continue;
        }
        ++s.count;
        s.bytes += size;
        inside = false;
        return;
    }
    ++lostSites;
    inside = false;
}

std::atomic<bool> driverCounting{false};
std::atomic<std::uint64_t> driverAllocations{0}, driverBytes{0};
// Stops the search from examining allocations that its own backtrace or dladdr causes. It is per
// thread, so other threads are still looked at meanwhile.
thread_local bool lookingAtDriver = false;

bool DriverLibrary(const char* file) {
    // Matches anywhere in the path: "libGL" also covers "/usr/lib/libGLX_mesa.so.0".
    for (const char* name : {"libGL", "libEGL", "libglapi", "libgallium", "_dri.so", "libLLVM", "libvulkan"})
        if (std::strstr(file, name)) return true;
    return false;
}

// Whether a GL driver library is on the calling thread's stack.
bool InDriver() {
    if (lookingAtDriver) return false;
    lookingAtDriver = true;
    // A driver frame more than 48 levels up is not found, and the allocation then counts as the
    // program's.
    void* frames[48];
    const int depth = backtrace(frames, 48);
    bool found = false;
    for (int i = 0; i < depth && !found; ++i) {
        Dl_info info;
        // dladdr returns 0 for an address in no loaded object, so its result is tested before the
        // name is read.
        found = dladdr(frames[i], &info) && info.dli_fname && DriverLibrary(info.dli_fname);
    }
    lookingAtDriver = false;
    return found;
}

// Counts first and allocates after, so a failed request is counted too, with the size asked for
// and not the rounded one. Relaxed order is enough because the counters are plain totals that
// guard no other data.
void* Allocate(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
    // Driver allocations are in the general totals as well; a caller who wants the program's own
    // share subtracts them.
    if (driverCounting.load(std::memory_order_relaxed) && InDriver()) {
        driverAllocations.fetch_add(1, std::memory_order_relaxed);
        driverBytes.fetch_add(size, std::memory_order_relaxed);
    }
    if (recording.load(std::memory_order_relaxed)) Tally(size);
    // operator new must return a non-null pointer even for size 0, while malloc(0) may return
    // null, which would be taken for a failure below.
    if (size == 0) size = 1;
    // malloc already satisfies alignments up to max_align_t. For larger ones the size is rounded
    // up to a multiple of the alignment: 100 bytes at 64 become 128.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

std::atomic<std::uint64_t> libraryAllocations{0};
std::atomic<std::uint64_t> physicsAllocations{0};
std::atomic<std::uint64_t> navigationAllocations{0}; // Detour's and Recast's part of them

// Goes straight to malloc, so these blocks do not appear in the operator new totals. Failure is
// returned as null, not thrown.
void* LibraryAllocate(std::size_t size) {
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    if (recording.load(std::memory_order_relaxed)) Tally(size);
    return std::malloc(size ? size : 1);
}
void* PhysicsAllocate(std::size_t size) {
    physicsAllocations.fetch_add(1, std::memory_order_relaxed);
    return LibraryAllocate(size);
}
// The hint about the block's lifetime is ignored, here and in Recast's hook.
void* DetourAllocate(std::size_t size, dtAllocHint) {
    navigationAllocations.fetch_add(1, std::memory_order_relaxed);
    return LibraryAllocate(size);
}
void* RecastAllocate(std::size_t size, rcAllocHint) {
    navigationAllocations.fetch_add(1, std::memory_order_relaxed);
    return LibraryAllocate(size);
}
void LibraryFree(void* p) {
    std::free(p);
}

} // namespace

namespace bench {
void CountLibraryAllocations() {
    // Bullet's blocks come from the physics' free lists: what is counted is what they take from the heap.
    engine::PhysicsMemory::SetHeap(&PhysicsAllocate, &LibraryFree);
    engine::PhysicsMemory::Install();
    dtAllocSetCustom(&DetourAllocate, &LibraryFree);
    rcAllocSetCustom(&RecastAllocate, &LibraryFree);
}
std::uint64_t LibraryAllocationCount() {
    return libraryAllocations.load(std::memory_order_relaxed);
}
std::uint64_t PhysicsAllocationCount() {
    return physicsAllocations.load(std::memory_order_relaxed);
}
std::uint64_t NavigationAllocationCount() {
    return navigationAllocations.load(std::memory_order_relaxed);
}

std::uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}
// Switching off keeps the totals, so they can still be read afterwards.
void CountDriverAllocations(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder now, not inside the first look
    }
    driverCounting.store(on, std::memory_order_relaxed);
}
std::uint64_t DriverAllocationCount() {
    return driverAllocations.load(std::memory_order_relaxed);
}
std::uint64_t DriverAllocatedBytes() {
    return driverBytes.load(std::memory_order_relaxed);
}
std::uint64_t AllocatedBytes() {
    return bytes.load(std::memory_order_relaxed);
}

void RecordSites(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder now, not inside the first tally
    }
    recording.store(on, std::memory_order_relaxed);
}

namespace {

// For each address, "function at file:line" of the code there, innermost inlined call first. One
// addr2line per object file for all of its addresses.
std::vector<std::vector<std::string>> Describe(const std::vector<void*>& addresses) {
    std::vector<std::vector<std::string>> out(addresses.size());
    struct Object {
        std::string file;
        std::vector<std::size_t> which; // indices into addresses
        std::string offsets;
    };
    std::vector<Object> objects;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Dl_info info{};
        // The path goes into a shell command between single quotes, so one that contains such a
        // quote is left out.
        if (!dladdr(addresses[i], &info) || !info.dli_fname || std::strchr(info.dli_fname, '\'')) continue;
        auto o = std::find_if(objects.begin(), objects.end(),
                              [&](const Object& x) { return x.file == info.dli_fname; });
        if (o == objects.end()) o = objects.insert(objects.end(), Object{info.dli_fname, {}, {}});
        // A return address points after the call: one byte back lies inside it.
        const auto offset = reinterpret_cast<std::uintptr_t>(addresses[i]) -
                            reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        char hex[32];
        // The leading space separates the offsets, which are appended directly after the quoted
        // file name.
        std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(offset));
        o->which.push_back(i);
        o->offsets += hex;
    }
    for (const Object& o : objects) {
        // The parser below depends on these flags: -a prints each address before its answers, -f
        // puts the function on its own line, -i adds the inlined callers, and -s drops
        // directories, leaving bare names for Plumbing to compare.
        const std::string command =
            "addr2line -a -f -i -C -s -e '" + o.file + "'" + o.offsets + " 2>/dev/null";
        std::FILE* p = popen(command.c_str(), "r");
        if (!p) continue;
        char line[4096];
        std::size_t group = 0;
        bool started = false;
        std::string function;
        while (std::fgets(line, sizeof line, p)) {
            line[std::strcspn(line, "\n")] = 0;
            if (std::strncmp(line, "0x", 2) == 0) { // the next address's answers begin
                // The first address line leaves group at 0 and each later one moves it on, since
                // inlining makes the number of answers per address vary.
                if (started) ++group;
                started = true;
                function.clear();
                continue;
            }
            if (group >= o.which.size()) break;
            // Answers come in pairs of lines, function then file and line; an empty name means the
            // function is due.
            if (function.empty()) {
                function = line;
                if (function.size() > 110) function = function.substr(0, 107) + "...";
            } else {
                out[o.which[group]].push_back(function + " at " + line);
                function.clear();
            }
        }
        pclose(p);
    }
    return out;
}

// Frames of the allocator and of the standard library say nothing about who asked.
bool Plumbing(const std::string& where) {
    const std::size_t at = where.rfind(" at ");
    if (at == std::string::npos) return true;
    const std::string file = where.substr(at + 4, where.find(':', at) - at - 4);
    static const char* const library[] = {"new_allocator.h", "allocator.h",           "alloc_traits.h",
                                          "basic_string.h",  "std_function.h",        "unique_ptr.h",
                                          "shared_ptr.h",    "shared_ptr_base.h",     "move.h",
                                          "invoke.h",        "hashtable.h",           "hashtable_policy.h",
                                          "stl_tempbuf.h",   "CountingAllocator.cpp", "??"};
    for (const char* k : library)
        if (file == k) return true;
    return file.rfind("stl_", 0) == 0 || file.ends_with(".tcc");
}

} // namespace

void SitesMark() {
    for (std::size_t i = 0; i < kSlots; ++i) {
        markedCounts[i] = sites[i].count;
        markedBytes[i] = sites[i].bytes;
    }
    markedLost = lostSites;
}

// Stacks first seen after the mark return to count 0, which frees their slots; their old frames
// are overwritten on the next claim.
void SitesBackToMark() {
    for (std::size_t i = 0; i < kSlots; ++i) {
        sites[i].count = markedCounts[i];
        sites[i].bytes = markedBytes[i];
    }
    lostSites = markedLost;
}

std::uint64_t SitesOutside(const std::vector<std::string>& prefixes) {
    // Describe allocates, which would change the table during the walk. The previous state is put
    // back at the end.
    const bool was = recording.exchange(false);
    // Lost allocations have no stack to check, so they count as outside.
    std::uint64_t outside = lostSites;
    for (const Site& s : sites) {
        if (!s.count) continue;
        const auto where = Describe(std::vector<void*>(s.frames.begin(), s.frames.begin() + s.depth));
        // This local hides the thread's recursion guard of the same name.
        bool inside = false;
        for (const auto& frame : where)
            for (const std::string& w : frame)
                for (const std::string& p : prefixes) inside = inside || w.rfind(p, 0) == 0;
        if (!inside) outside += s.count;
    }
    recording.store(was);
    return outside;
}

void PrintSites(std::FILE* out, int top, double frames) {
    const bool was = recording.exchange(false);
    std::vector<const Site*> used;
    for (const Site& s : sites)
        if (s.count) used.push_back(&s);
    // Only pointers are sorted and cut to `top`; the slots stay where their hashes put them.
    std::sort(used.begin(), used.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
    if (used.size() > static_cast<std::size_t>(top)) used.resize(static_cast<std::size_t>(top));
    // Covers the whole table and the lost ones, not just the stacks printed. `frames` divides it
    // and must not be 0.
    std::uint64_t all = lostSites;
    for (const Site& s : sites) all += s.count;
    std::fprintf(out, "allocation sites: %.2f allocations per frame over %.0f frames\n",
                 static_cast<double>(all) / frames, frames);
    for (const Site* s : used) {
        std::vector<void*> addresses(s->frames.begin(), s->frames.begin() + s->depth);
        const auto where = Describe(addresses);
        std::fprintf(out, "  %.2f per frame, %.0f bytes per frame:\n", static_cast<double>(s->count) / frames,
                     static_cast<double>(s->bytes) / frames);
        int shown = 0;
        bool ours = false;
        for (const auto& frame : where)
            for (const std::string& w : frame) {
                // Skips only the innermost plumbing. After the first frame that is not plumbing,
                // library frames are printed too, up to 7 lines in all.
                if (!ours && Plumbing(w)) continue;
                ours = true;
                if (shown++ < 7) std::fprintf(out, "      %s\n", w.c_str());
            }
    }
    // Must follow the printing, because `used` points into the table. Clearing all slots together
    // leaves no broken probe chains.
    for (Site& s : sites) s = Site{};
    lostSites = 0;
    recording.store(was);
}

} // namespace bench

void* operator new(std::size_t size) {
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size) {
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
// Allocate throws on failure, and an exception leaving a noexcept function would end the program,
// so the nothrow forms turn it into null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
// Blocks from malloc and aligned_alloc both go back through free, so the delete forms can ignore
// size and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
