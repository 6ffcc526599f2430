#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;

// Told when a transform's place in the world may have changed: its own local values, an ancestor's,
// or its parent changed. A watch is told once; it is told again after the transform's world matrix
// was read since (every change after a reading is told). Physics keeps its colliders in step this
// way instead of looking at every collider's transform before every step.
class TransformWatch {
public:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    virtual ~TransformWatch() { Watch(nullptr); }

    // Starts watching `t` (nullptr: stops); a watch follows one transform at a time.
    void Watch(Transform* t);
    Transform* Watched() const { return watched_; }

protected:
    // Called inside the change; it must not change the hierarchy or any transform.
    virtual void Moved() = 0;

private:
    friend class Transform;
    Transform* watched_ = nullptr;
    TransformWatch* next_ = nullptr; // the next watch of the same transform
};

// Position, rotation and scale of a scene object relative to its parent. The hierarchy itself
// (parent, ordered children) is held by the scene objects; the transform is its view of it.
//
// The world matrix, rotation and scale are kept once computed and computed again only after a change
// of this transform or an ancestor: a change marks the transform and everything below it as changed
// (stopping at what is marked already: below a marked transform everything is marked), and a reading
// computes what is marked, from the root down. A reading gives bit for bit what multiplying the chain
// out gives.
class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    ~Transform() override;

    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    // Setting a value bit for bit equal to the one held changes nothing.
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);

    SceneObject& Owner() const { return owner_; }
    const std::string& Name() const;

    Transform* Parent() const;
    std::size_t ChildCount() const;
    Transform* GetChild(std::size_t index) const;
    Transform& Root();
    // Moves this object under a new parent (nullptr: a root of its scene). With worldPositionStays
    // the object keeps its place in the world.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // The descendant at a "/"-separated path of names below this transform; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int SiblingIndex() const;

    glm::mat4 LocalMatrix() const;
    const glm::mat4& LocalToWorld() const { return World(); }
    // A number that changes whenever the world matrix is computed anew: equal numbers mean the very same
    // matrix, so a reader that copied what it needs from the matrix can tell it has nothing new to read.
    std::uint64_t WorldStamp() const {
        World();
        return stamp_;
    }
    const glm::mat4& WorldToLocal() const;

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
        SetPosition(position);
        SetRotation(rotation);
    }

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void LookAt(const glm::vec3& worldTarget);

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

private:
    friend class SceneObject;
    friend class Scene;
    friend class TransformWatch;

    const glm::mat4& World() const {
        if (changed_) Compute();
        return world_;
    }
    void Compute() const;
    // This transform's place in the world changed (its values or its parent): it and everything below
    // it are marked, and the watches of what was not marked yet are told.
    void Changed();
    void MarkChanged();

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};

    SceneObject& owner_;
    TransformWatch* watches_ = nullptr;
    // What the chain gave when last computed. The rotation and scale are the products of the chain's
    // rotations and scales, as Rotation() and LossyScale() multiply them out.
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable std::uint64_t stamp_ = 0;
    // How many children were computed since this transform last marked them (at least that many are
    // unmarked: a child that leaves its parent unmarked is not taken off).
    mutable std::uint32_t computedChildren_ = 0;
    mutable bool changed_ = true;     // world_, worldRotation_, worldScale_ and inverse_ are to be computed
    mutable bool inverseOld_ = true;  // inverse_ is not the inverse of world_ yet
    mutable glm::mat4 inverse_{1.0f}; // last: only SetPosition's parents and WorldToLocal read it
};

} // namespace engine
