// Coin flights: the Bézier path, the even split, and the pool of flying icons handed out in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "game/economy/CurveManager.h"
#include "game/economy/UIMoveManager.h"
#include "game/economy/UIMover.h"

namespace {

// Checks coin flights from the curve formula up to the pooled icons. The first two tests call
// static functions alone; the CoinPool tests build a UIMoveManager, let it make its icons in one
// frame, start flights with Fly and step the engine with Run. An arrival pushes the number of its
// flight into `arrived`, so that vector shows which flights were rewarded and in what order. Icons
// are handed out in turn, which is why the first flight is found in Movers()[0].
constexpr double kDt = 1.0 / 60.0;

bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-3f;
}

TEST(CurveManager, QuadraticBezierEndsMiddleAndBeyond) {
    const glm::vec3 a{0, 0, 0}, b{10, 20, 0}, c{40, 0, 0};
    struct Case {
        float t;
        glm::vec3 clamped, unclamped;
    };
    // The expected points come from (1-t)²a + 2(1-t)t b + t²c. For t = 2 the weights are 1, -4 and
    // 4, which gives (120, -80, 0) without clamping, while the clamped curve stops at c. For t =
    // -1 they are 4, -4 and 1.
    const Case cases[] = {
        {0, a, a},
        {1, c, c},
        {0.5f, (a + 2.0f * b + c) / 4.0f, (a + 2.0f * b + c) / 4.0f},
        {2, c, a - 4.0f * b + 4.0f * c},
        {-1, a, 4.0f * a - 4.0f * b + c},
    };
    for (const auto& k : cases) {
        EXPECT_TRUE(Near(CurveManager::Curve(a, b, c, k.t), k.clamped)) << k.t;
        EXPECT_TRUE(Near(CurveManager::CurveUnclamped(a, b, c, k.t), k.unclamped)) << k.t;
    }
}

TEST(UIMoveManager, SplitValueSharesEvenlyLargerSharesFirst) {
    struct Case {
        int count, value;
        std::vector<int> expected;
    };
    // 10 over 3 icons is 3 each with 1 left over, and the first icon takes it: 4, 3, 3. A negative
    // value gives zeros and not negative shares, and a count of 0 gives an empty list.
    const Case cases[] = {
        {3, 10, {4, 3, 3}}, {4, 2, {1, 1, 0, 0}}, {5, 5, {1, 1, 1, 1, 1}}, {1, 7, {7}}, {3, 0, {0, 0, 0}},
        {2, -5, {0, 0}},    {0, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIMoveManager::SplitValue(c.count, c.value), c.expected) << c.count << ", " << c.value;
}

class CoinPool : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types and the content root have to be set before the manager makes its
        // pool, which is built from the Coin Icon prefab in the content.
        RegisterGameComponents();
        engine::Resources::SetContentRoot(VANTRO_CONTENT_DIR);
        // A fixed seed makes the random control points the same in every run.
        engine::Random::Shared().Seed(11);
    }
    UIMoveManager& Manager(int count) {
        auto& m = engine.CreateObject("Coin Flights").AddComponent<UIMoveManager>();
        m.prefObject = {"Spawnables/Coin Icon"};
        m.count = count;
        engine.RunFrame(kDt); // the pool is made before the manager's first frame
        return m;
    }
    // Starts a flight whose arrival adds its number to `arrived`.
    void Fly(UIMoveManager& m, int number, glm::vec3 from = {100, 100, 0}, glm::vec3 to = {600, 1200, 0},
             float delay = 0) {
        engine::Event reached;
        // The number is captured by value because the flight arrives long after Fly has returned.
        reached.Add([this, number] { arrived.push_back(number); });
        m.StartMove(from, to, 1, delay, reached);
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. Without it a quotient such as 5.9999 for 0.1 s
        // would be cut to 5 frames instead of 6.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine.RunFrame(kDt);
    }

    engine::Engine engine;
    std::vector<int> arrived;
};

TEST_F(CoinPool, IconsAreMadeInactiveUnderTheManagerBeforeTheFirstFrame) {
    UIMoveManager& m = Manager(5);
    ASSERT_EQ(m.Movers().size(), 5u);
    for (const auto& mover : m.Movers()) {
        ASSERT_TRUE(mover);
        EXPECT_FALSE(mover->sceneObject().ActiveSelf());
        EXPECT_EQ(mover->transform().Parent(), &m.transform());
        EXPECT_EQ(mover->transform().LocalScale(), glm::vec3(1.0f));
    }
}

