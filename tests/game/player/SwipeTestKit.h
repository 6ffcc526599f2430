#pragma once
// A car root with GridMovement on an open floor, walls placed by hand, and the primary pointer fed
// frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/player/GridMovement.h"

namespace swipe_test {

constexpr int kWallLayer = 9;
constexpr double kDt = 1.0 / 60.0;
const glm::vec2 kPress{360, 640};

class SwipeWorld {
public:
    explicit SwipeWorld(int savedLevel = 1) {
        engine::Input::Reset();
        engine::Haptics::ClearPlayed();
        GameManager::canPlayHaptic = true;
        StandardAssets::SA::SaveData = std::make_shared<StandardAssets::SaveData>();
        StandardAssets::SA::SaveData->level = savedLevel;
        car = &engine.CreateObject("Car");
        move = &car->AddComponent<GridMovement>();
        move->collisionLayer.value = 1u << kWallLayer;
        move->speed = 10;
        move->swipeCheck = true;
    }
    ~SwipeWorld() {
        engine::Input::Reset();
        StandardAssets::SA::SaveData.reset();
    }

    // A solid one-unit box centred at `at`.
    engine::SceneObject& Wall(glm::vec3 at, int layer = kWallLayer, bool trigger = false,
                              const std::string& name = "Wall") {
        engine::SceneObject& o = engine.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.center = {0, 0.5f, 0};
        box.isTrigger = trigger;
        box.Refresh();
        return o;
    }
    // Walls five units away on all four sides.
    void Box() {
        Wall({0, 0, 5});
        Wall({0, 0, -5});
        Wall({-5, 0, 0});
        Wall({5, 0, 0});
    }

    void Frame() {
        // No game manager here to reopen the haptic throttle: every pulse asked for plays.
        GameManager::canPlayHaptic = true;
        engine.RunFrame(kDt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Press(glm::vec2 at = kPress) {
        engine::Input::FeedPointerDown(at);
        Frame();
    }
    // The finger, held, is now `drag` away from the press point.
    void DragTo(glm::vec2 drag) {
        engine::Input::FeedPointerMove(kPress + drag);
        Frame();
    }
    void Release() {
        engine::Input::FeedPointerUp(glm::vec2(engine::Input::MousePosition()));
        Frame();
    }
    // Press, drag, and let the car arrive.
    void Swipe(glm::vec2 drag, int frames = 120) {
        Press();
        DragTo(drag);
        Release();
        Frames(frames);
    }
    glm::vec3 Position() const { return car->transform().Position(); }

    engine::Engine engine;
    engine::SceneObject* car = nullptr;
    GridMovement* move = nullptr;
};

inline std::string Str(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

} // namespace swipe_test
