// The command line: every option it takes is listed by --help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Options.h"

namespace {

// The table is kept by hand, so a new option is covered only once it has a row here. Each row must
// parse on its own, which is why --screenshot brings --at with it.
TEST(Options, HelpListsEveryOptionTheProgramTakes) {
    // Each option with a value it accepts.
    const std::vector<std::vector<std::string>> options = {
        {"--headless"},
        {"--data-dir", "d"},
        {"--content", "c"},
        {"--dt", "0.02"},
        {"--seconds", "3"},
        {"--levels", "2"},
        {"--seed", "7"},
        {"--screen", "720x1280"},
        {"--safe-area", "0,0,720,1280"},
        {"--log-time"},
        {"--trace"},
        {"--dump", "f"},
        {"--input", "f"},
        {"--autoplay"},
        {"--record", "f"},
        {"--replay", "f"},
        {"--report", "f"},
        {"--reachability", "none"},
        {"--development"},
        {"--audio"},
        {"--help"},
        {"--gl", "es"},
        {"--msaa", "4"},
        {"--screenshot", "f.png", "--at", "2"},
    };
    const std::string usage = engine::Options::Usage();
    for (const auto& args : options) {
        std::string error;
        EXPECT_TRUE(engine::Options::Parse(args, error)) << args[0] << ": " << error;
        // The spaces on both sides make this a whole-word match: without the last one, --screen
        // would be found inside --screenshot. Only the first word of a row is looked up, so --at
        // is parsed but not searched for.
        EXPECT_NE(usage.find("  " + args[0] + " "), std::string::npos) << args[0] << " is not in --help";
    }
    std::string error;
    EXPECT_FALSE(engine::Options::Parse({"--no-such-option"}, error));
    EXPECT_EQ(error, "unknown option '--no-such-option'");
}

TEST(Options, MultisamplingTakesTheSampleCountsGLOffers) {
    for (int samples : {0, 2, 4, 8, 16}) {
        std::string error;
        const auto o = engine::Options::Parse({"--msaa", std::to_string(samples)}, error);
        ASSERT_TRUE(o) << samples << ": " << error;
        EXPECT_EQ(o->msaa, samples);
    }
    std::string error;
    // No option leaves the value empty, which is distinct from an explicit 0.
    EXPECT_EQ(engine::Options::Parse({}, error)->msaa, std::nullopt) << "by default as the renderer suits";
    // Being a power of two is not enough: 1 and 32 are refused along with 3, negative numbers and
    // words. The error has to name the option.
    for (const char* wrong : {"1", "3", "32", "-4", "four", ""}) {
        EXPECT_FALSE(engine::Options::Parse({"--msaa", wrong}, error)) << wrong;
        EXPECT_NE(error.find("--msaa"), std::string::npos) << error;
    }
}

} // namespace
