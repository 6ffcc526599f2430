/*
 * Stateless forwarders: each call fetches the current engine's PhysicsWorld afresh through
 * PhysicsWorld::Get(), so nothing is cached here and an engine must be current.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask) {
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      std::uint32_t layerMask) {
    // Raycast writes this only when it returns true; here it is dropped, since the caller wants
    // just the yes or no.
    RaycastHit hit;
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask);
}

glm::vec3 Physics::Gravity() {
    return PhysicsWorld::Get().Gravity();
}
void Physics::SetGravity(const glm::vec3& gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}
void Physics::SyncTransforms() {
    PhysicsWorld::Get().SyncTransforms();
}

} // namespace engine
