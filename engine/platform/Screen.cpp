/*
 * Keeps the screen's size, safe area and density in one process-wide state that the setters write
 * and the getters read. Without a set safe area, SafeArea is built from the current size at each
 * call and so follows SetSize; a set area stays as given until it is replaced or cleared.
 */
#include "engine/platform/Screen.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 720;
    int height = 1280;
    bool hasSafeArea = false;
    ScreenRect safeArea;
    float dpi = 160;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
} // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
ScreenRect Screen::SafeArea() {
    if (State().hasSafeArea) return State().safeArea;
    return {0, 0, static_cast<float>(State().width), static_cast<float>(State().height)};
}
float Screen::Dpi() { return State().dpi; }
void Screen::SetSize(int width, int height) {
    // Zero and negative sizes become 1, so a division by the width or height never meets zero.
    State().width = width > 0 ? width : 1;
    State().height = height > 0 ? height : 1;
}
void Screen::SetSafeArea(const ScreenRect& area) {
    State().safeArea = area;
    State().hasSafeArea = true;
}
void Screen::ClearSafeArea() { State().hasSafeArea = false; }
void Screen::SetDpi(float dpi) { State().dpi = dpi; }

} // namespace engine
