#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Fields.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
constexpr auto EnumEntries(ImageType) {
    return std::array{std::pair{"Simple", ImageType::Simple}, std::pair{"Sliced", ImageType::Sliced},
                      std::pair{"Filled", ImageType::Filled}};
}

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
constexpr auto EnumEntries(FillMethod) {
    return std::array{
        std::pair{"Horizontal", FillMethod::Horizontal}, std::pair{"Vertical", FillMethod::Vertical},
        std::pair{"Radial90", FillMethod::Radial90}, std::pair{"Radial180", FillMethod::Radial180},
        std::pair{"Radial360", FillMethod::Radial360}};
}

// An interface image: a colour, an optional sprite, a fill amount for bars, and whether it takes
// touches (a touch target blocks touches to everything below it).
//
// A Filled image shows the part of its rectangle that fillAmount says, grown from fillOrigin:
//   Horizontal  0 left, 1 right;
//   Vertical    0 bottom, 1 top;
//   Radial90    a quarter turn about a corner: 0 lower left, 1 upper left, 2 upper right, 3 lower right;
//   Radial180   a half turn about the middle of an edge: 0 bottom, 1 left, 2 top, 3 right;
//   Radial360   a whole turn about the centre, starting towards 0 bottom, 1 right, 2 top, 3 left;
// radial fills turn clockwise unless fillClockwise is off. Simple and Sliced images show the whole rectangle.
// Marks a designer's text field that names a sprite resource an image is given in play (a tower's
// picture in the market): the drawer reads such pictures when the level is built, as it reads the
// images' own, rather than when they are first shown. Loading and saving ignore it.
struct SpriteField : FieldAttribute {};

class Image : public Graphic {
public:
    // The most points VisiblePolygon gives: a radial fill's centre, the two points where it starts and
    // stops on the edge, and the four corners it may pass.
    static constexpr std::size_t kMostCorners = 7;

    std::string sprite; // sprite resource name; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float FillAmount() const;         // 0..1 (a value from content outside that range reads clamped)
    void SetFillAmount(float amount); // clamped to 0..1; not a number gives 0

    // The visible part of a rectangle as a polygon, every point of which the first vertex sees (a fan
    // from it covers the polygon): the whole rectangle unless the image is Filled; empty when nothing
    // shows. Rectangles are in any units (drawing passes its own).
    std::vector<glm::vec2> VisiblePolygon(const Rect& rect) const;
    // The same into `out`, which keeps its storage: drawing it every frame allocates nothing.
    void VisiblePolygon(const Rect& rect, std::vector<glm::vec2>& out) const;

    static void Fields(FieldList<Image>& f);

private:
    float fillAmount_ = 1;
};

} // namespace engine
