#pragma once

namespace engine {

// Makes the physics components known to content files: "BoxCollider", "SphereCollider",
// "CapsuleCollider" and "RigidBody", with their fields. Calling it again changes nothing.
void RegisterPhysicsComponents();

} // namespace engine
