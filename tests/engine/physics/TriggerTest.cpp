/*
 * Steps a physics world and checks which enter and exit messages its trigger volumes send. A
 * typical test places shapes through the fixture, attaches a log to a collider, changes a
 * position, size or state, calls Step, and then compares the logged strings and often the world's
 * overlap count. TriggerTest supplies a zone and a box that the leaving and growing suites reuse
 * with parameters. The walking suite instead builds a volume and a walker for each pair of shapes
 * and also checks where the messages arrive.
 */
#include <functional>

#include <gmock/gmock.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::SceneObject;
using engine::SphereCollider;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A trigger zone at the origin and a solid box that starts outside it.
class TriggerTest : public PhysicsTest {
protected:
    // Members are initialised in the order written, so the zone's object is made before the box's.
    // SideDeactivatedByTheOtherSidesHookHearsNothing depends on that order, and the logs need both
    // colliders to exist.
    SphereCollider& zone = Sphere("Zone", {0, 0, 0}, 1.0f, true);
    BoxCollider& mover = Box("Mover", {5, 0, 0}, {1, 1, 1});
    TriggerLog& zoneLog = Log(zone);
    TriggerLog& moverLog = Log(mover);

    // At x 0.5 the box spans 0 to 1 and overlaps the sphere; MoveOut returns it to 4.5 to 5.5. The
    // logs show the result only after a Step.
    void MoveIn() { mover.transform().SetPosition({0.5f, 0, 0}); }
    void MoveOut() { mover.transform().SetPosition({5, 0, 0}); }
};

// Steps five times after each move, so a message repeated while the overlap lasts would appear as
// an extra entry. The overlap count is 1 for the pair, not one per side.
TEST_F(TriggerTest, EnterAndExitAreReportedOnceToBothSides) {
    Step();
    EXPECT_THAT(zoneLog.events, IsEmpty());
    MoveIn();
    Step(5);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_THAT(moverLog.events, ElementsAre("enter Zone"));
    EXPECT_EQ(World().OverlapCount(), 1u);
    MoveOut();
    Step(5);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover", "exit Mover"));
    EXPECT_THAT(moverLog.events, ElementsAre("enter Zone", "exit Zone"));
    EXPECT_EQ(World().OverlapCount(), 0u);
}

// Whichever side moves or is made, at once or after the other stood still for a while, the pair is
// found when the shapes meet and lost when they part.
TEST_F(PhysicsTest, PairsAreFoundWhicheverSideMovesOrIsMade) {
    struct Case {
        const char* name;
        int standing;      // steps both stand still first
        bool triggerMoves; // else the solid moves
        bool madeInside;   // the solid is made inside the standing trigger instead of moving in
    };
    const Case cases[] = {
        {"solid moves at once", 0, false, false},         {"solid moves after standing", 10, false, false},
        {"trigger moves at once", 0, true, false},        {"trigger moves after standing", 10, true, false},
        {"solid made inside a trigger", 10, false, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        // The cases share one world and nothing is removed, so each gets its own stretch of x.
        // What a case leaves behind lies at x + 50 at most, 50 short of the next zone's centre.
        x += 100;
        auto& zone = Sphere("Zone", {x, 0, 0}, 1.0f, true);
        auto& log = Log(zone);
        Step(c.standing);
        engine::Transform& solid =
            Box("Solid", {x + (c.madeInside ? 0.5f : 5.0f), 0, 0}, {1, 1, 1}).transform();
        engine::Transform& mover = c.triggerMoves ? zone.transform() : solid;
        Step(c.standing);
        // Either move leaves the centres 0.5 apart: the trigger goes to x + 5.5 with the solid at
        // x + 5, or the solid goes to x + 0.5 with the trigger at x.
        if (!c.madeInside)
            mover.SetPosition(c.triggerMoves ? glm::vec3(x + 5.5f, 0, 0) : glm::vec3(x + 0.5f, 0, 0));
        Step();
        EXPECT_THAT(log.events, ElementsAre("enter Solid")) << c.name;
        mover.SetPosition({x + 50, 0, 0});
        Step();
        EXPECT_THAT(log.events, ElementsAre("enter Solid", "exit Solid")) << c.name;
    }
}

// The zones' centres are 1.5 apart and their radii add up to 2, so they overlap, and the wall from
// x 0 to 1 reaches into both. Three pairs give two messages in each log, and the test accepts them
// in either order.
TEST_F(TriggerTest, TwoTriggersReportEachOtherAndTwoSolidsDoNot) {
    auto& other = Sphere("OtherZone", {1.5f, 0, 0}, 1.0f, true);
    auto& otherLog = Log(other);
    auto& wall = Box("Wall", {0.5f, 0, 0}, {1, 1, 1});
    auto& wallLog = Log(wall);
    Step(3);
    EXPECT_THAT(zoneLog.events, UnorderedElementsAre("enter OtherZone", "enter Wall"));
    EXPECT_THAT(otherLog.events, UnorderedElementsAre("enter Zone", "enter Wall"));
    EXPECT_THAT(wallLog.events, UnorderedElementsAre("enter Zone", "enter OtherZone"));
    // Two solid colliders without bodies never report anything to each other.
    MoveIn();
    Step(3);
    EXPECT_THAT(wallLog.events, UnorderedElementsAre("enter Zone", "enter OtherZone"));
    EXPECT_THAT(moverLog.events, UnorderedElementsAre("enter Zone", "enter OtherZone"));
}

// Every way of leaving the world: each is quiet on both sides, whichever side leaves.
struct Leaving {
    const char* name;
    bool zoneLeaves; // the trigger volume leaves instead of the solid collider
    std::function<void(engine::Collider&)> leave;
    std::function<void(engine::Collider&)> comeBack; // null: it cannot come back
    friend void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }
};

