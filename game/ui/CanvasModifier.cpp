/*
 * Points the Canvas at the main camera and derives the CanvasScaler's settings from the shape of
 * the screen. OnCreate applies both at once, and OnStart repeats them only when no main camera was
 * found. Init writes the same settings each time, so a repeat simply overwrites them.
 */
#include "game/ui/CanvasModifier.h"

#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/render/Camera.h"

namespace StandardAssets {

namespace {
constexpr glm::vec2 kReferenceResolution{720.0f, 1280.0f};
} // namespace

float CanvasModifier::MatchWeightFor(float aspect) {
    // Cutting before comparing keeps aspects up to just under 0.6 on the width: 9:16 is 0.5625,
    // cut to 0.5, weight 0, while 3:4 is 0.75, cut to 0.7, weight 1.
    const float cut = std::floor(aspect * 10.0f) / 10.0f;
    return cut <= 0.5f ? 0.0f : 1.0f;
}

void CanvasModifier::OnCreate() {
    Init();
}

void CanvasModifier::OnStart() {
    // A camera later in the scene file is enabled after this canvas was created; bind it now.
    if (!cameraFound) Init();
}

void CanvasModifier::Reset() {
    if (auto* canvas = GetComponent<engine::Canvas>())
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
}

void CanvasModifier::Init() {
    engine::Camera* main = engine::Camera::Main();
    cameraFound = main != nullptr;
    if (auto* canvas = GetComponent<engine::Canvas>()) {
        if (main)
            canvas->worldCamera = &main->sceneObject();
        else
            canvas->worldCamera.Reset();
    }
    SetCanvasScaling();
}

void CanvasModifier::SetCanvasScaling() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->screenMatchMode = engine::ScreenMatchMode::MatchWidthOrHeight;
    scaler->referenceResolution = kReferenceResolution;
    // Without a main camera the weight stays as it was until a later Init finds one.
    if (!engine::Camera::Main()) return;
    const float width = static_cast<float>(engine::Camera::PixelWidth());
    const float height = static_cast<float>(engine::Camera::PixelHeight());
    if (!(width > 0 && height > 0)) return; // no screen yet: keep the designer's weight
    scaler->matchWidthOrHeight = MatchWeightFor(width / height);
}

} // namespace StandardAssets
