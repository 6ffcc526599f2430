// The reachability state: the machine's own, or the one a test or the command line fixes.
#include <gtest/gtest.h>

#include "engine/platform/Reachability.h"

namespace {

using engine::NetworkReachability;
using engine::Reachability;

TEST(Reachability, AnOverrideHoldsUntilClearedAndThenTheInterfacesDecideAgain) {
    for (auto state : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrier,
                       NetworkReachability::ViaLocalNetwork}) {
        Reachability::Override(state);
        EXPECT_EQ(Reachability::Current(), state);
        EXPECT_EQ(Reachability::Current(), state); // not replaced by a later read of the interfaces
    }
    Reachability::ClearOverride();
    EXPECT_FALSE(Reachability::Overridden());
    EXPECT_EQ(Reachability::Current(), Reachability::Probe());
}

TEST(Reachability, TheOptionWordsReadBackAndOthersAreRefused) {
    for (auto state : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrier,
                       NetworkReachability::ViaLocalNetwork}) {
        EXPECT_EQ(Reachability::Parse(Reachability::Name(state)), state);
    }
    for (const char* wrong : {"", "None", "wifi", "local "})
        EXPECT_FALSE(Reachability::Parse(wrong)) << wrong;
}

} // namespace
