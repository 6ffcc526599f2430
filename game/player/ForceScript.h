#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

// Throws the physics bodies of its object (a death look's pieces) away from the player's car and
// upwards when the object first becomes active: harder the closer the car is.
class ForceScript : public engine::Component {
public:
    static constexpr float kForce = 30;  // the push at the car's position
    static constexpr float kRadius = 50; // nothing beyond this distance from the car
    static constexpr float kLift = 15;   // straight up, on every body

    // A push straight away from `position`, weakening with distance to nothing at `radius`, and the lift,
    // on every rigid body on the object and below it, in hierarchy order; both for one physics step.
    void Run(float force, const glm::vec3& position, float radius);
    // A straight push of `direction` × `force` on every body.
    void Run(float force, const glm::vec3& direction);

protected:
    void OnStart() override;
};
