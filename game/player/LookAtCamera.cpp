/*
 * Keeps an object's forward pointing from the camera to the object. OnStart stores the two
 * transforms and turns once whatever updateType says; after that just the update hook matching
 * updateType calls Look. Without a camera transform Look does nothing.
 */
#include "game/player/LookAtCamera.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/render/Camera.h"
#include "game/player/CameraController.h"
#include "game/player/Rotations.h"
#include "game/ui/ConditionalHideAttribute.h"

void LookAtCamera::Fields(engine::FieldList<LookAtCamera>& f) {
    f.Add("updateType", &LookAtCamera::updateType)
        .Add("x", &LookAtCamera::x)
        .Add("y", &LookAtCamera::y)
        .Add("z", &LookAtCamera::z)
        .Add("smooth", &LookAtCamera::smooth)
        .Add("speed", &LookAtCamera::speed)
        .With(StandardAssets::ConditionalHideAttribute("smooth", true));
}

void LookAtCamera::OnStart() {
    tr = &transform();
    if (CameraController* controller = CameraController::scr.Get(); controller && controller->cam)
        cam = &controller->cam->transform();
    // A world-space label is drawn by the main camera.
    if (auto* canvas = GetComponent<engine::Canvas>())
        if (engine::Camera* main = engine::Camera::Main()) canvas->worldCamera = &main->sceneObject();
    Look();
}

void LookAtCamera::OnUpdate() {
    if (updateType == UpdateTypes::EveryFrame) Look();
}

void LookAtCamera::OnFixedUpdate() {
    if (updateType == UpdateTypes::EveryPhysicsStep) Look();
}

void LookAtCamera::OnLateUpdate() {
    if (updateType == UpdateTypes::EveryFrameLate) Look();
}

void LookAtCamera::Look() {
    if (!tr || !cam) return;
    dir = engine::Normalized(tr->Position() - cam->Position());
    if (!x) dir.x = 0; // not normalised again
    if (!y) dir.y = 0;
    if (!z) dir.z = 0;
    // Nothing is left when all three axes are off or the object sits straight above the camera
    // with y off; there is no direction to look along, so the old rotation stays.
    if (engine::VectorEquals(dir, glm::vec3(0.0f))) return;
    const glm::quat look = engine::LookRotation(dir);
    // With speed 5 and a 0.02 second frame the blend factor is 0.1, so each call covers part of
    // the way that remains.
    if (smooth)
        tr->SetRotation(Nlerp(tr->Rotation(), look, speed * engine::Time::DeltaTime()));
    else
        tr->SetRotation(look);
}
