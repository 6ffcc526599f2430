#pragma once
#include <cstdint>
#include <limits>

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class Transform;

// The first thing a ray met.
struct RaycastHit {
    float distance = 0.0f; // from the ray's origin
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    Collider* collider = nullptr;
    Transform* transform = nullptr; // the collider's object's transform
};

// Queries on the current engine's physics world. Layer masks have one bit per object layer
// (`1u << layer`).
class Physics {
public:
    static constexpr std::uint32_t AllLayers = 0xffffffffu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // An infinite ray is cut at this length.
    static constexpr float LongestRay = 10000.0f;

    static constexpr std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

    // The first solid collider on a layer in `layerMask` along the ray, within `maxDistance`.
    // Trigger volumes are never hit; the direction need not be normalised; a collider the ray starts
    // inside is not hit.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, std::uint32_t layerMask = AllLayers);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
                        std::uint32_t layerMask = AllLayers);

    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
    // Moves every collider to its transform now. Ray casts do it by themselves once per frame.
    static void SyncTransforms();
};

} // namespace engine
