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

// Position, rotation and scale of a scene object relative to its parent. The hierarchy itself
// (parent, ordered children) is held by the scene objects; the transform is its view of it.
class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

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
    glm::mat4 LocalToWorld() const;
    // A number that changes whenever the world matrix changes: equal numbers mean the very same matrix,
    // so a reader that copied what it needs from the matrix can tell it has nothing new to read.
    std::uint64_t WorldStamp() const;
    glm::mat4 WorldToLocal() const;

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
    // The world matrix as last computed, and what it was computed from: this transform's local values
    // (compared bit for bit) and its parent's world matrix by the parent's stamp. A chain whose parts
    // did not change gives back the very matrix it gave before without multiplying it out again.
    struct WorldCache {
        glm::mat4 world{1.0f};
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t stamp = 0; // 0: never computed; a new value whenever `world` is computed
    };
    const glm::mat4& World() const;

    SceneObject& owner_;
    mutable WorldCache cache_;
};

} // namespace engine
