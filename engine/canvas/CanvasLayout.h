#pragma once
#include <array>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/canvas/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;
class SceneObject;

// The outermost enabled canvas at or above an object; null when the object is on no canvas.
Canvas* RootCanvasOf(const SceneObject& object);

// The rectangle of an object on a canvas in its own units around its origin, after laying out the chain
// of its parents from the canvas down (their local positions follow their RectTransforms). An object on
// no canvas gives its RectTransform's own size around its pivot, or an empty rectangle.
Rect LocalRectOf(SceneObject& object);
// The four corners of that rectangle in world space: lower left, lower right, upper right, upper left.
// On a screen-space canvas these are screen pixels (z aside).
std::array<glm::vec3, 4> WorldCornersOf(SceneObject& object);
// The rectangle on the screen in pixels, origin lower left: the bounds of the corners (a turned object
// gives the box around it). For a world-space canvas the corners go through the drawing layer's
// projection; empty without one, or for an object on no canvas.
ScreenRect ScreenRectOf(SceneObject& object);

// Lays out every enabled canvas of the live scenes: the canvas objects are placed on the screen and the
// local positions of the active objects below them follow their RectTransforms. The event system runs it
// at the start of each frame; drawing runs it before it draws.
void LayoutAllCanvases();

// The topmost touch target at a screen point on every active canvas that takes touches; null when none.
Graphic* TopmostTouchTarget(glm::vec2 point);

// Every active object on an active canvas, canvases from bottom to top and each in hierarchy order:
//   {"screen": [w, h],
//    "canvases": [{"path", "renderMode", "sortOrder", "scaleFactor", "size": [w, h]}],
//    "objects": [{"path", "canvas": path of its canvas, "rect": [x, y, width, height] in screen pixels,
//                 "touchTarget": true when a touch there would stop at it}]}
nlohmann::json DumpLayout();

} // namespace engine
