#pragma once
#include <array>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/VectorMath.h"

namespace engine {

// What a camera does to the picture before it draws.
enum class CameraClearFlags {
    SolidColor, // fill with backgroundColor and clear depth
    DepthOnly,  // keep the colours drawn by cameras of lower depth, clear depth (an interface camera)
    Nothing,    // keep both
};
constexpr auto EnumEntries(CameraClearFlags) {
    return std::array{std::pair{"SolidColor", CameraClearFlags::SolidColor},
                      std::pair{"DepthOnly", CameraClearFlags::DepthOnly},
                      std::pair{"Nothing", CameraClearFlags::Nothing}};
}

// A perspective camera on its object: it looks along the object's forward (+z) with the object's up
// (+y) as up, over the whole screen. Enabled cameras draw in order of depth, lowest first.
//
// Screen points are pixels with the origin at the lower left, x to the right and y upwards; their z
// is the distance in front of the camera along its forward (negative behind it).
class Camera : public Component, public InstanceCount<Camera> {
public:
    // A half line from a point; direction has length 1.
    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
        glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
    };

    float fieldOfView = 60;     // vertical, degrees; used within 0.01..179.99
    float nearClipPlane = 0.3f; // world units in front of the camera, above 0
    float farClipPlane = 1000;  // world units; beyond the near plane
    float depth = 0;            // drawing order: lower first; equal depths in the order enabled
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int cullingMask = -1; // bit n set: draws objects of layer n; -1 all

    // The enabled camera tagged "MainCamera" (the first of them in depth order), else the first
    // enabled camera in depth order; null when no camera is enabled.
    static Camera* Main();
    // The enabled cameras in drawing order. The list is the render world's own, kept up to date;
    // copy it to keep it across enabling or disabling cameras.
    static const std::vector<Camera*>& AllEnabled();

    // The screen in pixels, and width ÷ height.
    static int PixelWidth();
    static int PixelHeight();
    static float Aspect();
    bool DrawsLayer(int layer) const;

    // World to camera space: x right, y up, z forward (distance in front of the camera).
    glm::mat4 ViewMatrix() const;
    // Camera space to OpenGL clip space: depth -1 at the near plane, +1 at the far plane.
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The point at screen.x, screen.y (pixels) and screen.z in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // The ray from the near plane through a screen point (its z is ignored).
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    static void Fields(FieldList<Camera>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RenderWorld;
    float TanHalfFov() const;
    // Camera-space direction (x, y, 1) through a screen point.
    glm::vec3 ScreenDirection(const glm::vec3& screen) const;

    long long enableSerial_ = 0; // ties in depth go to the camera enabled first
};

} // namespace engine
