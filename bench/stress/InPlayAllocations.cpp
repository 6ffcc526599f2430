/*
 * Measures heap allocations per frame through three probes that must run in order, each using what
 * the earlier ones stored. The first notes the allocation count, the second decides whether the
 * frame counts and takes the starting values, and the third files the differences under ordinary
 * frames or save frames, or drops them. A frame counts only after its screen has lasted the set
 * time.
 */
#include "bench/stress/InPlayAllocations.h"

#include <algorithm>

#include <sys/stat.h>

#include "bench/stress/CountingAllocator.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "game/core/SA.h"

namespace bench {
namespace {

double RealTime() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().clock().realTime : 0.0;
}

bool InPlay() {
    return StandardAssets::SA::IsGame();
}

} // namespace

std::uint64_t InPlayAllocations::Screen() const {
    const std::uint64_t play = InPlay() ? 1 : 0;
    if (!screens_) return play;
    // A build (a level's or a scene's start) begins a screen of its own as well.
    const int scene =
        engine::Engine::HasCurrent() ? engine::Engine::Current().Scenes().ActiveBuildIndex() : -1;
    // Packs build count, scene and play state into one number: 3 builds, scene 1 and in play give
    // (192 + 2) * 2 + 1 = 389. No scene (-1) becomes 0.
    return (engine::TemplateBuilder::Builds() * 64 + static_cast<std::uint64_t>(scene + 1)) * 2 + play;
}

// Each call also stores the new state, so a change is reported once.
bool InPlayAllocations::Saved() {
    if (savePath_.empty()) return false;
    struct stat st{};
    FileState now;
    if (::stat(savePath_.c_str(), &st) == 0)
        now = {static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_mtim.tv_sec),
               static_cast<long long>(st.st_mtim.tv_nsec)};
    const bool changed = now != saved_;
    saved_ = now;
    return changed;
}

InPlayAllocations::InPlayAllocations(double after, bool recordSites, std::uint64_t bigFrame, bool screens)
    : after_(after), sites_(recordSites), bigFrame_(bigFrame), screens_(screens) {
    // The probes capture this object's address, so it must not move while they are in use.
    probes_.frameStart = [this] { playerAt_ = AllocationCount(); };
    probes_.frameRun = [this] {
        ++frames_;
        const std::uint64_t now = AllocationCount();
        if (const std::uint64_t screen = Screen(); screen != screen_) {
            screen_ = screen;
            screenSince_ = RealTime();
        }
        // The tiny addition keeps rounding from delaying a frame that is exactly on time.
        countThis_ = (screens_ || InPlay()) && RealTime() - screenSince_ + 1e-9 >= after_;
        if (countThis_) player_ += now - playerAt_;
        if (countThis_ && sites_) {
            SitesMark();
            RecordSites(true);
        }
        if (savePath_.empty() && engine::Engine::HasCurrent()) {
            savePath_ = StandardAssets::SA::Hide::savePath();
            // Takes the file's present state as the baseline; otherwise an existing save would
            // look like a new one.
            Saved();
        }
        if (countThis_) CountDriverAllocations(true);
        // Read last, so the setup above stays out of the frame's figures.
        at_ = AllocationCount();
        atBytes_ = AllocatedBytes();
        libraryAt_ = LibraryAllocationCount();
        navigationAt_ = NavigationAllocationCount();
        driverAt_ = DriverAllocationCount();
        driverBytesAt_ = DriverAllocatedBytes();
    };
    probes_.frameEnd = [this] {
        CountDriverAllocations(false);
        const std::uint64_t driver = DriverAllocationCount() - driverAt_;
        // Driver allocations are in the total too: 12 with 5 of the driver's leave 7.
        const std::uint64_t n = AllocationCount() - at_ - driver;
        const std::uint64_t b = AllocatedBytes() - atBytes_ - (DriverAllocatedBytes() - driverBytesAt_);
        const std::uint64_t library = LibraryAllocationCount() - libraryAt_;
        const std::uint64_t navigation = NavigationAllocationCount() - navigationAt_;
        if (sites_) RecordSites(false);
        // Called even for uncounted frames, or a save made in one would be charged to a later
        // frame.
        const bool saved = Saved();
        if (!countThis_) return;
        if (Screen() != screen_) { // the frame that ended the level (or screen): not its own
            if (sites_) SitesBackToMark();
            return;
        }
        if (saved) {
            ++saveFrames_;
            saveAllocations_ += n;
            if (sites_) SitesBackToMark();
            return;
        }
        ++counted_;
        allocations_ += n;
        bytes_ += b;
        library_ += library;
        navigation_ += navigation;
        driver_ += driver;
        if (n > worst_) {
            worst_ = n;
            worstAt_ = RealTime() - screenSince_;
        }
        // With a threshold set, only frames that reach it keep their call stacks; at 0 every
        // ordinary counted frame does.
        if (bigFrame_ > 0 && n >= bigFrame_)
            ++bigFrames_;
        else if (bigFrame_ > 0 && sites_)
            SitesBackToMark();
    };
}

} // namespace bench
