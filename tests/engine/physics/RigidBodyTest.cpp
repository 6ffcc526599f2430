#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::RigidBody;

class RigidBodyTest : public PhysicsTest {
protected:
    RigidBody& Body(const std::string& name, glm::vec3 position, bool gravity = true) {
        auto& box = Box(name, position, {1, 1, 1});
        auto& body = box.sceneObject().AddComponent<RigidBody>();
        body.useGravity = gravity;
        body.Refresh();
        return body;
    }
};

TEST_F(RigidBodyTest, FallsAndRestsOnTheGround) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody& crate = Body("Crate", {0, 3, 0});
    Step(10);
    const float y = crate.transform().Position().y;
    EXPECT_LT(y, 2.9f); // falling
    EXPECT_LT(crate.Velocity().y, -1.0f);
    Step(150);
    EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(crate.Velocity()), 0.0f, 0.05f);
}

// Ground made or moved under a falling body, after the body is in the world, still holds it.
TEST_F(RigidBodyTest, RestsOnGroundMadeOrMovedUnderItWhileFalling) {
    RigidBody& first = Body("First", {0, 3, 0});
    RigidBody& second = Body("Second", {10, 3, 0});
    auto& away = Box("Moved Ground", {40, -0.5f, 0}, {4, 1, 4});
    Step(5);
    Box("Made Ground", {0, -0.5f, 0}, {4, 1, 4});
    away.transform().SetPosition({10, -0.5f, 0});
    Step(150);
    EXPECT_NEAR(first.transform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(second.transform().Position().y, 0.5f, 0.05f);
}

// A body shrunk through its parent's scale (a death piece clearing away) takes its new size at once,
// as a single collider and as one of several: it rests lower on the ground and rays meet it there.
TEST_F(RigidBodyTest, ShrunkThroughItsParentItRestsAtItsNewSize) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    struct Case {
        const char* name;
        float x;
        bool twoParts;
    };
    const Case cases[] = {{"one collider", 0, false}, {"two colliders", 5, true}};
    for (const Case& c : cases) {
        engine::SceneObject& pivot = Object("Pivot", {c.x, 0, 0});
        RigidBody& crate = Body("Crate", {c.x, 0.5f, 0});
        if (c.twoParts) {
            auto& second = crate.sceneObject().AddComponent<engine::SphereCollider>();
            second.radius = 0.25f; // inside the box: the box still rests on the ground
            second.Refresh();
        }
        crate.transform().SetParent(&pivot.transform());
        Step(30);
        ASSERT_NEAR(crate.transform().Position().y, 0.5f, 0.05f) << c.name;
        for (float s = 1.0f; s > 0.5f; s -= 0.05f) {
            pivot.transform().SetLocalScale(glm::vec3(std::max(s - 0.05f, 0.5f)));
            Step();
        }
        Step(60);
        EXPECT_NEAR(crate.transform().Position().y, 0.25f, 0.03f) << c.name;
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast({c.x, 3, 0}, {0, -1, 0}, hit)) << c.name;
        EXPECT_EQ(&hit.collider->sceneObject(), &crate.sceneObject()) << c.name;
        EXPECT_NEAR(hit.point.y, 0.5f, 0.03f) << c.name;
    }
}

TEST_F(RigidBodyTest, KinematicAndGravityFreeBodiesStayPut) {
    RigidBody& kinematic = Body("Kinematic", {0, 3, 0});
    kinematic.SetKinematic(true);
    RigidBody& floating = Body("Floating", {5, 3, 0}, false);
    Step(20);
    EXPECT_EQ(kinematic.transform().Position(), glm::vec3(0, 3, 0));
    EXPECT_NEAR(floating.transform().Position().y, 3.0f, 1e-4f);
    // A kinematic body goes where its transform is and pushes a dynamic one.
    RigidBody& ball = Body("Ball", {0, 0, 0}, false);
    kinematic.transform().SetPosition({-1.2f, 0, 0});
    Step();
    kinematic.transform().SetPosition({-0.8f, 0, 0});
    Step(5);
    EXPECT_GT(ball.transform().Position().x, 0.05f);
    EXPECT_EQ(kinematic.transform().Position(), glm::vec3(-0.8f, 0, 0));
}

TEST_F(RigidBodyTest, MovingTheTransformTeleportsADynamicBody) {
    RigidBody& crate = Body("Crate", {0, 0, 0}, false);
    crate.SetVelocity({1, 0, 0});
    Step(5);
    EXPECT_NEAR(crate.transform().Position().x, 0.1f, 1e-3f);
    crate.transform().SetPosition({10, 0, 0});
    Step();
    EXPECT_NEAR(crate.transform().Position().x, 10.02f, 1e-3f);
}

struct ForceCase {
    ForceMode mode;
    float expectedSpeed; // after one step of 0.02 s, 10 along x on a 2 kg body
    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << engine::EnumName(c.mode); }
};

