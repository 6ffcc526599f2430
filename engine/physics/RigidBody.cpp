/*
 * Decides, for each call on a body, whether Bullet or the component answers it. While the body is
 * in the world, velocities are read from and written to the Bullet body; outside it they rest in
 * the component's own fields. Enabling and disabling hand the body to PhysicsWorld and take it
 * back, and the setters of mass, gravity and kinematic state have the world rebuild it. Forces
 * reach only a body last built as dynamic, and are dropped otherwise.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
} // namespace

RigidBody::~RigidBody() {
    if (inWorld_ && world_) world_->RemoveBody(*this);
}

void RigidBody::OnBuilt() {
    std::size_t colliders = 0;
    // Triggers are counted too, though only solid colliders form the shape, so the room reserved
    // is an upper limit.
    for (const auto& component : sceneObject().Components())
        if (dynamic_cast<const Collider*>(component.get())) ++colliders;
    parts_.reserve(colliders);
}

void RigidBody::OnEnable() {
    if (!inWorld_) PhysicsWorld::Get().AddBody(*this);
}

void RigidBody::OnDisable() {
    if (inWorld_ && world_) world_->RemoveBody(*this);
}

void RigidBody::OnDestroy() {
    OnDisable();
}

void RigidBody::Fields(FieldList<RigidBody>& f) {
    f.Add("mass", &RigidBody::mass)
        .Add("drag", &RigidBody::drag)
        .Add("angularDrag", &RigidBody::angularDrag)
        .Add("useGravity", &RigidBody::useGravity)
        .Add("isKinematic", &RigidBody::isKinematic)
        .Add("solverIterations", &RigidBody::solverIterations);
}

// Outside the world there is nothing to rebuild; the changed fields simply stay in the component.
void RigidBody::Refresh() {
    if (inWorld_ && world_) world_->RebuildBody(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    Refresh();
}

void RigidBody::SetUseGravity(bool gravity) {
    useGravity = gravity;
    Refresh();
}

void RigidBody::SetMass(float kilograms) {
    mass = kilograms;
    Refresh();
}

glm::vec3 RigidBody::Velocity() const {
    return inWorld_ ? ToGlm(body_->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    if (!inWorld_) {
        velocity_ = velocity;
        return;
    }
    body_->setLinearVelocity(ToBt(velocity));
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would have no effect until something else woke it.
    if (builtDynamic_) body_->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const {
    return inWorld_ ? ToGlm(body_->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    if (!inWorld_) {
        angularVelocity_ = velocity;
        return;
    }
    body_->setAngularVelocity(ToBt(velocity));
    if (builtDynamic_) body_->activate(true);
}

bool RigidBody::IsSleeping() const {
    return inWorld_ && builtDynamic_ && !body_->isActive();
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!inWorld_ || !builtDynamic_) return;
    body_->activate(true);
    // Bullet keeps the inverse mass, so a body of mass 4 has 0.25 and m comes back as 4; an
    // inverse of 0 gives 0 instead of a division by zero.
    const float m = body_->getInvMass() > 0 ? 1.0f / body_->getInvMass() : 0.0f;
    switch (mode) {
    case ForceMode::Force:
        body_->applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        // Bullet divides the force by the mass, so multiplying first cancels it: an acceleration
        // of 10 on mass 4 is applied as a force of 40.
        body_->applyCentralForce(ToBt(force * m));
        break;
    case ForceMode::Impulse:
        body_->applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force));
        break;
    }
}

void RigidBody::AddExplosionForce(float strength, const glm::vec3& centre, float radius, ForceMode mode) {
    // The negated test also turns away a NaN radius, and a zero one that would be divided by
    // below.
    if (!inWorld_ || !builtDynamic_ || !(radius > 0)) return;
    const glm::vec3 offset = ToGlm(body_->getWorldTransform().getOrigin()) - centre;
    const float distance = glm::length(offset);
    if (!(distance < radius)) return;
    // Straight away from the centre; a body exactly at the centre is pushed up.
    const glm::vec3 away = distance > 1e-6f ? offset / distance : glm::vec3(0.0f, 1.0f, 0.0f);
    // With strength 100 and radius 10, a body 2.5 away gets 100 * (1 - 0.25) = 75.
    AddForce(away * (strength * (1.0f - distance / radius)), mode);
}

} // namespace engine
