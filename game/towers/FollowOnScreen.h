#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

// Keeps an interface object of a screen-space canvas over a point of the world: every frame, after the
// cameras have moved, it goes to where the game camera shows `target`'s position plus `offset`. The tower
// plots' market buttons ride above their plots this way.
class FollowOnScreen : public engine::Component {
public:
    engine::Ref<engine::Transform> target; // what to follow; nothing happens without one
    glm::vec3 offset{0.0f};                // world units added to the target's position

    // The camera that shows play: the game camera of the camera rig, else the main camera; null when the
    // scene has neither.
    static engine::Camera* GameCamera();
    // Where `world` is on the screen in pixels (origin lower left); false when no camera shows play or the
    // point lies behind it.
    static bool ToScreen(const glm::vec3& world, glm::vec3& screen);

    static void Fields(engine::FieldList<FollowOnScreen>& f);

    void OnLateUpdate() override;
};
