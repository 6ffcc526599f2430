#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class RigidBody;

// A shape on a scene object that takes part in physics. A solid collider blocks rigid bodies and is hit
// by ray casts; a trigger volume (isTrigger) blocks nothing and reports what enters and leaves it.
// The collider is in the physics world while it is enabled on an active object and leaves quietly
// (without exit callbacks) when disabled, deactivated or destroyed. The object's tag and layer are
// the collider's tag and layer.
//
// A collider without a RigidBody on its object follows its transform: when the transform (or an
// ancestor) changed, the next physics step places it anew. A solid collider on an object with a
// RigidBody is part of that body's shape. Its shape fields (center, size, radius, height, direction,
// isTrigger) are read when it joins the world and by Refresh().
class Collider : public Component {
public:
    ~Collider() override;

    // Reports overlaps instead of blocking; never hit by ray casts.
    bool isTrigger = false;
    // Centre of the shape in the object's local space (before scale).
    glm::vec3 center{0.0f};

    // Rebuilds the shape after its fields (center, size, radius, height, direction, isTrigger) were
    // changed at run time. Overlaps the new shape has are reported after the next physics step.
    void Refresh();

    // In the physics world right now.
    bool InWorld() const { return inWorld_; }
    // The body this collider is part of, or null.
    RigidBody* AttachedRigidBody() const { return body_; }

    // The shape's centre in world space.
    glm::vec3 WorldCenter() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() = default;
    // The Bullet shape in the object's local frame, without the centre offset, with the object's
    // world scale applied. With `place` (a shape this collider made before) the old shape is ended and
    // the new one made in its memory, so whatever points at it sees the new size; otherwise it is made
    // on the heap and the caller owns it.
    virtual btCollisionShape* MakeShape(const glm::vec3& scale, btCollisionShape* place) const = 0;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    void Join();
    void Leave();

    // Marks the collider for the next sync when its transform's place in the world changed.
    struct MoveWatch final : TransformWatch {
        Collider* collider = nullptr;

    protected:
        void Moved() override;
    };

    PhysicsWorld* world_ = nullptr;
    btCollisionShape* shape_ = nullptr;   // owned
    btCollisionObject* object_ = nullptr; // owned; null while part of a body
    RigidBody* body_ = nullptr;
    glm::vec3 shapeScale_{1.0f}; // the scale shape_ was made for
    // The transform's world stamp when the last sync found nothing more to do; 0: sync.
    std::uint64_t syncedStamp_ = 0;
    MoveWatch watch_;
    std::uint32_t id_ = 0; // the world's number for this collider, 0 when out
    int slot_ = -1;        // index in the world's collider list
    bool inWorld_ = false;
    bool shapeTrigger_ = false; // isTrigger when shape_ was made
};

// An axis-aligned box in the object's local space: `size` is the full edge length on each axis.
class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    static void Fields(FieldList<BoxCollider>& f);

protected:
    btCollisionShape* MakeShape(const glm::vec3& scale, btCollisionShape* place) const override;
};

// A sphere; the object's largest scale axis scales the radius.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    // Changes the radius at once (same as setting `radius` and calling Refresh()).
    void SetRadius(float r);

    static void Fields(FieldList<SphereCollider>& f);

protected:
    btCollisionShape* MakeShape(const glm::vec3& scale, btCollisionShape* place) const override;
};

// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z); `height` is the full length including
// both caps (at least twice the radius).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    static void Fields(FieldList<CapsuleCollider>& f);

protected:
    btCollisionShape* MakeShape(const glm::vec3& scale, btCollisionShape* place) const override;
};

} // namespace engine