class ForceModeTest : public RigidBodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByItsRule) {
    RigidBody& crate = Body("Crate", {0, 0, 0}, false);
    crate.SetMass(2.0f);
    crate.AddForce({10, 0, 0}, GetParam().mode);
    Step();
    EXPECT_NEAR(crate.Velocity().x, GetParam().expectedSpeed, 1e-4f);
    Step(); // a force lasts one step
    EXPECT_NEAR(crate.Velocity().x, GetParam().expectedSpeed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f},
                                           ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST_F(RigidBodyTest, DragDividesTheVelocityEachStep) {
    RigidBody& crate = Body("Crate", {0, 0, 0}, false);
    crate.drag = 5.0f;
    crate.Refresh();
    crate.SetVelocity({10, 0, 0});
    Step(3);
    EXPECT_NEAR(crate.Velocity().x, 10.0f / std::pow(1.0f + 5.0f * 0.02f, 3.0f), 1e-3f);
}

TEST_F(RigidBodyTest, ExplosionPushesAwayWithLinearFalloffAndNothingBeyondItsRadius) {
    RigidBody& close = Body("Close", {1, 0, 0}, false);
    RigidBody& far = Body("Far", {0, 0, 3}, false);
    RigidBody& outside = Body("Outside", {-4.5f, 0, -4.5f}, false); // 6.4 away
    const glm::vec3 centre{0, -1, 0};
    for (RigidBody* b : {&close, &far, &outside}) b->AddExplosionForce(1000.0f, centre, 5.0f);
    Step();

    auto expected = [&](glm::vec3 at) {
        const glm::vec3 offset = at - centre;
        const float d = glm::length(offset);
        return offset / d * (1000.0f * (1 - d / 5.0f) * 0.02f); // force over one step on 1 kg
    };
    for (auto [body, at] : {std::pair{&close, glm::vec3(1, 0, 0)}, std::pair{&far, glm::vec3(0, 0, 3)}}) {
        const glm::vec3 v = body->Velocity();
        const glm::vec3 e = expected(at);
        EXPECT_NEAR(v.x, e.x, 1e-3f) << body->sceneObject().name;
        EXPECT_NEAR(v.y, e.y, 1e-3f) << body->sceneObject().name;
        EXPECT_NEAR(v.z, e.z, 1e-3f) << body->sceneObject().name;
    }
    EXPECT_EQ(outside.Velocity(), glm::vec3(0.0f));
    // Applied for one step only.
    const glm::vec3 before = close.Velocity();
    Step();
    EXPECT_NEAR(glm::length(close.Velocity() - before), 0.0f, 1e-5f);
}

// Stacks of three crates dropped side by side: one whose crates all ask for two solver rounds, one
// that leaves the rounds to the world, and one that mixes both (its island gets the most asked for).
// The fewer rounds change only the stack that asked for them, which still lands on the ground; the
// other two come out bit for bit as when nothing asks for fewer rounds.
TEST_F(RigidBodyTest, FewerSolverRoundsChangeOnlyTheIslandsWhoseBodiesAllAskForThem) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    auto drop = [&](bool fewer) {
        std::vector<RigidBody*> crates;
        for (int stack = 0; stack < 3; ++stack)
            for (int level = 0; level < 3; ++level) {
                RigidBody& crate = Body("Crate", {10.0f * stack + 0.15f * level, 0.6f + 1.1f * level, 0});
                crate.transform().SetRotation(glm::angleAxis(glm::radians(20.0f * level), glm::vec3(0, 1, 0)));
                const bool asks = stack == 0 || (stack == 2 && level > 0);
                crate.solverIterations = fewer && asks ? 2 : 0;
                crates.push_back(&crate);
            }
        Step(100);
        std::vector<Pose> poses;
        for (RigidBody* crate : crates) {
            poses.push_back({crate->transform().Position(), crate->transform().Rotation()});
            crate->sceneObject().SetActive(false);
        }
        return poses;
    };
    const std::vector<Pose> fewer = drop(true);
    const std::vector<Pose> usual = drop(false);
    EXPECT_NEAR(fewer[0].position.y, 0.5f, 0.05f); // the bottom crate of the cheap stack on the ground
    EXPECT_GT(fewer[2].position.y, 2.0f);          // and the stack still standing
    bool changed = false;
    for (int i = 0; i < 3; ++i)
        changed = changed || fewer[i].position != usual[i].position || fewer[i].rotation != usual[i].rotation;
    EXPECT_TRUE(changed);
    for (int i = 3; i < 9; ++i) {
        EXPECT_EQ(fewer[i].position, usual[i].position) << i;
        EXPECT_EQ(fewer[i].rotation, usual[i].rotation) << i;
    }
}

TEST_F(RigidBodyTest, ContentSetsTheFieldsOfRegisteredTypes) {
    engine::RegisterPhysicsComponents();
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Crate", "layer": 3,
        "transform": {"position": [0, 4, 0]},
        "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [2, 1, 2]}},
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 3}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1.5, "direction": 2}},
            {"type": "RigidBody", "fields": {"mass": 4, "isKinematic": true, "useGravity": false,
                                             "drag": 1, "angularDrag": 2,
                                             "solverIterations": 3}}]}]})");
    auto built = engine::TemplateBuilder::Build(doc, "test");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    ASSERT_EQ(built.roots.size(), 1u);
    engine::SceneObject* crate = engine.Place(std::move(built.roots[0]));
    ASSERT_NE(crate, nullptr);
    auto* box = crate->GetComponent<engine::BoxCollider>();
    auto* sphere = crate->GetComponent<engine::SphereCollider>();
    auto* capsule = crate->GetComponent<engine::CapsuleCollider>();
    auto* body = crate->GetComponent<RigidBody>();
    ASSERT_TRUE(box && sphere && capsule && body);
    EXPECT_EQ(box->center, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(box->size, glm::vec3(2, 1, 2));
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->radius, 3.0f);
    EXPECT_EQ(capsule->direction, 2);
    EXPECT_EQ(capsule->height, 1.5f);
    EXPECT_EQ(body->mass, 4.0f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->solverIterations, 3);
    EXPECT_EQ(body->Parts().size(), 2u); // the box and the capsule; the trigger stays on its own
    // The box's top is at 4 + 0.5 + 0.5.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f, engine::Physics::LayerBit(3)));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

} // namespace
} // namespace physics_test
