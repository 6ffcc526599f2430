/*
 * Pushes the bodies at and below its object, once on start from the car's position or whenever Run
 * is called. Both forms of Run walk the same bodies but differ in how the push is aimed.
 */
#include "game/player/ForceScript.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/physics/RigidBody.h"
#include "game/player/Player.h"

void ForceScript::OnStart() {
    // Without a car in the scene there is nothing to fly away from.
    Player* car = Player::scr.Get();
    if (!car || !car->tr) return;
    Run(kForce, car->tr->Position(), kRadius);
}

void ForceScript::Run(float force, const glm::vec3& position, float radius) {
    sceneObject().ForEachComponentInChildren<engine::RigidBody>([&](engine::RigidBody& body) {
        body.AddExplosionForce(force, position, radius);
        body.AddForce(engine::kUp * kLift);
    });
}

// The direction is not normalised, so its length scales the push: (0, 2, 0) with force 10 gives
// (0, 20, 0). No lift is added.
void ForceScript::Run(float force, const glm::vec3& direction) {
    sceneObject().ForEachComponentInChildren<engine::RigidBody>(
        [&](engine::RigidBody& body) { body.AddForce(direction * force); });
}
