// The real program, headless, with a counting operator new: once a level has been in play for a
// second, its frames allocate nothing, with the built-in player fighting (towers bought, zombies
// killed, coins flying, panels shown for the first time) over all ten levels as well as unattended. In
// a window the same holds for every screen once it has been up for a second (the menus and the win
// panel too), drawing included: what a level shows first in play was made ready when it was built. The
// GL driver's own allocations inside its calls are not the program's and are counted apart.
// Pools, effects, panels and lists make their room when a level or the scene is built. Bullet, Detour
// and Recast allocate through hooks of their own, which operator new does not see; the physics' own
// free lists are counted in the stress benchmark. One program run per test: the suite runs each test
// in a process of its own, as the program itself always runs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Program.h"
#include "bench/stress/CountingAllocator.h"
#include "bench/stress/InPlayAllocations.h"
#include "tests/engine/render/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

// `sites`: tally where the frames allocate and print the stacks when any does (slower: for short
// runs). A long run without them names the command that shows them. `windowed`: in a window, every
// screen's frames counted.
void ExpectNoAllocationInPlay(const std::vector<std::string>& options, long long atLeastFrames, bool sites,
                              bool windowed = false) {
    const fs::path data = fs::temp_directory_path() / ("vantro-allocations-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> args = {"--data-dir", data.string()};
    if (!windowed) args.insert(args.begin(), "--headless");
    args.insert(args.end(), options.begin(), options.end());
    bench::InPlayAllocations count(1.0, sites, 0, windowed);
    ASSERT_EQ(RunVantro(args, count.Probes()), 0);
    fs::remove_all(data);
    EXPECT_GT(count.Counted(), atLeastFrames) << "the levels were not in play long enough to tell";
    std::string command = std::string(windowed ? "xvfb-run -a " : "") + "build/bench/vantro_allocations " +
                          (windowed ? "--screens " : "") +
                          "--allocation-sites 20 --big-frame 1 -- --data-dir /tmp/a";
    for (const auto& a : args)
        if (a != "--data-dir" && a != data.string()) command += " " + a;
    EXPECT_EQ(count.Allocations(), 0u)
        << count.Counted() << " frames in play allocated " << count.Allocations() << " times (the worst "
        << count.MostInAFrame() << " at " << count.MostInAFrameAt() << " s of its level's play); "
        << (sites ? "where is on the standard error" : "where: " + command);
    if (sites && count.Allocations() > 0) bench::PrintSites(stderr, 12, static_cast<double>(count.Counted()));
}

TEST(FrameAllocations, TheBuiltInPlayerFightingAllocatesNothingInPlay) {
    ExpectNoAllocationInPlay({"--autoplay", "--seed", "3", "--seconds", "60"}, 600, true);
}

TEST(FrameAllocations, AnUnattendedLevelAllocatesNothingInPlay) {
    ExpectNoAllocationInPlay({"--seed", "5", "--seconds", "25"}, 600, true);
}

// Every level once: each has its own towers, zombie variants, panels and the largest crowd.
TEST(FrameAllocations, TenLevelsOfTheBuiltInPlayerAllocateNothingInPlay) {
    ExpectNoAllocationInPlay({"--autoplay", "--seed", "7", "--levels", "10", "--seconds", "3000"}, 30000,
                             false);
}

// The first two levels in a window, at a fixed frame time (the same frames however busy the machine
// is): level 1, its win panel, the menu, level 2 and its first tower bought (at about 41 s).
TEST(FrameAllocations, AWindowedRunAllocatesNothingOnAnyScreenOnceItIsUp) {
    if (!display_test::HasDisplay()) {
        if (std::getenv("VANTRO_TEST_IN_XVFB") || !display_test::HaveXvfbRun())
            GTEST_SKIP() << "no display, and no xvfb-run to make one";
        // A fixed frame time keeps no real time: it need not wait for the other windowed tests.
        std::string output;
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const int status = display_test::ShellInXvfb(
            "env VANTRO_TEST_IN_XVFB=1 '" + self +
                "' --gtest_filter=FrameAllocations.AWindowedRunAllocatesNothingOnAnyScreenOnceItIsUp",
            output, false);
        if (output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << output;
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    ExpectNoAllocationInPlay({"--autoplay", "--seed", "3", "--dt", "0.016666666666666666", "--seconds", "44"},
                             2000, true, true);
}

} // namespace
