// The connection checker's events, driven by a fixed reachability state.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Reachability.h"
#include "game/ui/ConnectionChecker.h"

using engine::NetworkReachability;
using engine::Reachability;
using StandardAssets::ConnectionChecker;

namespace {

class ConnectionCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        checker = &engine.CreateObject("Checker").AddComponent<ConnectionChecker>();
        checker->onConnection.AddListener([this] { ++connected; });
        checker->onNoConnection.AddListener([this] { ++missing; });
    }
    void TearDown() override { Reachability::ClearOverride(); }
    // Frames of a quarter second: 120 of them are exactly 30 s of game time.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(0.25);
    }

    engine::Engine engine;
    ConnectionChecker* checker = nullptr;
    int connected = 0;
    int missing = 0;
};

TEST_F(ConnectionCheckerTest, AMissingConnectionIsReportedEveryShowInSecondsOfGameTime) {
    EXPECT_EQ(ConnectionChecker::instance.Get(), checker);
    Reachability::Override(NetworkReachability::NotReachable);
    Run(119);
    EXPECT_EQ(missing, 0);
    Run(1);
    EXPECT_EQ(missing, 1);
    Run(119);
    EXPECT_EQ(missing, 1);
    Run(1);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(connected, 0);

    // Paused, no time passes without connection.
    engine::Time::SetTimeScale(0);
    Run(1000);
    EXPECT_EQ(missing, 2);
}

TEST_F(ConnectionCheckerTest, EveryConnectedFrameFiresAndRestartsTheCount) {
    // Either reachable kind is a connection; it drops for 29 s at a time and is never reported missing.
    for (auto kind : {NetworkReachability::ViaCarrier, NetworkReachability::ViaLocalNetwork}) {
        for (int drop = 0; drop < 3; ++drop) {
            Reachability::Override(NetworkReachability::NotReachable);
            Run(116);
            Reachability::Override(kind);
            Run(2);
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(connected, 12); // every connected frame, not only the change

    checker->showInSeconds = 1;
    Reachability::Override(NetworkReachability::NotReachable);
    Run(4);
    EXPECT_EQ(missing, 1);
}

TEST_F(ConnectionCheckerTest, TheEventsOfTheOtherStateStayQuiet) {
    Reachability::Override(NetworkReachability::ViaLocalNetwork);
    Run(1);
    checker->NoConnection(); // called while connected: nothing
    EXPECT_EQ(missing, 0);
    Reachability::Override(NetworkReachability::NotReachable);
    Run(1);
    checker->Connection(); // called while disconnected: nothing
    EXPECT_EQ(connected, 1);
}

} // namespace
