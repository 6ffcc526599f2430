#pragma once
#include <array>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/Ref.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
constexpr auto EnumEntries(RenderMode) {
    return std::array{std::pair{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                      std::pair{"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                      std::pair{"WorldSpace", RenderMode::WorldSpace}};
}

// The root of an interface: the objects below it are laid out by their rectangles and drawn in
// hierarchy order (later on top), canvases by sort order (higher on top).
//
// A screen-space canvas covers the whole screen. Its object is placed at the screen centre and scaled by
// the canvas scale factor (a CanvasScaler on the same object; 1 without one), so the world positions of
// the objects below it are screen pixels with the origin at the lower left, while their rectangles are in
// canvas units. The camera mode lays out like the overlay; only drawing differs. A world-space canvas
// stays where its object is, with the size its RectTransform gives it in its own units; it takes
// touches only when the drawing layer tells the event system how to project it onto the screen.
//
// A canvas below another canvas is part of that one's layout; with overrideSorting it is sorted on its
// own by its sortOrder.
class Canvas : public Component, public InstanceCount<Canvas> {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortOrder = 0;
    bool overrideSorting = false; // nested canvases only
    Ref<SceneObject> worldCamera; // the object of the camera for the camera and world-space modes
    float planeDistance = 100;    // camera mode: distance of the interface plane from the camera

    bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // No enabled canvas above this one.
    bool IsRootCanvas() const;
    // The outermost canvas this one belongs to (itself when it is a root).
    Canvas& RootCanvas() const;
    // Sorted by itself: a root canvas, or a nested one with overrideSorting.
    bool SortsOnItsOwn() const { return overrideSorting || IsRootCanvas(); }
    // The canvas scale factor: canvas units to screen pixels (1 in world space).
    float ScaleFactor() const;
    // Size of the canvas in canvas units: the screen divided by the scale factor in screen space.
    glm::vec2 Size() const;

    static void Fields(FieldList<Canvas>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// The nearest enabled canvas at or above an object, or null when it is not on a canvas.
Canvas* CanvasOf(const SceneObject& object);

} // namespace engine
