// The game camera's follow, labels turned along the line of sight, and the interface camera's view.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"
#include "engine/render/Camera.h"
#include "game/player/CameraController.h"
#include "game/player/LookAtCamera.h"
#include "game/player/UICamera.h"

namespace {

// Moves a target, a rig or a label, lets the camera code run and compares the resulting positions
// and directions. The fixture builds a rig that carries the CameraController, with the camera as
// its child, and a target for it to follow. Follow tests either place the rig at once with
// Set(false) or step single frames to see the easing, and label tests move the rig directly.
// Rotations are compared by the size of their dot product, because a quaternion and its negative
// stand for the same turn.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 0.99999f;
}

class Cameras : public ::testing::Test {
protected:
    Cameras() {
        target = &engine.CreateObject("Car");
        rig = &engine.CreateObject("Rig");
        follow = &rig->AddComponent<CameraController>();
        follow->cam = &engine.CreateObject("Camera", &rig->transform()).AddComponent<engine::Camera>();
        follow->target = &target->transform();
        // With the target at (x, y, z) the rig is wanted at (x, y + 10, z - 6), looking 55 degrees
        // down; the expected positions in the follow tests come from this.
        follow->offset = {0, 10, -6};
        follow->rotation = {55, 0, 0};
    }
    glm::vec3 RigAt() const { return rig->transform().Position(); }

    engine::Engine engine;
    engine::SceneObject* target = nullptr;
    engine::SceneObject* rig = nullptr;
    CameraController* follow = nullptr;
};

TEST_F(Cameras, SetWithoutEasingPlacesAndTurnsTheRigAtOnce) {
    target->transform().SetPosition({2, 0, 3});
    // So slow that easing would hardly move the rig in a frame, which shows that Set(false) does
    // not use the speed.
    follow->speed = 0.1f;
    follow->Set(false);
    EXPECT_EQ(RigAt(), glm::vec3(2, 10, -3));
    EXPECT_TRUE(SameRotation(rig->transform().Rotation(), engine::FromEulerDegrees({55, 0, 0})));
    EXPECT_EQ(CameraController::scr.Get(), follow);
}

TEST_F(Cameras, EasingClosesItsShareOfTheGapEachFrameAndArrivesWhenTheShareReachesOne) {
    target->transform().SetPosition({0, 0, 6}); // desired (0, 10, 0)
    follow->speed = 6;                          // 6 × 1/60: a tenth of the gap per frame
    engine.RunFrame(1.0 / 60);
    // The share is taken of the gap that is left, not of the whole way: a tenth of 10 gives 1,
    // then a tenth of the remaining 9 gives 1.9.
    EXPECT_NEAR(RigAt().y, 1.0f, 1e-4f);
    engine.RunFrame(1.0 / 60);
    EXPECT_NEAR(RigAt().y, 1.9f, 1e-4f);
    follow->speed = 60; // one frame's share is 1: exactly onto the target
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(RigAt(), glm::vec3(0, 10, 0));
    EXPECT_TRUE(SameRotation(rig->transform().Rotation(), engine::FromEulerDegrees({55, 0, 0})));
}

TEST_F(Cameras, LimitsBoundTheCameraAfterTheOffsetLowerBoundFirst) {
    struct Case {
        float targetX;
        glm::vec2 limit;
        float expected;
    };
    // The offset adds 1 before the limits apply. For target 0 in 5..2 the value 1 is first raised
    // to 5 and then cut to 2; clamping in the other order would end at 5.
    const Case cases[] = {
        {1, {-4, 4}, 2},    // inside: target plus offset
        {3.5f, {-4, 4}, 4}, // 3.5 + offset 1 = 4.5: held at the upper bound though the target is inside
        {-9, {-4, 4}, -4},  {0, {5, 2}, 2}, // a range the wrong way round gives its upper bound
        {9, {5, 2}, 2},
    };
    follow->offset = {1, 10, -6};
    follow->limitX = true;
    for (const auto& c : cases) {
        target->transform().SetPosition({c.targetX, 0, 0});
        follow->xLimit = c.limit;
        follow->Set(false);
        EXPECT_FLOAT_EQ(RigAt().x, c.expected) << c.targetX << " in " << c.limit.x << ".." << c.limit.y;
    }
    // Only the axes switched on are clamped.
    follow->yLimit = {0, 1};
    follow->Set(false);
    EXPECT_FLOAT_EQ(RigAt().y, 10);
    follow->limitY = true;
    follow->limitZ = true;
    // The wanted z is 0 - 6 = -6, so the lower bound -1 holds it.
    follow->zLimit = {-1, 1};
    follow->Set(false);
    EXPECT_FLOAT_EQ(RigAt().y, 1);
    EXPECT_FLOAT_EQ(RigAt().z, -1);
}

TEST_F(Cameras, ALabelTurnsAlongTheLineOfSightOnItsChosenAxes) {
    rig->transform().SetPosition({0, 10, -10});
    engine::SceneObject& label = engine.CreateObject("Label");
    label.transform().SetPosition({0, 0, 0});
    auto& look = label.AddComponent<LookAtCamera>();
    engine.RunFrame(1.0 / 60);
    // Forward runs from the camera to the label: down and forward.
    EXPECT_TRUE(engine::VectorEquals(label.transform().Forward(), engine::Normalized(glm::vec3(0, -10, 10))));
    // Dropping y from the line (0, -10, 10) leaves (0, 0, 10), which is straight forward.
    look.y = false; // upright: only the horizontal part of the line
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(engine::VectorEquals(label.transform().Forward(), engine::kForward));
}

TEST_F(Cameras, ALabelAtTheCamerasOwnPositionDoesNotTurn) {
    rig->transform().SetPosition({1, 2, 3});
    engine::SceneObject& label = engine.CreateObject("Label");
    label.transform().SetPosition({1, 2, 3});
    // A turn of 30 degrees rather than none, so that a label reset to no rotation would be
    // noticed. The line of sight has zero length here and gives no direction to turn to.
    const glm::quat start = engine::FromEulerDegrees({0, 30, 0});
    label.transform().SetRotation(start);
    label.AddComponent<LookAtCamera>();
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(SameRotation(label.transform().Rotation(), start));
}

TEST_F(Cameras, ASmoothLabelWithoutSpeedNeverTurnsItsFirstLookIncluded) {
    rig->transform().SetPosition({0, 10, -10});
    engine::SceneObject& label = engine.CreateObject("Label");
    auto& look = label.AddComponent<LookAtCamera>();
    // The speed is left as the component has it, and the test expects no turn at all with that
    // value, even on the first frame, where a label might otherwise snap into place.
    look.smooth = true;
    engine.RunFrame(1.0 / 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(SameRotation(label.transform().Rotation(), glm::quat(1, 0, 0, 0)));
    // 1000 x 1/60 is about 16.7; without the clamp the turn would go far past the line of sight.
    look.speed = 1000; // the factor is clamped to 1: at once
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(engine::VectorEquals(label.transform().Forward(), engine::Normalized(glm::vec3(0, -10, 10))));
}

TEST_F(Cameras, TheInterfaceCameraTakesTheReferenceFieldOfViewBeforeItsFirstFrame) {
    follow->cam->fieldOfView = 38;
    engine::SceneObject& ui = engine.CreateObject("UI Camera");
    auto& camera = ui.AddComponent<engine::Camera>();
    auto& copy = ui.AddComponent<UICamera>();
    copy.cam = &camera;
    copy.refCamera = follow->cam;
    // Assigning the two cameras copies nothing yet: the view is still the camera's own 60 until a
    // frame runs.
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60);
    engine.RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 38);
}

} // namespace
