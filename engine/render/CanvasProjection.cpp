/*
 * Finds the camera that shows a canvas and turns world points into screen pixels through it. The
 * callback given to the event system goes to the root canvas first, since a nested canvas is shown
 * by its root's camera.
 */
#include "engine/render/CanvasProjection.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine {

Camera* CanvasCamera(const Canvas& root) {
    if (root.renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (SceneObject* o = root.worldCamera.Get())
        if (auto* camera = o->GetComponent<Camera>(); camera && camera->IsActiveAndEnabled()) return camera;
    return root.renderMode == RenderMode::WorldSpace ? Camera::Main() : nullptr;
}

bool ProjectCanvasPoint(const Canvas& root, const glm::vec3& world, glm::vec2& screen) {
    const Camera* camera = CanvasCamera(root);
    if (!camera) return false;
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    // The floor of 0.0001 still refuses points on the camera's own plane when its near plane is 0.
    if (p.z < std::max(camera->nearClipPlane, 1e-4f)) return false;
    screen = {p.x, p.y};
    return true;
}

void InstallCanvasProjection() {
    EventSystem::Get().SetWorldToScreen([](const Canvas& canvas, const glm::vec3& world, glm::vec2& screen) {
        return ProjectCanvasPoint(canvas.RootCanvas(), world, screen);
    });
}

} // namespace engine
