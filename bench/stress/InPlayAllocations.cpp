#include "bench/stress/InPlayAllocations.h"

#include <algorithm>

#include "bench/stress/CountingAllocator.h"
#include "engine/core/Engine.h"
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

InPlayAllocations::InPlayAllocations(double after, bool recordSites, std::uint64_t bigFrame)
    : after_(after), sites_(recordSites), bigFrame_(bigFrame) {
    probes_.frameStart = [this] { playerAt_ = AllocationCount(); };
    probes_.frameRun = [this] {
        ++frames_;
        const std::uint64_t now = AllocationCount();
        if (!InPlay())
            playSince_ = -1;
        else if (playSince_ < 0)
            playSince_ = RealTime();
        countThis_ = playSince_ >= 0 && RealTime() - playSince_ + 1e-9 >= after_;
        if (countThis_) player_ += now - playerAt_;
        if (countThis_ && sites_) {
            SitesMark();
            RecordSites(true);
        }
        at_ = AllocationCount();
        atBytes_ = AllocatedBytes();
        libraryAt_ = LibraryAllocationCount();
        navigationAt_ = NavigationAllocationCount();
    };
    probes_.frameEnd = [this] {
        const std::uint64_t n = AllocationCount() - at_, b = AllocatedBytes() - atBytes_;
        const std::uint64_t library = LibraryAllocationCount() - libraryAt_;
        const std::uint64_t navigation = NavigationAllocationCount() - navigationAt_;
        if (sites_) RecordSites(false);
        if (!countThis_) return;
        if (!InPlay()) { // the frame that ended the level: not play
            if (sites_) SitesBackToMark();
            return;
        }
        ++counted_;
        allocations_ += n;
        bytes_ += b;
        library_ += library;
        navigation_ += navigation;
        if (n > worst_) {
            worst_ = n;
            worstAt_ = RealTime() - playSince_;
        }
        if (bigFrame_ > 0 && n >= bigFrame_)
            ++bigFrames_;
        else if (bigFrame_ > 0 && sites_)
            SitesBackToMark();
    };
}

} // namespace bench