class LeavingTest : public TriggerTest, public ::testing::WithParamInterface<Leaving> {};

// A departure must clear the overlap without sending an exit, so after the return the log holds
// two enters in a row. Only the real move apart at the end adds an exit.
TEST_P(LeavingTest, LeavesQuietlyAndReportsANewEnterOnReturn) {
    const Leaving& way = GetParam();
    // The cast gives both branches the type Collider&. Without it the conditional would mix two
    // different derived types and not compile.
    engine::Collider& leaver = way.zoneLeaves ? static_cast<engine::Collider&>(zone) : mover;
    MoveIn();
    Step(2);
    ASSERT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    way.leave(leaver);
    Step(3);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover")) << way.name;
    EXPECT_THAT(moverLog.events, ElementsAre("enter Zone")) << way.name;
    EXPECT_EQ(World().OverlapCount(), 0u);
    // Calling an empty std::function throws, so the ways without a return stop here.
    if (!way.comeBack) return;
    way.comeBack(leaver);
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover", "enter Mover")) << way.name;
    EXPECT_THAT(moverLog.events, ElementsAre("enter Zone", "enter Zone")) << way.name;
    MoveOut();
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover", "enter Mover", "exit Mover")) << way.name;
}

auto Deactivate = [](engine::Collider& c) { c.sceneObject().SetActive(false); };
auto Activate = [](engine::Collider& c) { c.sceneObject().SetActive(true); };
auto Disable = [](engine::Collider& c) { c.SetEnabled(false); };
auto Enable = [](engine::Collider& c) { c.SetEnabled(true); };
auto DestroyObject = [](engine::Collider& c) { engine::Destroy(c.sceneObject()); };
auto DestroyCollider = [](engine::Collider& c) { engine::Destroy(c); };

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTest,
    ::testing::Values(Leaving{"solid deactivated", false, Deactivate, Activate},
                      Leaving{"solid disabled", false, Disable, Enable},
                      Leaving{"zone deactivated", true, Deactivate, Activate},
                      Leaving{"zone disabled", true, Disable, Enable},
                      Leaving{"solid's collider destroyed", false, DestroyCollider, nullptr},
                      Leaving{"zone's collider destroyed", true, DestroyCollider, nullptr}),
    [](const auto& info) {
        // GoogleTest does not accept spaces or apostrophes in these names, so "solid's collider
        // destroyed" becomes solid_s_collider_destroyed. Names must still differ after the
        // replacement. The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(TriggerTest, DestroyedObjectLeavesQuietly) {
    MoveIn();
    Step(2);
    engine::Destroy(mover.sceneObject());
    Step(3);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_EQ(World().OverlapCount(), 0u);
    EXPECT_EQ(World().ColliderCount(), 1u);
}

TEST_F(TriggerTest, CollidersOfOneObjectNeverReportEachOther) {
    // A tower's range and the tower's own body.
    zone.sceneObject().AddComponent<BoxCollider>();
    // The added box is centred on the sphere, so the shapes overlap from the start. Sharing one
    // scene object is what keeps the pair from being reported or counted.
    Step(2);
    EXPECT_THAT(zoneLog.events, IsEmpty());
    EXPECT_EQ(World().OverlapCount(), 0u);
}

