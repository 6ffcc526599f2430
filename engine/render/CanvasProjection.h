// Which camera shows a canvas that is not a plain overlay, and where a world-space canvas's points
// land on the screen. Touches on world-space canvases (the tower market's buttons, health bars) need
// the same projection the drawing uses, in headless runs as much as in the window.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Camera;
class Canvas;

// The camera that shows a root canvas: the enabled camera on its worldCamera object; for a world-space
// canvas without one, the main camera. Null for an overlay canvas, and for a camera-mode canvas without
// its camera (it is then drawn as an overlay), or when no camera is enabled.
Camera* CanvasCamera(const Canvas& root);

// Screen pixels of a point of a world-space canvas; false when no camera sees it (none, or the
// point lies behind the camera's near plane).
bool ProjectCanvasPoint(const Canvas& root, const glm::vec3& world, glm::vec2& screen);

// Tells the current engine's event system how to project world-space canvases, so they take touches.
void InstallCanvasProjection();

} // namespace engine
