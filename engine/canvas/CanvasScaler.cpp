#include "engine/canvas/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Template.h"

namespace engine {
namespace {
bool Usable(float v) {
    return std::isfinite(v) && v > 0;
}
} // namespace

float CanvasScaler::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, ScreenMatchMode mode, float match) {
    if (!Usable(screen.x) || !Usable(screen.y) || !Usable(reference.x) || !Usable(reference.y)) return 1;
    const float wide = screen.x / reference.x;
    const float high = screen.y / reference.y;
    switch (mode) {
    case ScreenMatchMode::Expand:
        return std::min(wide, high);
    case ScreenMatchMode::Shrink:
        return std::max(wide, high);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
    // Blending the logarithms treats a screen twice as wide like one half as high: the factor moves by
    // the same ratio either way.
    return std::exp(std::log(wide) + (std::log(high) - std::log(wide)) * m);
}

float CanvasScaler::ScaleFactorFor(glm::vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return Usable(scaleFactor) ? scaleFactor : 1.0f;
    return ScaleFactorFor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
}

void CanvasScaler::OnCreate() {
    // Settings that cannot scale lay the canvas out at 1; say so once, where the designer can find it.
    const std::string where = HierarchyPath(sceneObject()) + ": CanvasScaler";
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize &&
        (!Usable(referenceResolution.x) || !Usable(referenceResolution.y)))
        Log::Error(where + ": referenceResolution must be above 0 in both directions; using scale 1");
    if (uiScaleMode == ScaleMode::ConstantPixelSize && !Usable(scaleFactor))
        Log::Error(where + ": scaleFactor must be above 0; using 1");
}

void CanvasScaler::Fields(FieldList<CanvasScaler>& f) {
    f.Add("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Add("scaleFactor", &CanvasScaler::scaleFactor)
        .Add("referenceResolution", &CanvasScaler::referenceResolution)
        .Add("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

} // namespace engine
