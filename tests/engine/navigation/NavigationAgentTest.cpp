/*
 * Walks crowd agents over surfaces baked inside each test and checks where they end up, how fast
 * they get there and what they keep when something changes under them. A test builds its level
 * from boxes, bakes it, creates agents and sets destinations; Play then runs engine frames, and
 * its callback both records measurements and ends the run once the goal is reached. Assertions
 * read the agent's transform and its path state after those frames, so the seconds given to Play
 * act as time limits. The fixtures add fixed level shapes: a wall to go around, a narrow corridor,
 * and a road with bends.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <DetourCrowd.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "NavigationFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/VectorMath.h"
#include "engine/navigation/NavigationWorld.h"

namespace navigation_test {
namespace {

using engine::NavigationAgent;

// True while the agent's centre stays out of the box footprint [min, max] on the ground plane.
bool Outside(const glm::vec3& p, glm::vec2 min, glm::vec2 max) {
    // The 2D bounds hold world x in x and world z in y. A point exactly on an edge counts as
    // inside, so a centre that touches the wall's face is reported as crossing.
    return p.x < min.x || p.x > max.x || p.z < min.y || p.z > max.y;
}

// 10 x 10 ground with a 6-unit wall across the middle: going from one side to the other means
// walking around one of its ends.
class WallLevel : public NavigationTest {
protected:
    // The wall covers x -3 to 3 on ground that reaches from -5 to 5, which leaves a gap of 2 units
    // at each end. A failed bake here is a fatal failure, so gtest skips the test body.
    void SetUp() override {
        Ground({0, 0, 0}, {10, 0, 10});
        Wall({0, 0.5f, 0}, {6, 1, 0.4f});
        ASSERT_TRUE(surface.Bake());
    }
    // Half of the wall's 6 x 0.4 size to each side of the origin, without the agent radius, since
    // only the agent's centre is tested. Change it together with the Wall call above.
    static constexpr glm::vec2 kWallMin{-3.0f, -0.2f};
    static constexpr glm::vec2 kWallMax{3.0f, 0.2f};
};

TEST_F(WallLevel, AgentWalksAroundTheWallToItsDestination) {
    NavigationAgent& agent = Agent("Walker", {0, 0, -3});
    ASSERT_TRUE(agent.IsOnSurface());
    const glm::vec3 goal{0, 0, 3};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity()); // planned in the next step
    // One frame is enough to plan the path. The length is read right after it, while the agent has
    // hardly moved, so it stands for the whole walk.
    Play(kFrame);
    const float around = agent.RemainingDistance();
    bool crossed = false;
    bool arrived = false;
    float farthestOut = 0;
    // At most 900 frames. The callback tests every position on the way, because a check at the end
    // alone would miss an agent that cut through the wall and still arrived.
    Play(15, [&] {
        const glm::vec3 p = agent.transform().Position();
        crossed = crossed || !Outside(p, kWallMin, kWallMax);
        farthestOut = std::max(farthestOut, std::abs(p.x));
        arrived = Flat(p, goal) < 0.1f;
        return !arrived;
    });
    EXPECT_TRUE(arrived) << "ended at " << agent.transform().Position().x << ", "
                         << agent.transform().Position().z;
    EXPECT_FALSE(crossed);
    EXPECT_GT(farthestOut, 3.0f);   // it went round an end of the wall
    // Touching the bare wall corners, the detour is about 4.1 to (3, -0.2), 0.4 past the end and
    // 4.1 to the goal, 8.6 in all. So 8 lies below any real detour, and 12 leaves room for the
    // agent's radius and the mesh's precision.
    EXPECT_GT(around, 6.0f + 2.0f); // the path around is longer than the straight line
    EXPECT_LT(around, 12.0f);
    EXPECT_NEAR(agent.transform().Position().y, 0.0f, 0.06f);
    EXPECT_LT(agent.RemainingDistance(), 0.1f);
}

TEST_F(WallLevel, AgentTurnsTowardItsMotionAtItsAngularSpeed) {
    NavigationAgent& agent = Agent("Walker", {-4, 0, -3});
    agent.transform().SetRotation(engine::LookRotation(engine::kLeft)); // facing away from the goal
    agent.angularSpeed = 90;
    agent.speed = 2;
    agent.acceleration = 100; // at full speed at once, so only the turn rate limits the turn
    ASSERT_TRUE(agent.SetDestination({4, 0, -3}));
    Play(1.0);
    const glm::vec3 f = agent.transform().Forward();
    // The clamp matters: rounding can push the dot product of two unit vectors just past 1, and
    // acos would then return NaN.
    const float turned = glm::degrees(std::acos(std::clamp(glm::dot(f, engine::kLeft), -1.0f, 1.0f)));
    EXPECT_NEAR(turned, 90.0f, 3.0f);
    // After 2.5 seconds in all, 90 degrees a second allows 225 degrees, more than the half turn
    // needed. A dot product of 0.99 accepts an error of about 8 degrees.
    Play(1.5);
    EXPECT_GT(glm::dot(agent.transform().Forward(), engine::kRight), 0.99f);
}

// Switching off the component and deactivating its object must have the same effect: the agent
// gives up its place in the crowd, its velocity and its destination, but keeps its position.
TEST_F(WallLevel, DisabledAgentStopsWhereItIsAndRejoinsThere) {
    struct Case {
        const char* name;
        // Takes the wanted state, so one entry serves for both switching off and switching on
        // again.
        std::function<void(NavigationAgent&, bool)> set;
    };
    const Case cases[] = {
        {"component", [](NavigationAgent& a, bool on) { a.SetEnabled(on); }},
        {"object", [](NavigationAgent& a, bool on) { a.sceneObject().SetActive(on); }},
    };
    for (const Case& c : cases) {
        NavigationAgent& agent = Agent(c.name, {-4, 0, -3});
        ASSERT_TRUE(agent.SetDestination({4, 0, -3}));
        Play(1.0);
        c.set(agent, false);
        // Read straight after the switch with no frame between, as are the checks below: leaving
        // the surface has to happen inside the call.
        const glm::vec3 stoppedAt = agent.transform().Position();
        EXPECT_GT(stoppedAt.x, -3.5f) << c.name; // it was walking
        EXPECT_FALSE(agent.IsOnSurface()) << c.name;
        EXPECT_EQ(surface.AgentCount(), 0) << c.name;
        EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f)) << c.name;
        Play(1.0);
        // Compared exactly, because an agent that is off must not write its transform at all.
        // After rejoining, a small tolerance is allowed instead.
        EXPECT_EQ(agent.transform().Position(), stoppedAt) << c.name;

        c.set(agent, true);
        EXPECT_TRUE(agent.IsOnSurface()) << c.name;
        EXPECT_LT(Flat(agent.transform().Position(), stoppedAt), 1e-3f) << c.name;
        EXPECT_FALSE(agent.HasDestination()) << c.name; // the old walk is forgotten
        Play(0.5);
        EXPECT_LT(Flat(agent.transform().Position(), stoppedAt), 1e-3f) << c.name;
        // Walking again needs a new destination, and reaching it shows that the agent rejoined as
        // a working member of the crowd.
        ASSERT_TRUE(agent.SetDestination({4, 0, -3}));
        Play(5, [&] { return Flat(agent.transform().Position(), {4, 0, -3}) > 0.1f; });
        EXPECT_LT(Flat(agent.transform().Position(), {4, 0, -3}), 0.1f) << c.name;
        // The next case expects AgentCount() to be 0 once its own agent is off, so this one, which
        // is enabled again, has to be gone by then.
        engine.Destroy(agent.sceneObject());
        Play(kFrame);
    }
}

TEST_F(WallLevel, StoppedAgentBrakesHoldsAndWalksOnWhenRestarted) {
    NavigationAgent& agent = Agent("Walker", {-4, 0, -3});
    agent.speed = 2;
    agent.acceleration = 4;
    ASSERT_TRUE(agent.SetDestination({4, 0, -3}));
    // At 4 units per second squared the agent reaches its speed of 2 after half a second, so it is
    // at full speed when the stop comes.
    Play(1.5);
    const float before = agent.RemainingDistance();
    agent.isStopped = true;
    // A tenth of a second of braking takes off about 0.4 of the speed of 2, so about 1.6 remains.
    // The next 0.6 seconds bring the total to 0.7, past the half second a full stop takes.
    Play(0.1);
    EXPECT_GT(glm::length(agent.Velocity()), 0.5f); // braking takes its time (2 / 4 = half a second)
    Play(0.6);
    EXPECT_LT(glm::length(agent.Velocity()), 0.01f);
    const glm::vec3 held = agent.transform().Position();
    Play(1.0);
    EXPECT_LT(Flat(agent.transform().Position(), held), 1e-3f);
    // Stopping keeps the path: the distance stays finite and is smaller than before, as the agent
    // still rolled on while braking. That is the difference from disabling it, which drops the
    // destination.
    EXPECT_LT(agent.RemainingDistance(), before);
    EXPECT_TRUE(agent.HasDestination());
    agent.isStopped = false;
    Play(6, [&] { return Flat(agent.transform().Position(), {4, 0, -3}) > 0.1f; });
    EXPECT_LT(Flat(agent.transform().Position(), {4, 0, -3}), 0.1f);
}

TEST_F(WallLevel, MovingTheTransformTeleportsTheAgent) {
    NavigationAgent& agent = Agent("Walker", {-4, 0, -3});
    ASSERT_TRUE(agent.SetDestination({4, 0, -3}));
    Play(0.5);
    // Only the transform is written, with no call on the agent. The new place is on the other side
    // of the wall, so the old path is of no use and the agent has to plan a new one around the
    // wall's end.
    agent.transform().SetPosition({3, 0, 3});
    Play(kFrame);
    EXPECT_LT(Flat(agent.transform().Position(), {3, 0, 3}), 0.1f);
    Play(8, [&] { return Flat(agent.transform().Position(), {4, 0, -3}) > 0.1f; });
    EXPECT_LT(Flat(agent.transform().Position(), {4, 0, -3}), 0.1f); // still walking to its destination
}

// Covers an agent created before its surface has a mesh. SetDestination returns false, yet the
// agent must remember the goal and start walking without a second call.
TEST_F(NavigationTest, AgentWaitsForASurfaceAndJoinsItWhenBaked) {
    Ground({0, 0, 0}, {10, 0, 4});
    // Placed half a unit above the ground, so that the height check further down can tell whether
    // joining moved the agent onto the mesh.
    NavigationAgent& agent = Agent("Early", {-4, 0.5f, 0});
    EXPECT_FALSE(agent.IsOnSurface());
    EXPECT_FALSE(agent.SetDestination({4, 0, 0})); // kept for later
    EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity());
    Play(kFrame); // the surface bakes itself on its first frame
    ASSERT_TRUE(surface.IsBaked());
    EXPECT_TRUE(agent.IsOnSurface());
    EXPECT_NEAR(agent.transform().Position().y, 0.0f, 0.06f); // put on the mesh
    Play(6, [&] { return Flat(agent.transform().Position(), {4, 0, 0}) > 0.1f; });
    EXPECT_LT(Flat(agent.transform().Position(), {4, 0, 0}), 0.1f);
}

TEST_F(NavigationTest, AgentOffTheMeshWarnsOnceAndJoinsWhenMovedOntoIt) {
    Ground({0, 0, 0}, {4, 0, 4});
    ASSERT_TRUE(surface.Bake());
    // Capturing starts before the agent is created, so a warning given at creation is counted as
    // well as one from a later frame.
    engine::LogCapture log;
    NavigationAgent& agent = Agent("Lost", {20, 0, 0});
    // Twelve frames off the mesh, each a chance to repeat the warning. The ground ends at x = 2,
    // so x = 20 is far out of reach.
    Play(0.2);
    EXPECT_FALSE(agent.IsOnSurface());
    EXPECT_EQ(log.Count("[warning] NavigationAgent 'Lost': no navigation surface at (20.00, 0.00, 0.00)"), 1)
        << log.Text();
    agent.transform().SetPosition({1, 0, 1});
    Play(kFrame);
    EXPECT_TRUE(agent.IsOnSurface());
    // Counts warnings of every kind, so joining late must not add one of its own.
    EXPECT_EQ(log.Count("[warning]"), 1);
}

TEST_F(NavigationTest, AgentsJoinTheSurfaceUnderThem) {
    engine::SceneObject& other = engine.CreateObject("Other");
    auto& far = other.AddComponent<engine::NavigationSurface>();
    // Both surfaces walk the same layer, so the mask cannot tell them apart and position has to
    // decide which one an agent joins.
    far.walkableLayers = 1 << kGroundLayer;
    engine::SceneObject& farGround = engine.CreateObject("Ground", &other.transform());
    farGround.layer = kGroundLayer;
    // The box is 0.2 thick, so a centre at -0.1 puts its top at y = 0. It covers x 47 to 53, well
    // away from the other ground at -3 to 3.
    farGround.transform().SetLocalPosition({50, -0.1f, 0});
    farGround.AddComponent<engine::BoxCollider>().size = {6, 0.2f, 6};
    Ground({0, 0, 0}, {6, 0, 6});
    ASSERT_TRUE(surface.Bake());
    ASSERT_TRUE(far.Bake());
    NavigationAgent& here = Agent("Here", {1, 0, 0});
    NavigationAgent& there = Agent("There", {51, 0, 0});
    EXPECT_EQ(here.Surface(), &surface);
    EXPECT_EQ(there.Surface(), &far);
}

TEST_F(NavigationTest, FullCrowdKeepsAgentsWaitingUntilAPlaceFrees) {
    Ground({0, 0, 0}, {6, 0, 6});
    // Set before the bake, and followed by four agents: A and B take the two places, C and D have
    // to wait.
    surface.maxAgents = 2;
    ASSERT_TRUE(surface.Bake());
    engine::LogCapture log;
    NavigationAgent& a = Agent("A", {-1, 0, 0});
    Agent("B", {0, 0, 0});
    NavigationAgent& c = Agent("C", {1, 0, 0});
    NavigationAgent& d = Agent("D", {1, 0, 1});
    EXPECT_EQ(surface.AgentCount(), 2);
    EXPECT_FALSE(c.IsOnSurface());
    // Two agents were turned away, but the full crowd is reported once.
    EXPECT_EQ(log.Count("[warning] NavigationSurface 'Level': the crowd is full (2 agents); raise maxAgents"),
              1)
        << log.Text();
    // C gets the free place inside this call, before any frame runs. It goes to one agent only: D,
    // created after C, keeps waiting and the count stays at 2.
    a.SetEnabled(false);
    EXPECT_TRUE(c.IsOnSurface());
    EXPECT_FALSE(d.IsOnSurface());
    EXPECT_EQ(surface.AgentCount(), 2);
}

TEST(FittedCrowd, StepsItsAgentsExactlyAsTheFullCrowdDoes) {
    // Six agents crossing each other around a wall, once on a crowd of maxAgents places and once on
    // one fitted to them: avoidance, neighbours and paths must not depend on the unused places.
    auto walk = [](int fit) {
        // Each run builds its own engine and level, so both start from the same state and only the
        // crowd's size differs.
        TestLevel t;
        t.Ground({0, 0, 0}, {10, 0, 10});
        t.Wall({0, 0.5f, 0}, {6, 1, 0.4f});
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this lambda returns
        // the track.
        EXPECT_TRUE(t.surface.Bake());
        if (fit > 0) t.surface.FitCrowd(fit);
        std::vector<NavigationAgent*> agents;
        for (int i = 0; i < 6; ++i) {
            // Starts lie at x = -2.5 to 2.5 on alternating sides of the wall, and every goal is
            // the start mirrored through the origin. Walker 0 goes from (-2.5, -3) to (2.5, 3) and
            // walker 1 from (-1.5, 3) to (1.5, -3), so their ways cross.
            const float x = -2.5f + static_cast<float>(i);
            const float side = i % 2 ? 1.0f : -1.0f;
            agents.push_back(&t.Agent("Walker " + std::to_string(i), {x, 0, 3 * side}));
            agents.back()->SetDestination({-x, 0, -3 * side});
        }
        std::vector<glm::vec3> track;
        // Adds six positions a frame in agent order, over 180 frames. The callback keeps returning
        // true, so both tracks get the same length.
        t.Play(3.0, [&] {
            for (NavigationAgent* a : agents) track.push_back(a->transform().Position());
            return true;
        });
        // Detour's getAgentCount returns the number of places in the crowd, not the agents in use.
        // This shows that the fitted run really stayed at six places.
        EXPECT_EQ(t.surface.Crowd()->getAgentCount(), fit > 0 ? fit : t.surface.maxAgents);
        return track;
    };
    const std::vector<glm::vec3> full = walk(0), fitted = walk(6);
    ASSERT_EQ(full.size(), fitted.size());
    // Compares bits, without a tolerance, and stops at the first difference, since every later one
    // may just follow from it. The track holds six entries a frame, so index 13 is frame 2, agent
    // 1.
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_TRUE(engine::SameBits(full[i], fitted[i])) << "frame " << i / 6 << ", agent " << i % 6;
}

TEST_F(NavigationTest, AFittedCrowdMakesRoomForMoreAgentsUpToMaxAgents) {
    Ground({0, 0, 0}, {6, 0, 6});
    surface.maxAgents = 3;
    ASSERT_TRUE(surface.Bake());
    struct Case {
        int fit, places;
    };
    // The last case leaves a crowd of a single place, which is where the growth checked below
    // starts from.
    for (const Case c : {Case{5, 3}, Case{0, 1}, Case{1, 1}}) { // never above maxAgents, at least one
        surface.FitCrowd(c.fit);
        EXPECT_EQ(surface.Crowd()->getAgentCount(), c.places) << c.fit;
    }
    engine::LogCapture log;
    NavigationAgent& a = Agent("A", {-2, 0, 0});
    ASSERT_TRUE(a.SetDestination({2, 0, 2}));
    // Half a second of walking gives A a position, a velocity and a path that must survive the
    // crowd being replaced by a larger one.
    Play(0.5);
    const glm::vec3 walked = a.transform().Position();
    EXPECT_GT(walked.x, -1.9f);
    NavigationAgent& b = Agent("B", {0, 0, -2}); // one more than it was fitted for
    EXPECT_TRUE(b.IsOnSurface());
    EXPECT_TRUE(a.IsOnSurface());
    // With one place taken, the second agent makes the crowd grow from 1 place to 3 at once, not
    // to 2. Growing further is ruled out by maxAgents.
    EXPECT_EQ(surface.Crowd()->getAgentCount(), 3);
    EXPECT_TRUE(Flat(a.transform().Position(), walked) < 1e-3f);
    // Two of three places are taken. C fills the last one, and D is refused because the crowd has
    // reached maxAgents.
    EXPECT_FALSE(surface.IsFull());
    NavigationAgent& c = Agent("C", {0, 0, 2});
    NavigationAgent& d = Agent("D", {1, 0, 2});
    EXPECT_TRUE(c.IsOnSurface());
    EXPECT_FALSE(d.IsOnSurface());
    EXPECT_TRUE(surface.IsFull());
    EXPECT_EQ(log.Count("[warning] NavigationSurface 'Level': the crowd is full (3 agents); raise maxAgents"),
              1)
        << log.Text();
    Play(4, [&] { return Flat(a.transform().Position(), {2, 0, 2}) > 0.1f; });
    EXPECT_LT(Flat(a.transform().Position(), {2, 0, 2}), 0.1f); // its destination came along
}

TEST_F(NavigationTest, AgentsOfARemovedSurfaceWaitAndCarryOnWhenItReturns) {
    Ground({0, 0, 0}, {12, 0, 4});
    ASSERT_TRUE(surface.Bake());
    NavigationAgent& agent = Agent("Walker", {-5, 0, 0});
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    Play(1.0);
    // Unlike an agent that is disabled itself, one that loses its surface keeps its destination:
    // after the surface returns it walks on with no new SetDestination call.
    surface.SetEnabled(false);
    EXPECT_FALSE(agent.IsOnSurface());
    const glm::vec3 held = agent.transform().Position();
    Play(0.5);
    EXPECT_EQ(agent.transform().Position(), held);
    surface.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnSurface());
    Play(8, [&] { return Flat(agent.transform().Position(), {5, 0, 0}) > 0.1f; });
    EXPECT_LT(Flat(agent.transform().Position(), {5, 0, 0}), 0.1f);

    // Destroys the surface with its level while the agent lives on, since the fixture creates
    // agents outside the level object. The agent has to let go of the surface, and the world has
    // to drop it from its list.
    engine.Destroy(level);
    Play(kFrame);
    EXPECT_FALSE(agent.IsOnSurface());
    Play(0.5); // nothing left pointing at the destroyed surface
    EXPECT_EQ(engine.GetService<engine::NavigationWorld>().Surfaces().size(), 0u);
}

TEST_F(NavigationTest, RebakeKeepsAgentsWalkingToTheirDestinations) {
    Ground({0, 0, 0}, {12, 0, 6});
    ASSERT_TRUE(surface.Bake());
    NavigationAgent& agent = Agent("Walker", {-5, 0, 0});
    // Has no destination, so that a rebake which hands one to every agent it carries over would be
    // noticed.
    NavigationAgent& idle = Agent("Idle", {-5, 0, 2});
    const glm::vec3 goal{5, 0, 0};
    ASSERT_TRUE(agent.SetDestination(goal));
    Play(1.0);
    const glm::vec3 before = agent.transform().Position();
    const float speedBefore = glm::length(agent.Velocity());
    // Guards the setup: the tower built next reaches from x = -0.6 to 0.6, and the walker must
    // still be short of it or the test would prove nothing.
    ASSERT_LT(before.x, -1.0f);

    // A tower is placed across the way, and the level bakes again.
    Wall({0, 0.5f, 0}, {1.2f, 1, 1.2f});
    // No frame runs between this bake and the checks after it, so place, destination and velocity
    // have to be carried over within the bake itself.
    ASSERT_TRUE(surface.Bake());
    EXPECT_EQ(surface.AgentCount(), 2);
    EXPECT_EQ(agent.Surface(), &surface);
    EXPECT_LT(Flat(agent.transform().Position(), before), 1e-3f);
    EXPECT_TRUE(agent.HasDestination());
    EXPECT_FALSE(idle.HasDestination());
    EXPECT_NEAR(glm::length(agent.Velocity()), speedBefore, 1e-3f); // no stop at the seam

    bool hitTower = false;
    Play(10, [&] {
        // The footprint is half the tower's 1.2 on each side of the origin. The path planned
        // before the bake led straight through it, so staying out proves a new plan.
        hitTower = hitTower || !Outside(agent.transform().Position(), {-0.6f, -0.6f}, {0.6f, 0.6f});
        return Flat(agent.transform().Position(), goal) > 0.1f;
    });
    EXPECT_LT(Flat(agent.transform().Position(), goal), 0.1f);
    EXPECT_FALSE(hitTower);
    EXPECT_LT(Flat(idle.transform().Position(), {-5, 0, 2}), 0.3f);
}

// A corridor 1.6 wide between two walls: room for two agents of radius 0.2 side by side.
class Corridor : public NavigationTest {
protected:
    // The walls are 0.2 thick and centred at z = 0.9 and -0.9, so their inner faces lie at 0.8 and
    // -0.8, exactly on the edges of the ground.
    void SetUp() override {
        Ground({0, 0, 0}, {14, 0, 1.6f});
        Wall({0, 0.5f, 0.9f}, {14, 1, 0.2f});
        Wall({0, 0.5f, -0.9f}, {14, 1, 0.2f});
        ASSERT_TRUE(surface.Bake());
    }
    // What one run of HeadOn measured. The closest distance starts at infinity so that the first
    // frame's value replaces it.
    struct Walk {
        float closest = std::numeric_limits<float>::infinity();
        float sideA = 0, sideB = 0; // farthest each went off the corridor's middle line
        bool arrived = false;
    };
    // Sends both agents to opposite ends along the middle line and watches each frame until both
    // are at their goals in the same frame, or 20 seconds pass. It only measures; the tests decide
    // which distances are acceptable.
    Walk HeadOn(NavigationAgent& a, NavigationAgent& b) {
        Walk w;
        const glm::vec3 goalA{5, 0, 0}, goalB{-5, 0, 0};
        EXPECT_TRUE(a.SetDestination(goalA));
        EXPECT_TRUE(b.SetDestination(goalB));
        Play(20, [&] {
            const glm::vec3 pa = a.transform().Position(), pb = b.transform().Position();
            w.closest = std::min(w.closest, Flat(pa, pb));
            w.sideA = std::max(w.sideA, std::abs(pa.z));
            w.sideB = std::max(w.sideB, std::abs(pb.z));
            w.arrived = Flat(pa, goalA) < 0.15f && Flat(pb, goalB) < 0.15f;
            return !w.arrived;
        });
        return w;
    }
};

TEST_F(Corridor, AgentsWalkingHeadOnPassEachOther) {
    NavigationAgent& a = Agent("A", {-5, 0, 0});
    NavigationAgent& b = Agent("B", {5, 0, 0});
    const Walk w = HeadOn(a, b);
    EXPECT_TRUE(w.arrived);
    // Two radii of 0.2 touch at a distance of 0.4, so the limit is 0.32.
    EXPECT_GT(w.closest, 2 * 0.2f - 0.08f); // they never overlap more than a little
}

TEST_F(Corridor, TheLessImportantAgentGivesWay) {
    struct Case {
        int priorityA, priorityB;
    };
    // The same meeting with the priorities swapped, so that a preference for one agent or one
    // direction cannot pass for giving way.
    for (const Case c : {Case{10, 90}, Case{90, 10}}) {
        NavigationAgent& a = Agent("A", {-5, 0, 0});
        NavigationAgent& b = Agent("B", {5, 0, 0});
        a.avoidancePriority = c.priorityA;
        b.avoidancePriority = c.priorityB;
        const Walk w = HeadOn(a, b);
        EXPECT_TRUE(w.arrived);
        EXPECT_GT(w.closest, 2 * 0.2f - 0.08f);
        // The lower number is the more important agent: with 10 against 90, A should hold its line
        // and B step aside.
        const float important = c.priorityA < c.priorityB ? w.sideA : w.sideB;
        const float yielding = c.priorityA < c.priorityB ? w.sideB : w.sideA;
        // Requires a clear difference: if the important agent strays 0.1 from the middle line, the
        // other one has to stray more than 0.2.
        EXPECT_LT(important * 2, yielding)
            << "A " << c.priorityA << " went " << w.sideA << ", B " << c.priorityB << " went " << w.sideB;
        // Both agents stand in the corridor at their goals, which are the starting points of the
        // next case, so they have to be removed first.
        engine.Destroy(a.sceneObject());
        engine.Destroy(b.sceneObject());
        Play(kFrame);
    }
}

TEST_F(Corridor, AgentWalksAtItsSpeedInGameTime) {
    NavigationAgent& a = Agent("A", {-6, 0, 0});
    a.speed = 2;
    ASSERT_TRUE(a.SetDestination({6, 0, 0}));
    Play(1.0); // up to speed
    // Play counts frames, so each pass runs 60 of them whatever the scale. The expected advance is
    // 2, 1 and 0 units, and with at most 2 walked before, the agent stays far from its goal and
    // has no reason to slow down.
    for (const float scale : {1.0f, 0.5f, 0.0f}) {
        engine::Time::SetTimeScale(scale);
        const float x1 = a.transform().Position().x;
        Play(1.0);
        EXPECT_NEAR(a.transform().Position().x - x1, 2 * scale, 0.05f) << "time scale " << scale;
    }
}

} // namespace
} // namespace navigation_test

namespace navigation_test {
namespace {

// A road of 2-unit cells between hedges, as the level builder lays it: down from a base at the top
// right, a bend to the left, a long stretch, and a bend down. The corners of the hedges are where an
// agent that rounds a bend can come to rest against the wall.
class RoadBends : public NavigationTest {
protected:
    void SetUp() override {
        // Cells are (column, row) → world (2c, 2r); the road: (6, 9) down to (6, 8), left to (2, 8),
        // down to (2, 6). Everything else from column 1 to 7 and row 5 to 10 is hedge.
        const auto road = [](int c, int r) {
            // Cell (6, 9) is the start, row 8 the stretch to the left, and column 2 the way down.
            return (c == 6 && r == 9) || (r == 8 && c >= 2 && c <= 6) || (c == 2 && (r == 7 || r == 6));
        };
        for (int c = 1; c <= 7; ++c)
            for (int r = 5; r <= 10; ++r) {
                // Cells are 2 units wide and 2 apart, so neighbours meet without gaps and the road
                // is exactly as wide as one cell.
                const glm::vec3 at(2.0f * c, 0, 2.0f * r);
                if (road(c, r))
                    Ground(at, {2, 0, 2});
                else
                    Wall(at + glm::vec3(0, 0.5f, 0), {2, 1, 2});
            }
        ASSERT_TRUE(surface.Bake());
    }
    // The centre of cell (2, 6), the last one of the road.
    static constexpr glm::vec3 kGoal{4, 0, 12};
};

TEST_F(RoadBends, AgentsOfEverySizeAndSpeedRoundEveryBendToTheEnd) {
    // The zombies' sizes and speeds, each started across the whole width of the first cell.
    struct Kind {
        float radius, speed, acceleration;
    };
    int stuck = 0;
    std::string where;
    for (const Kind k : {Kind{0.4f, 0.82f, 40}, Kind{0.3f, 1.18f, 40}, Kind{0.25f, 1.84f, 40}}) {
        // The first cell covers x 11 to 13, so starts keep 0.2 from the hedges. Steps of 0.02 try
        // about 81 starts for each kind, because coming to rest at a corner can depend on a tiny
        // change of line. The bound of 12.81 keeps the start at 12.8 despite rounding.
        for (float x = 11.2f; x <= 12.81f; x += 0.02f) {
            NavigationAgent& agent = Agent("Walker", {x, 0, 18});
            agent.radius = k.radius;
            agent.speed = k.speed;
            agent.acceleration = k.acceleration;
            agent.angularSpeed = 540;
            ASSERT_TRUE(agent.SetDestination(kGoal));
            // Two units down, 8 to the left and 4 down make 14, plus 2 spare. Doubled at the
            // slowest speed, 0.82, this gives about 39 seconds.
            const float path = 2 + 8 + 4 + 2; // cells walked, with room to spare
            Play(path / k.speed * 2, [&] {
                // The same goal again each frame must not restart the walk or cost the agent its
                // speed.
                agent.SetDestination(kGoal); // as the zombies do, every frame
                return Flat(agent.transform().Position(), kGoal) > 0.5f;
            });
            // Failures are gathered instead of ending the test, so the final message lists every
            // start that got stuck and where it rests.
            if (Flat(agent.transform().Position(), kGoal) > 0.5f) {
                ++stuck;
                char at[96];
                std::snprintf(at, sizeof at, " r %.2f from x %.2f rests at (%.2f, %.2f);", k.radius, x,
                              agent.transform().Position().x, agent.transform().Position().z);
                where += at;
            }
            // One agent walks at a time, so a stop can only come from the level's shape, not from
            // avoiding another agent.
            engine.Destroy(agent.sceneObject());
            Play(kFrame);
        }
    }
    EXPECT_EQ(stuck, 0) << where;
}

} // namespace
} // namespace navigation_test