TEST_F(CoinPool, AFlightEndsAtItsEndPointAfterItsDurationAndReportsOnce) {
    UIMoveManager& m = Manager(3);
    Fly(m, 1);
    UIMover& mover = *m.Movers()[0];
    EXPECT_TRUE(mover.active);
    EXPECT_TRUE(mover.sceneObject().ActiveSelf());
    Run(0.5);
    EXPECT_FALSE(Near(mover.transform().Position(), {100, 100, 0}));
    // 30 frames and then 28 make 58, just short of the 60 of a one-second flight; the 3 frames
    // that follow go past it.
    Run(0.5 - 2 * kDt);
    EXPECT_TRUE(arrived.empty());
    Run(3 * kDt); // the first frame at or after one second of real time, within float rounding
    EXPECT_EQ(arrived, std::vector<int>{1});
    EXPECT_FALSE(mover.active);
    EXPECT_FALSE(mover.sceneObject().ActiveSelf());
    EXPECT_TRUE(Near(mover.transform().Position(), {600, 1200, 0}));
    Run(1);
    EXPECT_EQ(arrived, std::vector<int>{1});
}

// Each pass runs 6 frames, so the sixth coin starts 0.5 s after the first, whose flight takes 1 s.
// Its icon is reused in mid-air and its event never fires.
TEST_F(CoinPool, TheSixthCoinOfAPoolOfFiveTakesOverTheFirstWhoseRewardIsLost) {
    UIMoveManager& m = Manager(5);
    for (int coin = 1; coin <= 6; ++coin) {
        Fly(m, coin);
        Run(0.1);
    }
    Run(1.5);
    EXPECT_EQ(arrived, (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(CoinPool, FlightsRunOnRealTimeAndADelayWaitsInRealTimeWhilePaused) {
    UIMoveManager& m = Manager(2);
    engine::Time::SetTimeScale(0);
    Fly(m, 1, {100, 100, 0}, {600, 1200, 0}, 0.5f);
    // After 0.4 s the 0.5 s delay still holds, and after 0.6 s the flight is on. It lands at 1.5
    // s, within the 1.6 s run in total, although the time scale is 0.
    Run(0.4);
    EXPECT_FALSE(m.Movers()[0]->active);
    Run(0.2);
    EXPECT_TRUE(m.Movers()[0]->active);
    Run(1.0);
    EXPECT_EQ(arrived, std::vector<int>{1});
}

TEST_F(CoinPool, ControlPointLiesOverTheFirstHalfWithinTheSidewaysRadius) {
    UIMoveManager& m = Manager(1);
    const glm::vec3 from{100, 200, 0}, to{500, 500, 0};
    // `side` is `along` turned by a quarter in the plane. Here the path is (400, 300) with length
    // 500, so along is (0.8, 0.6) and side is (0.6, -0.8); the dot products then split the control
    // point into a share of the path and a sideways distance.
    const glm::vec3 along = glm::normalize(to - from), side{along.y, -along.x, 0};
    const float length = glm::length(to - from);
    float leftmost = 0, rightmost = 0;
    for (int i = 0; i < 200; ++i) {
        // With a pool of one, each call restarts the same icon and draws a new control point at
        // once, so no frame is needed between samples.
        Fly(m, i, from, to);
        const UIMover& mover = *m.Movers()[0];
        const glm::vec3 offset = mover.Mid() - from;
        const float a = glm::dot(offset, along) / length;
        const float o = glm::dot(offset, side);
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 0.5f);
        EXPECT_LE(std::abs(o), mover.Radius() + 1e-3f);
        leftmost = std::min(leftmost, o);
        rightmost = std::max(rightmost, o);
    }
    EXPECT_LT(leftmost, -200.0f); // both sides are drawn
    EXPECT_GT(rightmost, 200.0f);
}

// Start and end coincide, so the path has no direction to normalize. A NaN from a division by zero
// length would fail Near, since comparisons with NaN are false.
TEST_F(CoinPool, AFlightOntoItsOwnStartStaysOnThatPoint) {
    UIMoveManager& m = Manager(1);
    const glm::vec3 p{300, 300, 0};
    Fly(m, 1, p, p);
    const UIMover& mover = *m.Movers()[0];
    EXPECT_TRUE(Near(mover.Mid(), p));
    for (int i = 0; i < 70; ++i) {
        engine.RunFrame(kDt);
        EXPECT_TRUE(Near(mover.transform().Position(), p));
    }
    EXPECT_EQ(arrived, std::vector<int>{1});
}

TEST_F(CoinPool, AnEmptyPoolIsReportedAndHandsOutNothing) {
    // Has to exist before Manager is called, because the warning is logged while the pool is set
    // up.
    engine::LogCapture log;
    UIMoveManager& m = Manager(0);
    EXPECT_TRUE(log.Contains("[warning] UIMoveManager on 'Coin Flights': count 0 is below 1")) << log.Text();
    Fly(m, 1);
    Run(1.5);
    EXPECT_TRUE(arrived.empty());
}

} // namespace
