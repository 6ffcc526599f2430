// Swipe movement on the road grid: direction from a drag, the ray, the stop point and the input's arming.
#include <gtest/gtest.h>

#include "engine/core/VectorMath.h"
#include "tests/game/player/SwipeTestKit.h"

namespace {

using namespace swipe_test;
using engine::kBack;
using engine::kForward;
using engine::kLeft;
using engine::kRight;

TEST(SwipeDirection, PicksAnAxisFromTheDrag) {
    struct Case {
        glm::vec2 drag;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{0, 100}, kForward},
        {{0, -100}, kBack},
        {{-100, 0}, kLeft},
        {{100, 0}, kRight},
        {{60, 80}, kForward},
        {{-60, 80}, kForward},
        {{60, -80}, kBack},
        {{-60, -80}, kBack},
        {{80, 60}, kRight},
        {{80, -60}, kRight},
        {{-80, 60}, kLeft},
        {{-80, -60}, kLeft},
        // Exactly 45 degrees, and near it, resolves horizontally.
        {{70.710678f, 70.710678f}, kRight},
        {{70.710678f, -70.710678f}, kRight},
        {{-70.710678f, 70.710678f}, kLeft},
        {{-70.710678f, -70.710678f}, kLeft},
        {{70, 72}, kRight},
    };
    for (const auto& c : cases) {
        SwipeWorld world;
        world.Box();
        world.Press();
        world.DragTo(c.drag);
        EXPECT_TRUE(world.move->moving) << c.drag.x << ", " << c.drag.y;
        EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), c.expected))
            << c.drag.x << ", " << c.drag.y << " gave " << Str(world.move->Direction());
    }
}

TEST(SwipeDirection, ADragMustBeLongerThanTheSensitivity) {
    SwipeWorld world;
    world.Box();
    world.Press();
    world.DragTo({0, 25}); // exactly sensitivity: not yet
    EXPECT_FALSE(world.move->moving);
    world.DragTo({0, 26});
    EXPECT_TRUE(world.move->moving);
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kForward));
}

TEST(SwipeDirection, APressWithoutADragOnlyArmsTheInputWithOneLightPulse) {
    SwipeWorld world;
    world.Box();
    world.Press();
    world.Frames(30);
    EXPECT_FALSE(world.move->moving);
    EXPECT_TRUE(engine::VectorEquals(world.Position(), glm::vec3(0.0f)));
    ASSERT_EQ(engine::Haptics::Played().size(), 1u);
    EXPECT_EQ(engine::Haptics::Played()[0].kind,
              static_cast<int>(StandardAssets::SA::HapticTypes::LightImpact));
}

TEST(SwipeMove, DrivesToStopDistanceBeforeTheCentreOfTheFirstWallOnTheCollisionLayer) {
    SwipeWorld world;
    world.Wall({0, 0, 2}, 0, false, "Prop on another layer");
    world.Wall({0, 0, 3}, kWallLayer, true, "Trigger on the wall layer");
    world.Wall({0.4f, 0, 6}); // off centre: the stop point lines up with its centre, not the hit point
    world.Wall({0, 0, 9});
    world.move->stopDistance = 1.5f;
    world.Press();
    world.DragTo({0, 100});
    EXPECT_TRUE(world.move->moving);
    EXPECT_NEAR(world.move->Distance(), 5.5f, 1e-3f); // from the car to the near face of the wall at z 6
    world.Release();
    world.Frames(90);
    EXPECT_FALSE(world.move->moving);
    EXPECT_TRUE(engine::VectorEquals(world.Position(), glm::vec3(0.4f, 0, 4.5f))) << Str(world.Position());
}

TEST(SwipeMove, TravelsAtItsSpeedAndEndsExactlyOnTheTarget) {
    SwipeWorld world;
    world.Box();
    world.Press();
    world.DragTo({100, 0}); // right: the target is x 4
    world.Release();        // the first step was in the drag's frame
    EXPECT_NEAR(world.Position().x, 2 * 10 * kDt, 1e-4);
    // 4 units at 10 per second: 24 frames, the last within 0.1 snaps onto the target.
    world.Frames(21);
    EXPECT_TRUE(world.move->moving);
    world.Frames(2);
    EXPECT_FALSE(world.move->moving);
    EXPECT_EQ(world.Position(), glm::vec3(4, 0, 0));
}

