// Counts the heap allocations of the vantro program's frames while a level is in play: the program runs
// as it is, headless or in a window, with every option it takes, and a counting operator new.
//
//   vantro_allocations [--after S] [--allocation-sites K] -- <vantro options>
//
// Which frames count is told in InPlayAllocations.h (S: how long a level has been in play before its
// frames count, default 1 second). It prints one line
//   "allocations: frames=N in_play=M allocs_per_frame=... bytes_per_frame=... max_in_a_frame=...
//    player_allocs_per_frame=..."
// and with --allocation-sites K the K call stacks that allocate most often in the counted frames.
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
        } else if (a == "--allocation-sites" && i + 1 < argc) {
            sites = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end || sites < 1) {
                std::fprintf(stderr, "vantro_allocations: --allocation-sites needs a whole number above 0\n");
                return 2;
            }
        } else {
            std::fprintf(
                stderr, "usage: vantro_allocations [--after S] [--allocation-sites K] -- <vantro options>\n");
            return 2;
        }
    }
    bench::InPlayAllocations count(after, sites > 0);
    const int code = RunVantro(std::vector<std::string>(argv + i, argv + argc), count.Probes());
    const double counted = static_cast<double>(count.Counted());
    const double per = counted > 0 ? 1.0 / counted : 0.0;
    std::printf("allocations: frames=%lld in_play=%lld allocs_per_frame=%.3f bytes_per_frame=%.1f "
                "max_in_a_frame=%llu player_allocs_per_frame=%.3f\n",
                count.Frames(), count.Counted(), static_cast<double>(count.Allocations()) * per,
                static_cast<double>(count.Bytes()) * per,
                static_cast<unsigned long long>(count.MostInAFrame()),
                static_cast<double>(count.PlayerAllocations()) * per);
    if (sites) bench::PrintSites(stdout, sites, counted > 0 ? counted : 1.0);
    return code;
}
