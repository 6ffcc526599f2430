#pragma once
#include <array>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
constexpr auto EnumEntries(ScaleMode) {
    return std::array{std::pair{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                      std::pair{"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
}

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
constexpr auto EnumEntries(ScreenMatchMode) {
    return std::array{std::pair{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                      std::pair{"Expand", ScreenMatchMode::Expand},
                      std::pair{"Shrink", ScreenMatchMode::Shrink}};
}

// Sets the scale factor of the screen-space canvas on its object, so a layout made for the reference
// resolution fits any screen.
//   MatchWidthOrHeight: exp(lerp(log(w / refW), log(h / refH), matchWidthOrHeight)) — 0 keeps the reference
//                       width across the screen, 1 the reference height, values between blend the two;
//   Expand: the smaller of the two ratios (the whole reference area stays visible);
//   Shrink: the larger (the reference area fills the screen, cut on one side).
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;                          // ConstantPixelSize: the factor itself
    glm::vec2 referenceResolution{720.0f, 1280.0f}; // canvas units
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0; // 0 width .. 1 height

    // The factor for a screen of this size in pixels. Sizes or settings that cannot scale (a zero
    // reference or screen, a factor not above 0) give 1.
    float ScaleFactorFor(glm::vec2 screen) const;
    static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, ScreenMatchMode mode, float match);

    static void Fields(FieldList<CanvasScaler>& f);

    void OnCreate() override;
};

} // namespace engine