TEST(SwipeMove, ARayThatHitsNothingKeepsTheOldTarget) {
    SwipeWorld world;
    world.Wall({0, 0, 5});
    world.Wall({0, 0, 106}); // beyond the ray's 100 units
    world.Swipe({0, 100});
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    world.Press();
    world.DragTo({-100, 0});          // left: nothing there
    EXPECT_FALSE(world.move->moving); // the start drove to the old target, where the car stands
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kForward));
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
}

TEST(SwipeMove, OnTheFirstLevelOnlyForwardAndBackMove) {
    SwipeWorld world(0);
    world.Box();
    world.Press();
    world.DragTo({100, 0});
    EXPECT_FALSE(world.move->moving);
    // The refused swipe still took the direction and target.
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kRight));
    world.Frames(10);
    EXPECT_EQ(world.Position(), glm::vec3(0.0f));
    // Still armed: while held, the drag from the press point is looked at again every frame.
    world.DragTo({100, 200});
    EXPECT_TRUE(world.move->moving);
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kForward));
    world.Release();
    world.Frames(60);
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
}

TEST(SwipeMove, AHeldFingerChainsMovesFromItsFirstPressPoint) {
    SwipeWorld world;
    world.Box();
    world.Wall({5, 0, 4});
    world.Press();
    world.DragTo({0, 100});
    world.Frames(60); // held: arrives at z 4, then repeats zero-length forward moves
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    world.DragTo({100, 100}); // the drag from the first press point now points right... at 45 degrees
    world.Frames(60);
    EXPECT_EQ(world.Position(), glm::vec3(4, 0, 4));
}

TEST(SwipeMove, WithoutReleaseMeasuresTheDragAfreshAtEachArrival) {
    SwipeWorld world;
    world.Box();
    world.Wall({5, 0, 4});
    world.move->withoutRelease = true;
    world.Press();
    world.DragTo({0, 100});
    world.Frames(60);
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    world.DragTo({20, 100}); // 20 px from the arrival point: not enough
    world.Frames(5);
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    world.DragTo({30, 100}); // 30 px right of where the finger was at arrival
    world.Frames(60);
    EXPECT_EQ(world.Position(), glm::vec3(4, 0, 4));
}

TEST(SwipeMove, ImmediateCenterPutsTheCarOnTheCentreLineOfItsNewRoad) {
    SwipeWorld world;
    world.Wall({0.3f, 0, 5});
    world.move->immediateCenter = true;
    world.car->transform().SetPosition({0, 0.2f, 0});
    world.Press();
    world.DragTo({0, 100});
    // Moved sideways in the same frame; the step towards the target (on the ground) does not change x.
    EXPECT_NEAR(world.Position().x, 0.3f, 1e-5f);
}

TEST(SwipeMove, ARedirectToACloseObstacleIsRefused) {
    SwipeWorld world;
    world.Wall({0, 0, 5});
    world.Wall({0.8f, 0, 0}); // beside the start, 0.3 away
    world.Wall({-5, 0, 1});
    world.move->redirect = true;
    world.move->minRedirectDistance = 1;
    world.move->speed = 3; // 0.05 a frame
    world.Press();
    world.DragTo({0, 100});
    world.Release();
    world.Frames(5);
    world.Press();
    world.DragTo({100, 0}); // right, at z 0.45: the obstacle is closer than 1, refused
    EXPECT_TRUE(world.move->moving);
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kForward));
    world.Release();
    world.Frames(5);
    world.Press();
    world.DragTo({-100, 0}); // left, at z 0.85: the wall is 4.5 away, accepted while moving
    EXPECT_TRUE(engine::VectorEquals(world.move->Direction(), kLeft));
    world.Release();
    world.Frames(200);
    EXPECT_TRUE(engine::VectorEquals(world.Position(), glm::vec3(-4, 0, 1))) << Str(world.Position());
}

TEST(SwipeMove, InputOffIgnoresSwipesButAMoveUnderWayEnds) {
    SwipeWorld world;
    world.Box();
    world.Press();
    world.DragTo({0, 100});
    world.move->swipeCheck = false;
    world.Release();
    world.Frames(60);
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
    world.Swipe({100, 0});
    EXPECT_EQ(world.Position(), glm::vec3(0, 0, 4));
}

} // namespace
