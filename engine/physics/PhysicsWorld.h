#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

class btDiscreteDynamicsWorld;
struct btBroadphasePair;

namespace engine {

class Collider;
class RigidBody;
struct RaycastHit;

// The physics world of one engine: the Bullet world with every collider and rigid body in it, and the
// trigger pairs overlapping after the last step. It steps once per engine physics step (from the
// PhysicsStep stage) and then reports trigger enters and exits.
class PhysicsWorld : public Service {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, made on first use.
    static PhysicsWorld& Get();

    // One physics step of `seconds`: colliders and kinematic bodies take their transforms, Bullet
    // steps once, dynamic bodies write their transforms, trigger callbacks run.
    void Step(float seconds);
    // Moves every collider and kinematic body to its transform now (the step does this by itself).
    void SyncTransforms();

    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                 std::uint32_t layerMask);

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t BodyCount() const { return bodies_.size(); }
    // Trigger pairs overlapping after the last step.
    std::size_t OverlapCount() const { return overlaps_.size(); }

    btDiscreteDynamicsWorld& Bullet();

private:
    friend class Collider;
    friend class RigidBody;
    struct Bullets;
    struct Pair {
        std::uint64_t key; // smaller id in the high half
        Collider* a;       // the collider with the smaller id
        Collider* b;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Event {
        Ref<Collider> a, b;
        std::uint32_t idA, idB;
        bool enter;
    };

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RefreshCollider(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void RebuildBody(RigidBody& b);
    // A body of one collider at its centre has that collider's shape; others a compound of their parts.
    static bool PlainShape(const RigidBody& b);
    static void SetMassProps(RigidBody& b, bool dynamic);
    // A part's scale changed: its shape is resized where it is, the body keeps its place in the world.
    void ResizePart(RigidBody& b, Collider& c, const glm::vec3& scale);

    // A collider not part of a body gets its own Bullet object; a solid one on an object with a body
    // in the world becomes part of that body.
    void Attach(Collider& c);
    void Detach(Collider& c);
    void MakeOwnObject(Collider& c);
    void DropOwnObject(Collider& c);
    void SyncCollider(Collider& c);
    void SyncBody(RigidBody& b);
    void CollectOverlaps();
    void CollectOverlap(const btBroadphasePair& pair);
    void ReportTriggers();
    void ForgetPairs(std::uint32_t id);

    std::unique_ptr<Bullets> bullet_;
    // The colliders to sync before the next step, a bit per slot of colliders_: joined, refreshed, or
    // their transforms changed. The others stand where they were.
    void MarkMoved(const Collider& c);

    std::vector<Collider*> colliders_;
    std::vector<std::uint64_t> moved_;
    std::vector<Collider*> syncing_; // the marked colliders of the sync under way
    std::vector<RigidBody*> bodies_;
    std::vector<Pair> overlaps_; // sorted, after the last step
    std::vector<Pair> found_;    // being collected
    std::vector<Event> events_;
    std::uint32_t nextId_ = 0;
    int stepNumber_ = 0;
    long long syncedFrame_ = -1;
    std::size_t joinedSinceOptimize_ = 0;
};

} // namespace engine
