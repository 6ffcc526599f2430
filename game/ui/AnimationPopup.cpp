#include "game/ui/AnimationPopup.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/ui/ConditionalHideAttribute.h"

namespace StandardAssets {

namespace {
// Curve time per second of game time: the built-in pop, one unit long, takes a quarter second.
constexpr float kSpeed = 4.0f;
} // namespace

void AnimationPopup::Fields(engine::FieldList<AnimationPopup>& f) {
    f.Add("reverse", &AnimationPopup::reverse)
        .Add("ownCurve", &AnimationPopup::ownCurve)
        .Add("scaleCurve", &AnimationPopup::scaleCurve)
        .With(ConditionalHideAttribute("ownCurve", true));
}

void AnimationPopup::OnBuilt() {
    SetCurve();
}

void AnimationPopup::OnCreate() {
    tr = &transform();
    currentScale = tr->LocalScale();
}

void AnimationPopup::OnEnable() {
    SetCurve();
    reverse = false;
    t = 0;
    startAnimation = true;
    ResetScale();
}

void AnimationPopup::StartPopup(bool playReverse) {
    SetCurve();
    reverse = playReverse;
    t = reverse ? scaleCurve.LastKeyTime() : 0;
    startAnimation = true;
    ResetScale();
}

void AnimationPopup::OnLateUpdate() {
    PopupAnimation();
}

void AnimationPopup::SetCurve() {
    if (ownCurve) return;
    // From nothing, over 110 % at the midpoint, to the rest scale; flat at the top of the overshoot.
    static const engine::Curve pop(
        {{0.0f, 0.0f, 2.2f, 2.2f}, {0.5f, 1.1f, 0.0f, 0.0f}, {1.0f, 1.0f, -0.2f, -0.2f}});
    scaleCurve = pop;
}

void AnimationPopup::PopupAnimation() {
    if (!startAnimation) return;
    const float step = kSpeed * engine::Time::DeltaTime();
    t += reverse ? -step : step;
    if (tr) tr->SetLocalScale(currentScale * scaleCurve.Evaluate(t));
    if (reverse ? t <= 0 : t >= scaleCurve.LastKeyTime()) startAnimation = false;
}

void AnimationPopup::ResetScale() {
    if (tr) tr->SetLocalScale(currentScale * scaleCurve.Evaluate(t));
}

} // namespace StandardAssets
