// Counts the heap allocations of the vantro program's frames while a level is in play: the program runs
// as it is, headless or in a window, with every option it takes, and a counting operator new.
//
//   vantro_allocations [--after S] [--screens] [--allocation-sites K] [--big-frame A] -- <vantro options>
//
// Which frames count is told in InPlayAllocations.h (S: how long a level has been in play before its
// frames count, default 1 second; with --screens every screen's frames count, the menus and the win
// and lose panels too, once the screen has been up that long). In a window, add xvfb-run without a
// display. It prints one line
//   "allocations: frames=N in_play=M allocs_per_frame=... bytes_per_frame=... max_in_a_frame=...
//    max_at=... player_allocs_per_frame=... physics_nav_allocs_per_frame=... nav_allocs_per_frame=...
//    driver_allocs_per_frame=... save_frames=... save_allocs=..."
// (allocs: the program's own; driver: the GL driver's inside its calls, apart; save_frames: the counted
// frames that wrote the save file, whose save_allocs are apart too; max_at: seconds of its
// level's play (or screen's) at the frame that allocated most; physics_nav: Bullet's,
// Detour's and Recast's own allocations, which operator new does not see; nav: Detour's and Recast's) and
// with
// --allocation-sites K the K call stacks that allocate most often in the counted frames; with
// --big-frame A as well, only those of the frames that allocate A times or more (a burst traced apart).
// Exit code: the program's.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/stress/CountingAllocator.h"
#include "bench/stress/InPlayAllocations.h"

int main(int argc, char** argv) {
    double after = 1.0;
    int sites = 0;
    long big = 0;
    bool screens = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        char* end = nullptr;
        if (a == "--after" && i + 1 < argc) {
            after = std::strtod(argv[++i], &end);
            if (*end || !(after >= 0)) {
                std::fprintf(stderr, "vantro_allocations: --after needs seconds, 0 or more\n");
                return 2;
            }
        } else if (a == "--screens") {
            screens = true;
        } else if (a == "--allocation-sites" && i + 1 < argc) {
            sites = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end || sites < 1) {
                std::fprintf(stderr, "vantro_allocations: --allocation-sites needs a whole number above 0\n");
                return 2;
            }
        } else if (a == "--big-frame" && i + 1 < argc) {
            big = std::strtol(argv[++i], &end, 10);
            if (*end || big < 1) {
                std::fprintf(stderr, "vantro_allocations: --big-frame needs a whole number above 0\n");
                return 2;
            }
        } else {
            std::fprintf(
                stderr,
                "usage: vantro_allocations [--after S] [--screens] [--allocation-sites K] [--big-frame A] "
                "-- <vantro options>\n");
            return 2;
        }
    }
    if (big && !sites) {
        std::fprintf(stderr,
                     "vantro_allocations: --big-frame lists call stacks: it needs --allocation-sites\n");
        return 2;
    }
    bench::CountLibraryAllocations();
    bench::InPlayAllocations count(after, sites > 0, static_cast<std::uint64_t>(big), screens);
    const int code = RunVantro(std::vector<std::string>(argv + i, argv + argc), count.Probes());
    const double counted = static_cast<double>(count.Counted());
    const double per = counted > 0 ? 1.0 / counted : 0.0;
    std::printf(
        "allocations: frames=%lld in_play=%lld allocs_per_frame=%.3f bytes_per_frame=%.1f "
        "max_in_a_frame=%llu max_at=%.3f player_allocs_per_frame=%.3f physics_nav_allocs_per_frame=%.3f "
        "nav_allocs_per_frame=%.3f driver_allocs_per_frame=%.3f save_frames=%lld save_allocs=%llu\n",
        count.Frames(), count.Counted(), static_cast<double>(count.Allocations()) * per,
        static_cast<double>(count.Bytes()) * per, static_cast<unsigned long long>(count.MostInAFrame()),
        count.MostInAFrameAt(), static_cast<double>(count.PlayerAllocations()) * per,
        static_cast<double>(count.LibraryAllocations()) * per,
        static_cast<double>(count.NavigationAllocations()) * per,
        static_cast<double>(count.DriverAllocations()) * per, count.SaveFrames(),
        static_cast<unsigned long long>(count.SaveAllocations()));
    if (sites) {
        if (big) std::printf("frames with %ld allocations or more: %lld\n", big, count.BigFrames());
        const double frames = big ? static_cast<double>(count.BigFrames()) : counted;
        bench::PrintSites(stdout, sites, frames > 0 ? frames : 1.0);
    }
    return code;
}
