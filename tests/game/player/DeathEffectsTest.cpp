// A death look's show: thrown away from the car, then cleared away after a while.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/animation/ClipPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/player/Car.h"
#include "game/player/DisappearAfter.h"
#include "game/player/ForceScript.h"
#include "game/player/Player.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class Disappearing : public ::testing::Test {
protected:
    // An inactive look with a DisappearAfter set up by `setup`, then enabled between frames.
    template <class Setup> DisappearAfter& Look(Setup setup) {
        look = &engine.CreateObject("Look");
        look->SetActive(false);
        look->transform().SetLocalScale(glm::vec3(2.0f));
        auto& d = look->AddComponent<DisappearAfter>();
        setup(d);
        engine.RunFrame(kDt);
        enabledAt = engine::Time::GameTime();
        look->SetActive(true);
        return d;
    }
    // Runs frames until the look is gone; the game time from enabling to that frame.
    std::optional<double> RunUntilGone(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            engine.RunFrame(kDt);
            scales.push_back(look->transform().LocalScale().x);
            if (!look->ActiveSelf()) return engine::Time::GameTime() - enabledAt;
        }
        return std::nullopt;
    }

    engine::Engine engine;
    engine::SceneObject* look = nullptr;
    double enabledAt = 0;
    std::vector<float> scales; // the look's scale after each frame
};

// Without a shrink to show, the look goes the delay after it is enabled, at its full scale.
TEST_F(Disappearing, WithoutAShrinkItGoesTheDelayAfterItIsEnabled) {
    struct Case {
        float delay;
        bool shrink;
        float shrinkTime;
    };
    const Case cases[] = {{2, false, 0}, {0.5f, true, 0}}; // no shrink; a shrink that takes no time
    for (const auto& c : cases) {
        scales.clear();
        Look([&c](DisappearAfter& d) {
            d.runOnEnable = true;
            d.delay = c.delay;
            d.shrink = c.shrink;
            d.shrinkTime = c.shrinkTime;
        });
        const auto gone = RunUntilGone();
        ASSERT_TRUE(gone) << c.delay;
        EXPECT_GE(*gone, c.delay - 1e-6) << c.delay;
        EXPECT_LT(*gone, c.delay + kDt) << c.delay;
        for (float s : scales) EXPECT_EQ(s, 2.0f) << c.delay;
    }
}

TEST_F(Disappearing, ShrinksLinearlyFromTheDelayAndGoesWhenTheShrinkTimeHasPassed) {
    Look([](DisappearAfter& d) {
        d.runOnEnable = true;
        d.delay = 1;
        d.shrink = true;
        d.shrinkTime = 0.5f;
    });
    const auto gone = RunUntilGone();
    ASSERT_TRUE(gone);
    EXPECT_GE(*gone, 1.5 - 1e-6);
    EXPECT_LT(*gone, 1.5 + kDt);
    // Frame 60 ends the wait and shows the first shrink frame at full scale; then a thirtieth less a frame.
    ASSERT_EQ(scales.size(), 90u);
    EXPECT_EQ(scales[58], 2.0f);
    EXPECT_EQ(scales[59], 2.0f);
    for (int k = 1; k < 30; ++k)
        EXPECT_NEAR(scales[static_cast<std::size_t>(59 + k)], 2.0f * (1 - k / 30.0f), 1e-4f) << k;
    EXPECT_GT(scales.back(), 0.0f); // gone before reaching 0; the scale is not put back
    EXPECT_EQ(look->transform().LocalScale().x, scales.back());
}

TEST_F(Disappearing, ASecondRunDuringTheWaitChangesNothing) {
    DisappearAfter& d = Look([](DisappearAfter& d) {
        d.runOnEnable = true;
        d.delay = 1;
    });
    for (int i = 0; i < 30; ++i) engine.RunFrame(kDt);
    EXPECT_TRUE(d.Running());
    d.Run(5, true, 1);
    const auto gone = RunUntilGone();
    ASSERT_TRUE(gone);
    EXPECT_LT(*gone, 1.0 + kDt);
    EXPECT_FALSE(d.Running());
}

