#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

// How AddForce reads its vector: a force (newtons, over one physics step), an acceleration (over one
// step, mass ignored), an impulse (at once) or a velocity change (at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
constexpr auto EnumEntries(ForceMode) {
    return std::array{
        std::pair{"Force", ForceMode::Force}, std::pair{"Acceleration", ForceMode::Acceleration},
        std::pair{"Impulse", ForceMode::Impulse}, std::pair{"VelocityChange", ForceMode::VelocityChange}};
}

// Puts its object under the physics engine. The solid colliders on the same object make up the body's
// shape. A dynamic body is moved by gravity, forces and collisions and writes its transform after
// every physics step (moving the transform by hand teleports it). A kinematic body follows its
// transform and pushes dynamic bodies without being pushed.
class RigidBody : public Component {
public:
    ~RigidBody() override;

    float mass = 1.0f;
    // Each physics step divides the velocity by (1 + drag * step length); 0 = no drag.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Rounds of the contact solver for the island this body is in; 0 = the world's default. An island
    // gets the most any of its bodies asks for, so a body that settles roughly (a piece of debris)
    // costs less without touching the bodies that need the default.
    int solverIterations = 0;

    // Applies changed fields (mass, drag, useGravity, isKinematic) at run time.
    void Refresh();
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool gravity);
    void SetMass(float kilograms);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // A push straight away from `centre` of `strength` at the centre, falling off linearly to nothing
    // at `radius` (distance to the body's position). Nothing happens beyond the radius. With the
    // default mode it is a force over the next physics step.
    void AddExplosionForce(float strength, const glm::vec3& centre, float radius,
                           ForceMode mode = ForceMode::Force);

    bool InWorld() const { return inWorld_; }
    bool IsSleeping() const;
    // The colliders making up the body's shape right now.
    const std::vector<Collider*>& Parts() const { return parts_; }

    // Makes room for the colliders of its object, so that joining the world in play (a death piece's
    // first fall) allocates nothing.
    void OnBuilt() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Fields(FieldList<RigidBody>& f);

private:
    friend class PhysicsWorld;
    friend class Collider;

    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;         // owned
    btCompoundShape* compound_ = nullptr; // owned; children are the parts' shapes
    std::vector<Collider*> parts_;
    glm::vec3 velocity_{0.0f}; // kept while out of the world
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 writtenPosition_{0.0f}; // what the body last wrote to the transform
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t syncedStamp_ = 0; // the transform's world stamp the body last caught up with; 0: sync
    int slot_ = -1;
    bool inWorld_ = false;
    bool inBullet_ = false;     // the Bullet body is in the Bullet world (it has parts)
    bool builtDynamic_ = false; // dynamic when last built
};

} // namespace engine
