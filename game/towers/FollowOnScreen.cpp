#include "game/towers/FollowOnScreen.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/player/CameraController.h"

void FollowOnScreen::Fields(engine::FieldList<FollowOnScreen>& f) {
    f.Add("target", &FollowOnScreen::target).Add("offset", &FollowOnScreen::offset);
}

engine::Camera* FollowOnScreen::GameCamera() {
    if (CameraController* rig = CameraController::scr.Get())
        if (engine::Camera* cam = rig->cam.Get()) return cam;
    return engine::Camera::Main();
}

bool FollowOnScreen::ToScreen(const glm::vec3& world, glm::vec3& screen) {
    const engine::Camera* cam = GameCamera();
    if (!cam) return false;
    screen = cam->WorldToScreenPoint(world);
    return screen.z > 0;
}

void FollowOnScreen::OnLateUpdate() {
    const engine::Transform* followed = target.Get();
    if (!followed) return;
    glm::vec3 screen;
    // Behind the camera the object keeps its last place rather than showing mirrored.
    if (!ToScreen(followed->Position() + offset, screen)) return;
    // On a screen-space canvas world positions are pixels; the object's own depth stays.
    transform().SetPosition({screen.x, screen.y, transform().Position().z});
}
