#pragma once

namespace engine {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0; // pixels, origin at the lower left
};

// The screen in pixels and the part of it that is safe from notches and rounded corners.
class Screen {
public:
    static int Width();
    static int Height();
    static ScreenRect SafeArea(); // the whole screen unless set
    static float Dpi();
    static void SetSize(int width, int height);
    static void SetSafeArea(const ScreenRect& area);
    static void ClearSafeArea();
    static void SetDpi(float dpi);
};

} // namespace engine
