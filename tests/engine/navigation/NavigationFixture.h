/*
 * Gives the navigation tests a small level with its own engine: one surface, boxes for ground and
 * walls, agents, and a way to run frames. Tests add boxes first, bake, then create agents and call
 * Play.
 */
#pragma once
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSurface.h"
#include "engine/physics/Collider.h"

namespace navigation_test {

constexpr int kGroundLayer = 8;
constexpr int kWallLayer = 9;
constexpr double kFrame = 1.0 / 60.0;

// A level object with a navigation surface (ground and wall layers set) and box colliders made under it.
struct TestLevel {
    // The order of these three members matters: each initialiser uses the one before it, and
    // members are initialised in the order they are declared.
    engine::Engine engine;
    engine::SceneObject& level = engine.CreateObject("Level");
    engine::NavigationSurface& surface = MakeSurface();

    engine::NavigationSurface& MakeSurface() {
        auto& s = level.AddComponent<engine::NavigationSurface>();
        s.walkableLayers = 1 << kGroundLayer;
        s.obstacleLayers = 1 << kWallLayer;
        return s;
    }
    engine::BoxCollider& Box(const std::string& name, glm::vec3 center, glm::vec3 size, int layer) {
        engine::SceneObject& o = engine.CreateObject(name, &level.transform());
        o.layer = layer;
        o.transform().SetLocalPosition(center);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = size;
        // The size was changed after the component was added, so the collider is refreshed before
        // anyone uses it.
        box.Refresh();
        return box;
    }
    // Ground whose top face is at y = top.
    engine::BoxCollider& Ground(glm::vec3 centerOnTop, glm::vec3 extent, float top = 0.0f) {
        // The centre sits half the thickness below the top: top = 1.5 gives y = 1.4. The y of
        // centerOnTop is ignored.
        return Box("Ground", {centerOnTop.x, top - 0.1f, centerOnTop.z}, {extent.x, 0.2f, extent.z},
                   kGroundLayer);
    }
    engine::BoxCollider& Wall(glm::vec3 center, glm::vec3 size) {
        return Box("Wall", center, size, kWallLayer);
    }
    engine::NavigationAgent& Agent(const std::string& name, glm::vec3 position) {
        // Created outside the level object, so agents survive its destruction. The position is set
        // before the component is added, so the agent starts out where the test wants it.
        engine::SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        return o.AddComponent<engine::NavigationAgent>();
    }
    // Runs frames for up to `seconds`, calling `each` after every frame; stops early when it returns false.
    void Play(
        double seconds, const std::function<bool()>& each = [] { return true; }) {
        // Rounds to the nearest whole frame, so 0.2 seconds gives 12 and less than half a frame
        // gives none.
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame(kFrame);
            if (!each()) return;
        }
    }
    // Distance on the ground plane; height is left out because agents rest on the mesh, which only
    // approximates the ground.
    static float Flat(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
};

class NavigationTest : public ::testing::Test, public TestLevel {};

} // namespace navigation_test
