#pragma once
// Counts the heap allocations of the vantro program's frames while a level is in play, through the
// probes the program takes around each frame (a counting operator new must be linked in:
// CountingAllocator.cpp).
//
// A frame counts when a level was in play when it began and still is when it ends, after the level
// has been in play for `after` seconds of real time: the level's first moments, when its pools and
// effects warm up, are left out, and so is the frame that ends it. The frame is the engine's frame
// (every pass, and in a window the drawing and the swap); what the built-in player allocates while
// deciding is counted apart.
#include <cstdint>

#include "app/Program.h"

namespace bench {

class InPlayAllocations {
public:
    // `recordSites`: tally the call stacks of the counted frames; with `bigFrame` > 0 only those of
    // the frames that allocate at least that many times (one frame's burst, traced apart).
    explicit InPlayAllocations(double after = 1.0, bool recordSites = false, std::uint64_t bigFrame = 0);

    // The probes to run the program with; they refer to this counter, which must outlive the run.
    const FrameProbes& Probes() const { return probes_; }

    long long Frames() const { return frames_; }   // every frame the program ran
    long long Counted() const { return counted_; } // the frames of a level in play that were counted
    std::uint64_t Allocations() const { return allocations_; }
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t MostInAFrame() const { return worst_; }
    std::uint64_t PlayerAllocations() const { return player_; } // the built-in player's, in those frames
    // Bullet's, Detour's and Recast's own allocations in the counted frames (CountLibraryAllocations
    // must have been called before the program starts).
    std::uint64_t LibraryAllocations() const { return library_; }
    std::uint64_t NavigationAllocations() const { return navigation_; } // Detour's and Recast's part
    // The real time, in seconds of the level's play, of the frame that allocated most.
    double MostInAFrameAt() const { return worstAt_; }
    long long BigFrames() const { return bigFrames_; } // frames that allocated at least `bigFrame` times

private:
    double after_;
    bool sites_;
    std::uint64_t bigFrame_;
    FrameProbes probes_;
    long long frames_ = 0, counted_ = 0;
    std::uint64_t allocations_ = 0, bytes_ = 0, worst_ = 0, player_ = 0, library_ = 0, navigation_ = 0;
    double worstAt_ = 0;
    long long bigFrames_ = 0;
    double playSince_ = -1; // real time at which the level now in play began; -1: none in play
    bool countThis_ = false;
    std::uint64_t at_ = 0, atBytes_ = 0, playerAt_ = 0, libraryAt_ = 0, navigationAt_ = 0;
};

} // namespace bench
