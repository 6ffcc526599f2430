#pragma once
// Counts the heap allocations of the vantro program's frames while a level is in play, through the
// probes the program takes around each frame (a counting operator new must be linked in:
// CountingAllocator.cpp).
//
// A frame counts when a level was in play when it began and still is when it ends, after the level
// has been in play for `after` seconds of real time: the level's first moments, when its pools and
// effects warm up, are left out, and so is the frame that ends it. With `screens`, the frames of every
// screen count the same way: a screen lasts from one change of whether a level is in play, of the
// active scene or of what was built (TemplateBuilder::Builds) to the next (the menu, a level's play,
// the end of a level with its win or lose panel). The frame is the engine's frame (every pass, and in
// a window the drawing and the swap); what the built-in player allocates while deciding is counted
// apart, and so is what the GL driver allocates inside its own calls (CountDriverAllocations), which
// is not the program's. A frame that writes the save file (an upgrade bought in the menu) is counted
// apart as well: it is the game's file writing, done once for what the player did.
#include <cstdint>
#include <string>

#include "app/Program.h"

namespace bench {

class InPlayAllocations {
public:
    // `recordSites`: tally the call stacks of the counted frames; with `bigFrame` > 0 only those of
    // the frames that allocate at least that many times (one frame's burst, traced apart).
    explicit InPlayAllocations(double after = 1.0, bool recordSites = false, std::uint64_t bigFrame = 0,
                               bool screens = false);

    // The probes to run the program with; they refer to this counter, which must outlive the run.
    const FrameProbes& Probes() const { return probes_; }

    long long Frames() const { return frames_; }   // every frame the program ran
    long long Counted() const { return counted_; } // the frames of a level in play that were counted
    std::uint64_t Allocations() const { return allocations_; } // the program's own, the driver's left out
    std::uint64_t DriverAllocations() const { return driver_; }
    long long SaveFrames() const { return saveFrames_; } // counted frames that wrote the save file
    std::uint64_t SaveAllocations() const { return saveAllocations_; } // the program's in those frames
    std::uint64_t Bytes() const { return bytes_; }
    std::uint64_t MostInAFrame() const { return worst_; }
    std::uint64_t PlayerAllocations() const { return player_; } // the built-in player's, in those frames
    // Bullet's, Detour's and Recast's own allocations in the counted frames (CountLibraryAllocations
    // must have been called before the program starts).
    std::uint64_t LibraryAllocations() const { return library_; }
    std::uint64_t NavigationAllocations() const { return navigation_; } // Detour's and Recast's part
    // The real time, in seconds of its level's play (or screen's), of the frame that allocated most.
    double MostInAFrameAt() const { return worstAt_; }
    long long BigFrames() const { return bigFrames_; } // frames that allocated at least `bigFrame` times

private:
    double after_;
    bool sites_;
    std::uint64_t bigFrame_;
    bool screens_;
    FrameProbes probes_;
    long long frames_ = 0, counted_ = 0;
    std::uint64_t allocations_ = 0, bytes_ = 0, worst_ = 0, player_ = 0, library_ = 0, navigation_ = 0;
    double worstAt_ = 0;
    long long bigFrames_ = 0;
    std::uint64_t driver_ = 0;
    long long saveFrames_ = 0;
    std::uint64_t saveAllocations_ = 0;
    std::string savePath_; // the save file, once the program has its data folder
    struct FileState {
        unsigned long long inode = 0;
        long long seconds = 0, nanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    FileState saved_;                          // the save file as the last frame left it
    bool Saved();                              // whether the save file was written since the last call
    std::uint64_t screen_ = ~std::uint64_t{0}; // the screen now up (Screen()); all ones: none yet
    double screenSince_ = 0;                   // real time at which it came up
    bool countThis_ = false;
    std::uint64_t at_ = 0, atBytes_ = 0, playerAt_ = 0, libraryAt_ = 0, navigationAt_ = 0, driverAt_ = 0,
                  driverBytesAt_ = 0;
    std::uint64_t Screen() const;
};

} // namespace bench