TEST_F(TriggerTest, OnlyEnabledComponentsHearCallbacks) {
    auto& quiet = zone.sceneObject().AddComponent<TriggerLog>();
    quiet.SetEnabled(false);
    MoveIn();
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_THAT(quiet.events, IsEmpty());
}

// A hook that deactivates the other side (a soldier killing a zombie as it enters): the dead side
// hears nothing more about the pair.
struct Killer : engine::Component {
    void OnTriggerEnter(engine::Collider& other) override { other.sceneObject().SetActive(false); }
};

// The zone's hook switches the mover off while the pair's enter is still being delivered. The
// mover's state therefore has to be checked again before its own side is told, which is why its
// log stays empty.
TEST_F(TriggerTest, SideDeactivatedByTheOtherSidesHookHearsNothing) {
    // The zone's object was made first, so its side is told first.
    zone.sceneObject().AddComponent<Killer>();
    MoveIn();
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_THAT(moverLog.events, IsEmpty());
    EXPECT_FALSE(mover.InWorld());
}

// A tower's range grows at run time and reaches a zombie standing still.
struct Growing {
    const char* name;
    std::function<void(SphereCollider&)> grow;
    friend void PrintTo(const Growing& c, std::ostream* os) { *os << c.name; }
};

class GrowingTest : public TriggerTest, public ::testing::WithParamInterface<Growing> {};

// Nothing moves here: the box's near face stays at x 4.5 while the sphere's reach goes from 1 to
// 4.75. The change of size alone must make the world look for new overlaps.
TEST_P(GrowingTest, GrowingSphereStartsToReportWhatIsInside) {
    MoveOut(); // the box spans x 4.5..5.5
    Step(2);
    GetParam().grow(zone);
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_THAT(moverLog.events, ElementsAre("enter Zone"));
}

