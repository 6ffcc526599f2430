#include "engine/platform/Letterbox.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace engine {
namespace {
// Of the display's usable area, how much a new window may take: the title bar and the panels of a
// desktop need the rest.
constexpr float kUsableWidthShare = 0.95f;
constexpr float kUsableHeightShare = 0.90f;
} // namespace

PixelRect FitScreenInside(int areaWidth, int areaHeight, int screenWidth, int screenHeight) {
    if (areaWidth <= 0 || areaHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
    // Compare the shapes in integers so an exact fit never loses a pixel to rounding.
    const long long wide = static_cast<long long>(areaWidth) * screenHeight;
    const long long tall = static_cast<long long>(areaHeight) * screenWidth;
    int w, h;
    if (wide >= tall) { // the area is wider than the screen: bands left and right
        h = areaHeight;
        w = static_cast<int>(std::lround(static_cast<double>(areaHeight) * screenWidth / screenHeight));
    } else {
        w = areaWidth;
        h = static_cast<int>(std::lround(static_cast<double>(areaWidth) * screenHeight / screenWidth));
    }
    w = std::clamp(w, 1, areaWidth);
    h = std::clamp(h, 1, areaHeight);
    return {(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

glm::ivec2 StartingWindowSize(glm::ivec2 screen, glm::ivec2 usableDisplay) {
    screen = glm::max(screen, glm::ivec2(1));
    if (usableDisplay.x <= 0 || usableDisplay.y <= 0) return screen;
    const double scale = std::min({1.0, usableDisplay.x * kUsableWidthShare / static_cast<double>(screen.x),
                                   usableDisplay.y * kUsableHeightShare / static_cast<double>(screen.y)});
    if (scale >= 1.0) return screen;
    return glm::max(glm::ivec2(static_cast<int>(std::floor(screen.x * scale)),
                               static_cast<int>(std::floor(screen.y * scale))),
                    glm::ivec2(1));
}

glm::vec2 PointerMap::ToScreen(glm::vec2 p) const {
    if (picture_.width <= 0 || picture_.height <= 0) return {0.0f, 0.0f};
    // The picture's top edge, counted from the top of the drawing area.
    const float top = static_cast<float>(drawable_.y - picture_.y - picture_.height);
    const float sx = static_cast<float>(screen_.x) / static_cast<float>(picture_.width);
    const float sy = static_cast<float>(screen_.y) / static_cast<float>(picture_.height);
    return {(p.x - static_cast<float>(picture_.x)) * sx, static_cast<float>(screen_.y) - (p.y - top) * sy};
}

bool PointerMap::OnScreen(glm::vec2 s) const {
    return s.x >= 0 && s.y >= 0 && s.x <= static_cast<float>(screen_.x) &&
           s.y <= static_cast<float>(screen_.y);
}

glm::vec2 PointerMap::ClampToScreen(glm::vec2 s) const {
    return glm::clamp(s, glm::vec2(0.0f), glm::vec2(screen_));
}

} // namespace engine
