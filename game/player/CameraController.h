#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

// Moves the game camera's rig after its target (the car): a fixed offset, an optional clamp on each
// axis, and easing of position and orientation every frame. The orientation is fixed; it does not
// follow the target's turning.
class CameraController : public engine::Component {
public:
    static engine::Ref<CameraController> scr;

    engine::Ref<engine::Camera> cam; // the game camera (read by LookAtCamera and the tutorial)
    engine::Ref<engine::Transform> target;
    glm::vec3 offset{0.0f};   // added to the target's position
    glm::vec3 rotation{0.0f}; // Euler degrees
    float speed = 0;          // easing rate per second for position and orientation
    bool limitX = false;
    glm::vec2 xLimit{0.0f}; // (lowest, highest)
    bool limitY = false;
    glm::vec2 yLimit{0.0f};
    bool limitZ = false;
    glm::vec2 zLimit{0.0f};

    // Computes the desired pose and eases towards it (lerp) or jumps onto it.
    void Set(bool lerp);
    // The desired position of the last Set.
    glm::vec3 TargetPosition() const { return targetPos; }

    static void Fields(engine::FieldList<CameraController>& f);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Transform* tr = nullptr;
    glm::vec3 targetPos{0.0f};
};
