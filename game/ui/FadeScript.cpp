/*
 * Runs one fade at a time on the instance registered last. The static StartFade hands the
 * direction and callback to that instance, late updates then blend the image's colour by unscaled
 * time, and Finish releases touches and runs the callback.
 */
#include "game/ui/FadeScript.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/SA.h"

namespace StandardAssets {

engine::Ref<FadeScript> FadeScript::fadeScript;

namespace {
float FadeTime() { return SA::Settings ? SA::Settings->otherSettings.fadeTime : 0.375f; }
} // namespace

void FadeScript::Fields(engine::FieldList<FadeScript>& f) {
    f.Add("colorFrom", &FadeScript::colorFrom)
        .Add("colorTo", &FadeScript::colorTo)
        .Add("animate", &FadeScript::animate)
        .Add("time", &FadeScript::time);
}

void FadeScript::OnCreate() {
    fadeScript = this;
    image = GetComponent<engine::Image>();
    // StartFade works through fadeScript and paints the image, so both must be set before this
    // call.
    StartFade(false, nullptr);
}

void FadeScript::StartFade(bool fadeToBlack, engine::Callback callback) {
    FadeScript* fade = fadeScript.Get();
    if (!fade) {
        // A scene without a fade image still changes scenes; it only cannot show the fade.
        engine::Log::Warning("SA: No fade image in this scene");
        // Here the callback runs before StartFade returns, not some frames later.
        if (callback) callback();
        return;
    }
    fade->Init(fadeToBlack);
    fade->action = std::move(callback);
}

void FadeScript::Init(bool fadeToBlack) {
    colorFrom = {0, 0, 0, fadeToBlack ? 0.0f : 1.0f};
    colorTo = {0, 0, 0, fadeToBlack ? 1.0f : 0.0f};
    if (image) image->color = colorFrom;
    time = 0;
    animate = true;
    if (image) image->raycastTarget = true;
}

void FadeScript::OnLateUpdate() {
    if (animate) CountTime();
}

void FadeScript::CountTime() {
    time += engine::Time::UnscaledDeltaTime();
    Animate();
    if (time >= FadeTime()) Finish();
}

void FadeScript::Animate() {
    const float fadeTime = FadeTime();
    // With a fadeTime of 0.375, a time of 0.15 gives t = 0.4, so a fade to black has alpha 0.4.
    const float t = fadeTime > 0 ? std::clamp(time / fadeTime, 0.0f, 1.0f) : 1.0f;
    if (image) image->color = colorFrom + (colorTo - colorFrom) * t;
}

void FadeScript::Finish() {
    time = 0;
    // Cleared before the callback runs: a StartFade inside it sets animate again, and clearing
    // afterwards would stop that new fade.
    animate = false;
    if (image) image->raycastTarget = false;
    // The callback stays set until the next StartFade; a copy runs, as it may start a new fade.
    if (action) {
        auto run = action;
        run();
    }
}

} // namespace StandardAssets
