#pragma once
#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/platform/Screen.h"

namespace engine {

// A rectangle in an object's own units: the lower-left corner and the size.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
};

bool Contains(const ScreenRect& rect, glm::vec2 point); // edges included; an empty rectangle holds nothing
glm::vec2 Center(const ScreenRect& rect);

// The rectangle of an interface object, relative to its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 its lower left, 1,1 its upper right). Equal
// anchors pin a point of the parent: the rectangle has the size sizeDelta, and its pivot sits
// anchoredPosition away from that point. Anchors apart stretch the rectangle with the parent: its size is
// the anchors' span plus sizeDelta, so sizeDelta (-20, -20) keeps a 10-unit border on each side. The pivot
// (fractions of the own rectangle) is where the object's transform sits, and what it scales and turns
// about. offsetMin and offsetMax are the same placement read as the distances of the lower-left and
// upper-right corners from their anchors.
//
// The layout writes the object's local position from these values (x and y; z is left to the designer).
// Moving the transform directly (a flying coin set to a screen position) is taken back into
// anchoredPosition at the next layout, so the two never disagree for long. An object below a canvas
// without a RectTransform takes its parent's rectangle around its own origin.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    // Move one corner and keep the other.
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // Both anchors at once.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // The rectangle in the object's own units, around its pivot (lays out the chain of parents first).
    Rect LocalRect();
    // The size in canvas units (the object's own units before its scale).
    glm::vec2 Size() { return LocalRect().size; }
    // The rectangle on the screen in pixels, origin lower left; for a world-space canvas as the drawing
    // layer projects it (empty without a projection). Lays out the chain from the canvas down first.
    engine::ScreenRect ScreenRect();

    static void Fields(FieldList<RectTransform>& f);

    void OnEnable() override;

private:
    friend struct RectLayoutAccess;
    // The local position the layout wrote last; a different one means someone moved the transform.
    glm::vec2 written_{0.0f};
    bool hasWritten_ = false;
    // What the last layout of this object was made from and what it gave. The interface is laid out
    // every frame and mostly stands still: when the parent's rectangle, the fields and the local
    // position are the bits of last time, the layout would write the same and give the same rectangle.
    struct LayoutInputs {
        Rect parent;
        glm::vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    };
    LayoutInputs laidOutFrom_{};
    Rect laidOut_;
    bool hasLaidOut_ = false;
};

} // namespace engine
