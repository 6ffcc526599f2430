// The real program, headless, with a counting operator new: once a level has been in play for a
// second, its frames allocate nothing that comes back frame after frame, with the built-in player
// fighting (towers bought, zombies killed, coins flying) as well as unattended. Left are the first uses
// of pooled objects (a coin mover's first flight, an effect's first play: once per object, a few dozen
// in a minute of play) and what the physics and the navigation allocate, which is counted apart. Work
// that allocates in every frame, or in one frame of forty, fails it. One program run per test: the
// suite runs each test in a process of its own, as the program itself always runs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Program.h"
#include "bench/stress/CountingAllocator.h"
#include "bench/stress/InPlayAllocations.h"

namespace fs = std::filesystem;

namespace {

// Code of the physics and the navigation, and the libraries under them.
const std::vector<std::string> kPhysicsAndNavigation = {"engine::PhysicsWorld::",
                                                        "engine::Physics::",
                                                        "engine::RigidBody::",
                                                        "engine::Collider::",
                                                        "engine::NavigationWorld::",
                                                        "engine::NavigationAgent::",
                                                        "engine::NavigationSurface::",
                                                        "bt",
                                                        "dt"};

void ExpectOnlyFirstUsesAllocateInPlay(const std::vector<std::string>& options) {
    const fs::path data = fs::temp_directory_path() / ("vantro-allocations-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> args = {"--headless", "--data-dir", data.string()};
    args.insert(args.end(), options.begin(), options.end());
    bench::InPlayAllocations count(1.0, true);
    ASSERT_EQ(RunVantro(args, count.Probes()), 0);
    fs::remove_all(data);
    EXPECT_GT(count.Counted(), 600) << "the level was not in play long enough to tell";
    const std::uint64_t outside = bench::SitesOutside(kPhysicsAndNavigation);
    const auto firstUses = static_cast<std::uint64_t>(count.Counted() / 40);
    EXPECT_LE(outside, firstUses)
        << count.Counted() << " frames in play allocated " << count.Allocations() << " times, " << outside
        << " of them outside the physics and navigation; where is on the standard error";
    if (outside > firstUses) bench::PrintSites(stderr, 12, static_cast<double>(count.Counted()));
}

TEST(FrameAllocations, TheBuiltInPlayerFightingAllocatesOnlyOnFirstUses) {
    ExpectOnlyFirstUsesAllocateInPlay({"--autoplay", "--seed", "3", "--seconds", "60"});
}

TEST(FrameAllocations, AnUnattendedLevelAllocatesOnlyOnFirstUses) {
    ExpectOnlyFirstUsesAllocateInPlay({"--seed", "5", "--seconds", "25"});
}

} // namespace
