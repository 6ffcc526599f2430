/*
 * Turns pointer events into a click with visual feedback. The pointer handlers only record which
 * way the squash should go, and OnLateUpdate moves the scale there by a bounded step per frame.
 * CallFunction is the one path to onClick, reached from the press with callOnHold and from the
 * click otherwise.
 */
#include "game/ui/ButtonClick.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "game/core/SA.h"
#include "game/core/GameSounds.h"

namespace StandardAssets {

namespace {
constexpr float kPressedScale = 0.875f;
constexpr float kScaleSpeed = 3.0f; // scale units per second of real time
} // namespace

void ButtonClick::Fields(engine::FieldList<ButtonClick>& f) {
    f.Add("singleClick", &ButtonClick::singleClick)
        .Add("callOnHold", &ButtonClick::callOnHold)
        .Add("onClick", &ButtonClick::onClick);
}

void ButtonClick::OnBuilt() {
    onClick.Prepare();
}

void ButtonClick::OnCreate() {
    onClick.Resolve(*this, "onClick");
}

void ButtonClick::OnStart() {
    tr = &transform();
}

void ButtonClick::OnEnable() {
    firstDown = false;
}

void ButtonClick::OnPointerDown(const engine::PointerEvent&) {
    // A later press can come while the control is still shrunk; taking the rest scale again then
    // would leave the button smaller for good.
    if (!firstDown) {
        currentScale = transform().LocalScale();
        firstDown = true;
    }
    startAnimate = true;
    animateUp = false;
    if (callOnHold) CallFunction();
}

void ButtonClick::OnPointerUp(const engine::PointerEvent&) {
    animateUp = true;
}

void ButtonClick::OnPointerClick(const engine::PointerEvent&) {
    if (!callOnHold) CallFunction();
}

void ButtonClick::CallFunction() {
    if (singleClick) {
        if (_clickedOnce) return;
        // Set before onClick runs, so a nested call from a handler returns at once.
        _clickedOnce = true;
    }
    GameSounds::Play(GameSound::ButtonTap);
    onClick.Invoke();
    SA::PlayHaptic(SA::HapticTypes::LightImpact);
}

void ButtonClick::OnLateUpdate() {
    if (!startAnimate || !tr) return;
    const glm::vec3 target = animateUp ? currentScale : currentScale * kPressedScale;
    const glm::vec3 now = tr->LocalScale();
    const float maxStep = kScaleSpeed * engine::Time::UnscaledDeltaTime();
    const glm::vec3 toTarget = target - now;
    const float distance = glm::length(toTarget);
    // The last step lands exactly on the target instead of overshooting. From a rest scale of 1 on
    // each axis the pressed target is about 0.217 away, so shrinking takes about 0.07 seconds.
    tr->SetLocalScale(distance <= maxStep || distance == 0.0f ? target : now + toTarget / distance * maxStep);
    if (animateUp && engine::VectorEquals(tr->LocalScale(), currentScale)) {
        startAnimate = false;
        animateUp = false;
    }
}

} // namespace StandardAssets
