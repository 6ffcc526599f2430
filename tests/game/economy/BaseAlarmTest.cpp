// The base's health on the heads-up display, and the marker at the screen's edge for hits the player
// cannot see: shown toward the base, only while the base is out of view, gone a while after the last hit.
#include <gtest/gtest.h>

#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/economy/BaseAlarm.h"
#include "game/enemies/Healthbar.h"
#include "game/enemies/PlayerBase.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

class BaseAlarmWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        // The game camera as the scene places it: high behind the base, looking down the road.
        engine::SceneObject& cam = engine.CreateObject("Game Camera");
        cam.tag = "MainCamera";
        cam.transform().SetPosition({0, 14, -4});
        cam.transform().SetRotation(engine::FromEulerDegrees({60, 0, 0}));
        cam.AddComponent<engine::Camera>().fieldOfView = 50;

        engine::SceneObject& b = engine.CreateObject("Player Base");
        base = &b.AddComponent<PlayerBase>();
        base->tr = &b.transform();
        engine::SceneObject& barObject = engine.CreateObject("Health Bar", &b.transform());
        bar = &barObject.AddComponent<Healthbar>();
        bar->front = &engine.CreateObject("Front", &barObject.transform()).AddComponent<engine::Image>();
        bar->value = &engine.CreateObject("Value", &barObject.transform()).AddComponent<engine::Text>();
        bar->Set(100, 100);

        engine::SceneObject& hud = engine.CreateObject("Base Health");
        marker = &engine.CreateObject("Marker", &hud.transform());
        alarm = &hud.AddComponent<BaseAlarm>();
        alarm->source = bar;
        alarm->front = &engine.CreateObject("Fill", &hud.transform()).AddComponent<engine::Image>();
        alarm->value = &engine.CreateObject("Text", &hud.transform()).AddComponent<engine::Text>();
        alarm->marker = marker;
        alarm->OnEnable();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }

    engine::Engine engine;
    PlayerBase* base = nullptr;
    Healthbar* bar = nullptr;
    BaseAlarm* alarm = nullptr;
    engine::SceneObject* marker = nullptr;
};

TEST_F(BaseAlarmWorld, TheHudShowsTheBasesHealthAndMarksUnseenHitsAtTheEdgeTowardTheBase) {
    EXPECT_EQ(alarm->value->text, "100");
    EXPECT_FLOAT_EQ(alarm->front->FillAmount(), 1.0f);
    EXPECT_FALSE(marker->ActiveSelf());

    struct Case {
        glm::vec3 base; // where the base stands
        bool marked;    // a hit there is marked at the edge
        glm::vec2 edge; // which edge: -1 left/bottom, 1 right/top, 0 either
    };
    const Case cases[] = {
        {{0, 0, 0}, false, {0, 0}},   // in plain view: its own bar shows the hit
        {{40, 0, 8}, true, {1, 0}},   // far to the right
        {{-40, 0, 8}, true, {-1, 0}}, // far to the left
        {{0, 0, 80}, true, {0, 1}},   // far up the road
        {{0, 0, -30}, true, {0, -1}}, // behind the camera: the marker is not mirrored to the top
    };
    float health = 100;
    for (const auto& c : cases) {
        base->tr->SetPosition(c.base);
        Frames(120); // any earlier marker has gone
        ASSERT_FALSE(marker->ActiveSelf()) << c.base.x << "," << c.base.z;
        health -= 10;
        bar->Set(100, health);
        Frames(1);
        EXPECT_EQ(alarm->value->text, bar->value->text);
        EXPECT_FLOAT_EQ(alarm->front->FillAmount(), health / 100);
        EXPECT_EQ(marker->ActiveSelf(), c.marked) << c.base.x << "," << c.base.z;
        if (!c.marked) continue;
        const glm::vec3 at = marker->transform().Position();
        EXPECT_GE(at.x, 69.0f);
        EXPECT_LE(at.x, 651.0f);
        EXPECT_GE(at.y, 69.0f);
        EXPECT_LE(at.y, 1211.0f);
        if (c.edge.x > 0) {
            EXPECT_NEAR(at.x, 650, 1) << "right edge";
        }
        if (c.edge.x < 0) {
            EXPECT_NEAR(at.x, 70, 1) << "left edge";
        }
        if (c.edge.y > 0) {
            EXPECT_NEAR(at.y, 1210, 1) << "top edge";
        }
        if (c.edge.y < 0) {
            EXPECT_NEAR(at.y, 70, 1) << "bottom edge";
        }
        // It stays a moment after the hit (1.5 s of real time), then goes.
        Frames(60);
        EXPECT_TRUE(marker->ActiveSelf());
        Frames(40);
        EXPECT_FALSE(marker->ActiveSelf());
    }
    // No hit, no marker, wherever the base is.
    base->tr->SetPosition({40, 0, 8});
    Frames(30);
    EXPECT_FALSE(marker->ActiveSelf());
}

} // namespace
