#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

// Keeps an interface object of a screen-space canvas over a point of the world: every frame, after the
// cameras have moved, it goes to where the game camera shows `target`'s position plus `offset`. The tower
// plots' market buttons ride on their plots this way.
//
// With `keepInside`, while `target` itself is in view (on the screen, or at most `viewMargin` canvas
// units beyond its edge, where a sliver of a plot still shows) the object's rectangle is kept inside the
// safe area less the insets (canvas units): a button over a plot near an edge, or under the heads-up
// display's top row, moves in just far enough to be seen and tapped. A target farther out takes its
// object off the screen with it.
class FollowOnScreen : public engine::Component, public engine::InstanceCount<FollowOnScreen> {
public:
    engine::Ref<engine::Transform> target; // what to follow; nothing happens without one
    glm::vec3 offset{0.0f};                // world units added to the target's position
    bool keepInside = false;
    glm::vec2 insetMin{0.0f}; // kept clear at the left and bottom of the safe area
    glm::vec2 insetMax{0.0f}; // kept clear at the right and top of the safe area
    float viewMargin = 0.0f;  // how far beyond the screen's edge the target still counts as in view

    // The camera that shows play: the game camera of the camera rig, else the main camera; null when the
    // scene has neither.
    static engine::Camera* GameCamera();
    // Where `world` is on the screen in pixels (origin lower left); false when no camera shows play or the
    // point lies behind it.
    static bool ToScreen(const glm::vec3& world, glm::vec3& screen);

    static void Fields(engine::FieldList<FollowOnScreen>& f);

    // The engine's list of the buttons placed in a frame gets its room (before play).
    void OnBuilt() override;
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // Moves a screen point of the object in so that its rectangle lies in the free area, when
    // `targetWorld` is on the screen.
    void KeepInside(const glm::vec3& targetWorld, glm::vec3& screen);
};
