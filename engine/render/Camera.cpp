/*
 * Converts between world space and the screen for a camera and finds the enabled cameras.
 * Matrices, points and rays are worked out on each call from the object's transform, the camera's
 * fields and the current screen size, so a change to them shows at once. The point conversions
 * share one focal length in pixels, so WorldToScreenPoint and ScreenToWorldPoint undo each other.
 * The camera lists come from RenderWorld, which OnEnable and OnDisable keep informed.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {
// At 0 degrees the tangent is 0 and the focal length would divide by it; towards 180 the tangent
// grows without bound.
constexpr float kMinFov = 0.01f, kMaxFov = 179.99f;
constexpr float kMinNear = 1e-4f;
// A point in the camera's own plane has no place on the screen; it lands far outside it.
constexpr float kMinDepth = 1e-7f;
} // namespace

Camera* Camera::Main() {
    const auto& all = AllEnabled();
    for (Camera* c : all)
        if (c->sceneObject().CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

const std::vector<Camera*>& Camera::AllEnabled() {
    static const std::vector<Camera*> none;
    if (!Engine::HasCurrent()) return none;
    return RenderWorld::Current().CamerasByDepth();
}

int Camera::PixelWidth() {
    return Screen::Width();
}
int Camera::PixelHeight() {
    return Screen::Height();
}
float Camera::Aspect() {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

bool Camera::DrawsLayer(int layer) const {
    // Shifting by a negative count or by 32 and more is undefined. Mask 5 has bits 0 and 2 set, so
    // it draws layers 0 and 2.
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

float Camera::TanHalfFov() const {
    return std::tan(glm::radians(std::clamp(fieldOfView, kMinFov, kMaxFov)) * 0.5f);
}

glm::mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's placement, without its scale: rotate back, then move back.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(transform().Rotation()));
    // glm::translate multiplies on the right, so a point is moved by the negative position first
    // and turned afterwards.
    return glm::translate(rotation, -transform().Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float nearPlane = std::max(nearClipPlane, kMinNear);
    // Equal planes would divide by zero in the projection: near 0.3 with far 0.1 gives a far plane
    // of 0.3004.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f + kMinNear);
    // Left-handed: camera space looks along +z, as ViewMatrix makes it.
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, kMinFov, kMaxFov)), Aspect(), nearPlane,
                                 farPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 p = glm::conjugate(transform().Rotation()) * (world - transform().Position());
    // Keeps the sign, so a point just behind the camera stays behind it; the z returned is the
    // unlimited one.
    const float w = std::abs(p.z) < kMinDepth ? std::copysign(kMinDepth, p.z) : p.z;
    // Pixels per unit of x/z and y/z: half the screen height spans tan(fov / 2).
    const float focal = 0.5f * static_cast<float>(PixelHeight()) / TanHalfFov();
    return {0.5f * static_cast<float>(PixelWidth()) + focal * p.x / w,
            0.5f * static_cast<float>(PixelHeight()) + focal * p.y / w, p.z};
}

glm::vec3 Camera::ScreenDirection(const glm::vec3& screen) const {
    const float focal = 0.5f * static_cast<float>(PixelHeight()) / TanHalfFov();
    return {(screen.x - 0.5f * static_cast<float>(PixelWidth())) / focal,
            (screen.y - 0.5f * static_cast<float>(PixelHeight())) / focal, 1.0f};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    // The direction has z 1, so scaling it by screen.z gives that depth along forward, not that
    // length along a slanted ray.
    return transform().Position() + transform().Rotation() * (ScreenDirection(screen) * screen.z);
}

Camera::Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    const glm::vec3 d = ScreenDirection(screen);
    const glm::quat r = transform().Rotation();
    return Ray{transform().Position() + r * (d * std::max(nearClipPlane, kMinNear)), glm::normalize(r * d)};
}

void Camera::Fields(FieldList<Camera>& f) {
    f.Add("fieldOfView", &Camera::fieldOfView)
        .Add("nearClipPlane", &Camera::nearClipPlane)
        .Add("farClipPlane", &Camera::farClipPlane)
        .Add("depth", &Camera::depth)
        .Add("clearFlags", &Camera::clearFlags)
        .Add("backgroundColor", &Camera::backgroundColor)
        .Add("cullingMask", &Camera::cullingMask);
}

void Camera::OnEnable() {
    RenderWorld::Current().Add(*this);
}
void Camera::OnDisable() {
    RenderWorld::Current().Remove(*this);
}
void Camera::OnDestroy() {
    RenderWorld::Current().Remove(*this);
}

} // namespace engine
