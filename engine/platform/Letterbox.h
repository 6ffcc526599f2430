// Where the game's screen sits in a window of another size, and how window points map back to it.
//
// The game always runs on a screen of fixed pixels (720 × 1280 unless --screen says otherwise). A window
// of any size shows that screen as large as fits, centred, keeping its shape; the bands left over stay
// black. Pointer positions from the window are turned into the game's screen pixels so the game never
// sees the window's size.
#pragma once
#include <glm/vec2.hpp>

namespace engine {

// A rectangle of whole pixels. Which corner x and y count from is stated where it is used.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest rectangle of the screen's shape inside an area of areaWidth × areaHeight, centred, with
// its corner counted from the area's lower left. Empty when either size is not above 0.
PixelRect FitScreenInside(int areaWidth, int areaHeight, int screenWidth, int screenHeight);

// The size a window first opens at: the screen's own size, or scaled down (shape kept) so that it fits
// the usable part of the display with room left for the window's frame. Never below one pixel.
glm::ivec2 StartingWindowSize(glm::ivec2 screen, glm::ivec2 usableDisplay);

// Turns points of a window's drawing area (pixels, origin upper left, y down) into screen pixels
// (origin lower left, y up), for a screen drawn into `picture` (counted from the lower left of the
// drawing area, as FitScreenInside gives it).
class PointerMap {
public:
    PointerMap() = default;
    PointerMap(glm::ivec2 drawable, PixelRect picture, glm::ivec2 screen)
        : drawable_(drawable), picture_(picture), screen_(screen) {}

    // The screen point under a drawable point; points off the picture lie off the screen.
    glm::vec2 ToScreen(glm::vec2 drawablePoint) const;
    // Whether a screen point lies on the screen (edges included).
    bool OnScreen(glm::vec2 screenPoint) const;
    // A screen point moved onto the screen's nearest edge when it lies off it.
    glm::vec2 ClampToScreen(glm::vec2 screenPoint) const;

private:
    glm::ivec2 drawable_{0, 0};
    PixelRect picture_;
    glm::ivec2 screen_{1, 1};
};

} // namespace engine
