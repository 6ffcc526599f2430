/*
 * Derives the camera's vertical field of view from the horizontal angle in defaultFOV, at start,
 * on validation and, with updateInEditor, each update.
 */
#include "game/ui/FOVScaler.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

namespace StandardAssets {

void FOVScaler::Fields(engine::FieldList<FOVScaler>& f) {
    f.Add("isVirtualCamera", &FOVScaler::isVirtualCamera)
        .Add("updateInEditor", &FOVScaler::updateInEditor)
        .Add("defaultFOV", &FOVScaler::defaultFOV);
}

void FOVScaler::OnStart() {
    OnValidate();
}

void FOVScaler::OnValidate() {
    cam = GetComponent<engine::Camera>();
    if (!isVirtualCamera) FixFOVNormalCam();
}

void FOVScaler::OnUpdate() {
    if (updateInEditor && !isVirtualCamera) FixFOVNormalCam();
}

void FOVScaler::FixFOVNormalCam() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    const float aspect = engine::Camera::Aspect();
    if (!(std::isfinite(aspect) && aspect > 0)) return; // no screen: keep the designer's view
    const float a = std::min(aspect, defaultAspect);
    // At 9:16, half of 35.98 degrees has tangent 0.325; divided by 0.5625 that gives 60 degrees
    // vertical. Aspect 0.45 gives about 71.6; wider screens stay at 60.
    camera->fieldOfView = glm::degrees(2.0f * std::atan(std::tan(glm::radians(defaultFOV) / 2.0f) / a));
}

} // namespace StandardAssets