INSTANTIATE_TEST_SUITE_P(Ways, GrowingTest,
                         ::testing::Values(Growing{"SetRadius",
                                                   [](SphereCollider& s) { s.SetRadius(4.75f); }},
                                           Growing{"FieldAndRefresh",
                                                   [](SphereCollider& s) {
                                                       s.radius = 4.75f;
                                                       s.Refresh();
                                                   }},
                                           Growing{"Scale",
                                                   [](SphereCollider& s) {
                                                       // Only y is scaled, yet the sphere must reach the
                                                       // box along x. It stays round, and its radius
                                                       // becomes 1 times 4.75.
                                                       s.transform().SetLocalScale({1.0f, 4.75f, 1.0f});
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ShrinkingSphereReportsTheExit) {
    // Radius 6 takes in the whole box, whose far face is at x 5.5, and radius 1 falls short of it
    // again.
    zone.SetRadius(6.0f);
    Step(2);
    zone.SetRadius(1.0f);
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover", "exit Mover"));
}

TEST_F(TriggerTest, MovedInFixedUpdateIsReportedInThatStepBeforeUpdate) {
    struct Mover : engine::Component {
        // Points at the mover's own event list, so updates and trigger messages form one sequence
        // whose order can be compared. It has no initial value and must be set before the first
        // Step, because OnUpdate writes through it.
        std::vector<std::string>* log;
        void OnFixedUpdate() override { transform().SetPosition({0.5f, 0, 0}); }
        void OnUpdate() override { log->push_back("update"); }
    };
    auto& m = mover.sceneObject().AddComponent<Mover>();
    m.log = &moverLog.events;
    Step(2); // the first frame only starts the component
    // The first "update" is from the first frame. In the second, the fixed update moves the box,
    // the enter follows, and the update comes last.
    EXPECT_THAT(moverLog.events, ElementsAre("update", "enter Zone", "update"));
}

TEST_F(TriggerTest, ColliderOfABodyIsReportedAsItself) {
    auto& body = mover.sceneObject().AddComponent<engine::RigidBody>();
    body.isKinematic = true;
    body.Refresh();
    // Both colliders belong to the object named Mover, so if this one also touched the zone, the
    // log would show a second "enter Mover" and the count would be 2.
    auto& second = mover.sceneObject().AddComponent<engine::SphereCollider>();
    second.center = {0, 3, 0}; // stays outside the zone
    second.Refresh();
    ASSERT_EQ(body.Parts().size(), 2u);
    MoveIn();
    Step(2);
    ASSERT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_EQ(World().OverlapCount(), 1u);
    // Removing the body leaves its colliders in place: the overlap goes on without a new enter.
    body.SetEnabled(false);
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Mover"));
    EXPECT_EQ(World().OverlapCount(), 1u);
}

TEST_F(TriggerTest, ChildColliderFollowsItsParent) {
    SceneObject& parent = Object("Parent", {10, 0, 0});
    SceneObject& child = engine.CreateObject("Child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 0});
    child.AddComponent<BoxCollider>();
    Step();
    // Only the parent moves. The child's box follows to z 0.5, spans 0 to 1 there and so overlaps
    // the zone.
    parent.transform().SetPosition({0, 0, 0.5f});
    Step(2);
    EXPECT_THAT(zoneLog.events, ElementsAre("enter Child"));
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// A collider walks along x through a trigger volume at the origin in small steps: it is reported
// exactly once in and once out, and it enters where the two shapes first touch.
struct WalkCase {
    const char* name;
    std::function<engine::Collider&(engine::SceneObject&)> volume;
    std::function<engine::Collider&(engine::SceneObject&)> walker;
    float enterX; // the walker's position when they first touch
    friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

class WalkThroughTest : public PhysicsTest, public ::testing::WithParamInterface<WalkCase> {};

struct EnterPlace : engine::Component {
    std::vector<std::string> events;
    std::vector<float> places;
    void OnTriggerEnter(engine::Collider&) override {
        events.push_back("enter");
        places.push_back(transform().Position().x);
    }
    void OnTriggerExit(engine::Collider&) override {
        events.push_back("exit");
        places.push_back(transform().Position().x);
    }
};

TEST_P(WalkThroughTest, ReportsOneEnterAndOneExitWhereTheShapesTouch) {
    const WalkCase& c = GetParam();
    engine::SceneObject& volume = Object("Volume", {0, 0, 0});
    engine::Collider& v = c.volume(volume);
    v.isTrigger = true;
    v.Refresh();
    engine::SceneObject& walker = Object("Walker", {-4, 0, 0});
    c.walker(walker);
    auto& log = walker.AddComponent<EnterPlace>();
    for (float x = -4; x <= 4; x += 0.01f) {
        walker.transform().SetPosition({x, 0, 0});
        Step();
    }
    // Asserted first because the next lines read places 0 and 1, which are filled in step with
    // events.
    ASSERT_THAT(log.events, ::testing::ElementsAre("enter", "exit")) << c.name;
    // The tolerance is one walking step plus a little for the rounding that builds up from adding
    // 0.01f. For SphereAndBox the enter is expected near -1.5 and the exit near 1.51.
    EXPECT_NEAR(log.places[0], c.enterX, 0.011f) << c.name;
    EXPECT_NEAR(log.places[1], -c.enterX + 0.01f, 0.011f) << c.name; // the first step past touching
}

engine::Collider& UnitBox(engine::SceneObject& o) {
    return o.AddComponent<engine::BoxCollider>();
}
engine::Collider& Ball(engine::SceneObject& o) {
    auto& s = o.AddComponent<engine::SphereCollider>();
    s.SetRadius(1.0f);
    return s;
}
engine::Collider& Pill(engine::SceneObject& o) { // lying along x: reaches 1.5 from its centre
    auto& c = o.AddComponent<engine::CapsuleCollider>();
    c.radius = 0.5f;
    // The height includes the rounded ends, so the reach is half of 3. If they came on top, it
    // would be 2 and CapsuleAndBox would enter at -2.5.
    c.height = 3.0f;
    c.direction = 0;
    c.Refresh();
    return c;
}
engine::Collider& Post(engine::SceneObject& o) { // standing: reaches 0.25 sideways
    auto& c = o.AddComponent<engine::CapsuleCollider>();
    c.radius = 0.25f;
    c.height = 2.0f;
    c.Refresh();
    return c;
}

INSTANTIATE_TEST_SUITE_P(Shapes, WalkThroughTest,
                         ::testing::Values(WalkCase{"SphereAndBox", Ball, UnitBox, -1.5f},
                                           WalkCase{"BoxAndSphere", UnitBox, Ball, -1.5f},
                                           WalkCase{"SphereAndSphere", Ball, Ball, -2.0f},
                                           WalkCase{"BoxAndBox", UnitBox, UnitBox, -1.0f},
                                           WalkCase{"CapsuleAndBox", Pill, UnitBox, -2.0f},
                                           WalkCase{"SphereAndCapsule", Ball, Post, -1.25f},
                                           WalkCase{"BoxAndCapsule", UnitBox, Post, -0.75f},
                                           WalkCase{"CapsuleAndSphere", Post, Ball, -1.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace physics_test