TEST_F(Disappearing, WhileShrinkingItsOwnBodyHoldsStillUnlessTheRagdollIsLetGo) {
    engine::RigidBody* own = nullptr;
    engine::RigidBody* arm = nullptr;
    engine::ClipPlayer* player = nullptr;
    DisappearAfter& d = Look([&](DisappearAfter&) {
        look->AddComponent<engine::SphereCollider>();
        own = &look->AddComponent<engine::RigidBody>();
        player = &look->AddComponent<engine::ClipPlayer>();
        engine::SceneObject& part = engine.CreateObject("Arm", &look->transform());
        part.AddComponent<engine::SphereCollider>();
        arm = &part.AddComponent<engine::RigidBody>();
        arm->SetKinematic(true);
    });
    engine::SceneObject& pivot = engine.CreateObject("Body", &look->transform());
    d.pivot = &pivot.transform();

    d.Run(0.1f, true, 0.2f);
    for (int i = 0; i < 8; ++i) engine.RunFrame(kDt);
    ASSERT_TRUE(look->ActiveSelf());
    EXPECT_TRUE(own->isKinematic);
    EXPECT_FALSE(player->Enabled());
    EXPECT_TRUE(arm->isKinematic);
    EXPECT_LT(pivot.transform().LocalScale().x, 1.0f); // the pivot shrinks, not the look
    EXPECT_EQ(look->transform().LocalScale().x, 2.0f);
    ASSERT_TRUE(RunUntilGone());
    EXPECT_FALSE(own->isKinematic);
    EXPECT_TRUE(player->Enabled());

    look->SetActive(true);
    d.Run(0.1f, true, 0.2f, true);
    for (int i = 0; i < 8; ++i) engine.RunFrame(kDt);
    EXPECT_FALSE(own->isKinematic); // every body, the own one included, falls freely
    EXPECT_FALSE(arm->isKinematic);
    EXPECT_FALSE(player->Enabled());
}

// The player's car at `car`, and a death look of three falling pieces around the origin.
TEST(DeathLook, ThreeBodiesAreThrownAwayFromTheCarAndUpward) {
    engine::Engine engine;
    engine::SceneObject& car = engine.CreateObject("Car");
    car.transform().SetPosition({0, 0, -5});
    Player& player = car.AddComponent<Player>();
    player.cars.emplace_back(&engine.CreateObject("Model", &car.transform()).AddComponent<Car>());
    engine.RunFrame(kDt);

    engine::SceneObject& look = engine.CreateObject("Death Look");
    look.SetActive(false);
    const glm::vec3 at[] = {{0, 0, 0}, {2, 0, -5}, {0, 0, 40}}; // ahead, beside the car, near the radius
    std::vector<engine::RigidBody*> bodies;
    for (const auto& p : at) {
        engine::SceneObject& piece = engine.CreateObject("Piece", &look.transform());
        piece.transform().SetPosition(p);
        piece.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
        auto& body = piece.AddComponent<engine::RigidBody>();
        body.useGravity = false;
        body.mass = 2;
        bodies.push_back(&body);
    }
    look.AddComponent<ForceScript>();
    look.SetActive(true);
    engine.RunFrame(kDt); // first frame of the look: the push is set
    engine.RunFrame(kDt); // its physics step applies it
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const glm::vec3 offset = at[i] - glm::vec3(0, 0, -5);
        const float d = glm::length(offset);
        const glm::vec3 force = offset / d * (30 * (1 - d / 50)) + glm::vec3(0, 15, 0);
        const glm::vec3 expected = force / 2.0f * 0.02f;
        const glm::vec3 v = bodies[i]->Velocity();
        EXPECT_NEAR(v.x, expected.x, 1e-3f) << i;
        EXPECT_NEAR(v.y, expected.y, 1e-3f) << i;
        EXPECT_NEAR(v.z, expected.z, 1e-3f) << i;
    }
    // Closer to the car is harder.
    EXPECT_GT(glm::length(bodies[1]->Velocity() - glm::vec3(0, 0.15f, 0)),
              glm::length(bodies[2]->Velocity() - glm::vec3(0, 0.15f, 0)));
}

} // namespace
