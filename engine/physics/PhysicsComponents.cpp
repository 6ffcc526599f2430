/*
 * Ties each concrete physics component type to its name in the type registry; Collider is
 * abstract, so only its three shapes are registered.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

void RegisterPhysicsComponents() {
    TypeRegistry& types = TypeRegistry::Get();
    types.Register<BoxCollider>("BoxCollider");
    types.Register<SphereCollider>("SphereCollider");
    types.Register<CapsuleCollider>("CapsuleCollider");
    types.Register<RigidBody>("RigidBody");
}

} // namespace engine
