#include "game/player/CameraController.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "game/player/Rotations.h"
#include "game/ui/ConditionalHideAttribute.h"

engine::Ref<CameraController> CameraController::scr;

namespace {
// The lower bound first: a range whose lower bound exceeds its upper one gives the upper bound.
float Clamp(float v, const glm::vec2& limit) {
    if (v < limit.x) v = limit.x;
    if (v > limit.y) v = limit.y;
    return v;
}
} // namespace

void CameraController::Fields(engine::FieldList<CameraController>& f) {
    f.Add("cam", &CameraController::cam)
        .Add("target", &CameraController::target)
        .Add("offset", &CameraController::offset)
        .Add("rotation", &CameraController::rotation)
        .Add("speed", &CameraController::speed)
        .Add("limitX", &CameraController::limitX)
        .Add("xLimit", &CameraController::xLimit)
        .With(StandardAssets::ConditionalHideAttribute("limitX", true))
        .Add("limitY", &CameraController::limitY)
        .Add("yLimit", &CameraController::yLimit)
        .With(StandardAssets::ConditionalHideAttribute("limitY", true))
        .Add("limitZ", &CameraController::limitZ)
        .Add("zLimit", &CameraController::zLimit)
        .With(StandardAssets::ConditionalHideAttribute("limitZ", true));
}

void CameraController::OnCreate() {
    scr = this;
    tr = &transform();
}

void CameraController::OnUpdate() {
    Set(true);
}

void CameraController::Set(bool lerp) {
    if (!tr) tr = &transform();
    // Offset first, then the clamp: the limits bound the camera, not its target.
    targetPos = (target ? target->Position() : glm::vec3(0.0f)) + offset;
    if (limitX) targetPos.x = Clamp(targetPos.x, xLimit);
    if (limitY) targetPos.y = Clamp(targetPos.y, yLimit);
    if (limitZ) targetPos.z = Clamp(targetPos.z, zLimit);
    const glm::quat desired = engine::FromEulerDegrees(rotation);
    if (lerp) {
        // Frame-rate dependent on purpose: each frame closes speed × frame time of the remaining gap.
        const float k = std::clamp(speed * engine::Time::DeltaTime(), 0.0f, 1.0f);
        const glm::vec3 position = tr->Position();
        tr->SetPosition(position + (targetPos - position) * k);
        tr->SetRotation(Nlerp(tr->Rotation(), desired, k));
    } else {
        tr->SetPosition(targetPos);
        tr->SetRotation(desired);
    }
}
