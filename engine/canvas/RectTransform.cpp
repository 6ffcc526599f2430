/*
 * Converts between a rectangle's corner offsets and its stored size and pivot position, and leaves
 * working out the resulting rectangle to the canvas layout.
 */
#include "engine/canvas/RectTransform.h"

#include "engine/canvas/CanvasLayout.h"

namespace engine {

bool Contains(const ScreenRect& r, glm::vec2 p) {
    // Negated comparisons also turn away a NaN size.
    if (!(r.width > 0) || !(r.height > 0)) return false;
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

glm::vec2 Center(const ScreenRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
    // Read before sizeDelta changes, as OffsetMax depends on it. With pivot 0.5, size 100 and
    // position 0, offset -30 gives size 80 and position 10; the maximum stays 50.
    const glm::vec2 max = OffsetMax();
    sizeDelta = max - offset;
    anchoredPosition = offset + sizeDelta * pivot;
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    const glm::vec2 min = OffsetMin();
    sizeDelta = offset - min;
    // Needs the new sizeDelta, or the lower-left corner would move.
    anchoredPosition = min + sizeDelta * pivot;
}

Rect RectTransform::LocalRect() {
    return LocalRectOf(sceneObject());
}

engine::ScreenRect RectTransform::ScreenRect() {
    return ScreenRectOf(sceneObject());
}

void RectTransform::OnEnable() {
    // An object shown for the first time (a panel, a pooled icon) is placed before anything reads its
    // position in this frame.
    if (RootCanvasOf(sceneObject())) LocalRectOf(sceneObject());
}

void RectTransform::Fields(FieldList<RectTransform>& f) {
    // The layout's remembered results are not listed, being derived from these values.
    f.Add("anchorMin", &RectTransform::anchorMin)
        .Add("anchorMax", &RectTransform::anchorMax)
        .Add("anchoredPosition", &RectTransform::anchoredPosition)
        .Add("sizeDelta", &RectTransform::sizeDelta)
        .Add("pivot", &RectTransform::pivot);
}

} // namespace engine
