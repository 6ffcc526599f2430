#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

constexpr float kSmallest = 1e-4f; // no shape is thinner than this

// Sizes from content: negative ones count by their size, broken ones (infinite, not a number) as tiny.
float Positive(float v) {
    return std::isfinite(v) ? std::max(std::abs(v), kSmallest) : kSmallest;
}

// A new shape, made in `place` (ending the shape there) when given.
template <class Shape, class... Args> Shape* Make(btCollisionShape* place, const Args&... args) {
    if (!place) return new Shape(args...);
    place->~btCollisionShape();
    return new (place) Shape(args...);
}

// The three capsules share one size, so one may be made in the memory of another.
static_assert(sizeof(btCapsuleShapeX) == sizeof(btCapsuleShape) &&
              sizeof(btCapsuleShapeZ) == sizeof(btCapsuleShape));

} // namespace

Collider::~Collider() {
    if (inWorld_ && world_) world_->RemoveCollider(*this);
    delete shape_;
}

void Collider::OnEnable() {
    Join();
}
void Collider::OnDisable() {
    Leave();
}
void Collider::OnDestroy() {
    Leave();
}

void Collider::Join() {
    if (inWorld_) return;
    PhysicsWorld::Get().AddCollider(*this);
}

void Collider::Leave() {
    if (!inWorld_ || !world_) return;
    world_->RemoveCollider(*this);
}

void Collider::Refresh() {
    if (inWorld_ && world_) world_->RefreshCollider(*this);
}

glm::vec3 Collider::WorldCenter() const {
    return transform().TransformPoint(center);
}

void BoxCollider::Fields(FieldList<BoxCollider>& f) {
    f.Add("isTrigger", &BoxCollider::isTrigger)
        .Add("center", &BoxCollider::center)
        .Add("size", &BoxCollider::size);
}

btCollisionShape* BoxCollider::MakeShape(const glm::vec3& scale, btCollisionShape* place) const {
    const btVector3 half(Positive(size.x * scale.x) * 0.5f, Positive(size.y * scale.y) * 0.5f,
                         Positive(size.z * scale.z) * 0.5f);
    auto* box = Make<btBoxShape>(place, half);
    // Bullet keeps the margin inside the box; thin boxes need a thinner one.
    box->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
    return box;
}

void SphereCollider::SetRadius(float r) {
    radius = r;
    Refresh();
}

void SphereCollider::Fields(FieldList<SphereCollider>& f) {
    f.Add("isTrigger", &SphereCollider::isTrigger)
        .Add("center", &SphereCollider::center)
        .Add("radius", &SphereCollider::radius);
}

btCollisionShape* SphereCollider::MakeShape(const glm::vec3& scale, btCollisionShape* place) const {
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return Make<btSphereShape>(place, Positive(radius * s));
}

void CapsuleCollider::Fields(FieldList<CapsuleCollider>& f) {
    f.Add("isTrigger", &CapsuleCollider::isTrigger)
        .Add("center", &CapsuleCollider::center)
        .Add("radius", &CapsuleCollider::radius)
        .Add("height", &CapsuleCollider::height)
        .Add("direction", &CapsuleCollider::direction);
}

btCollisionShape* CapsuleCollider::MakeShape(const glm::vec3& scale, btCollisionShape* place) const {
    int axis = direction;
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider on '" + sceneObject().name + "': direction " +
                     std::to_string(direction) + " is not 0 (x), 1 (y) or 2 (z); using 1");
        axis = 1;
    }
    const glm::vec3 s = glm::abs(scale);
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = Positive(radius * across);
    // Bullet's capsule height is the straight part between the two caps.
    const float straight = std::max(0.0f, std::abs(height * s[axis]) - 2.0f * r);
    switch (axis) {
    case 0:
        return Make<btCapsuleShapeX>(place, r, straight);
    case 2:
        return Make<btCapsuleShapeZ>(place, r, straight);
    default:
        return Make<btCapsuleShape>(place, r, straight);
    }
}

} // namespace engine
