#include "engine/canvas/CanvasLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/mat4x4.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/Template.h"
#include "engine/platform/Screen.h"

namespace engine {

// The layout's write access to the RectTransform's record of what it wrote.
struct RectLayoutAccess {
    // Puts the transform's pivot at anchorRef + anchoredPosition, after taking a move made by someone
    // else since the last layout back into anchoredPosition.
    static void Place(RectTransform& rt, Transform& t, glm::vec2 anchorRef) {
        glm::vec3 p = t.LocalPosition();
        if (rt.hasWritten_ && (p.x != rt.written_.x || p.y != rt.written_.y))
            rt.anchoredPosition = glm::vec2(p.x, p.y) - anchorRef;
        p.x = anchorRef.x + rt.anchoredPosition.x;
        p.y = anchorRef.y + rt.anchoredPosition.y;
        t.SetLocalPosition(p);
        rt.written_ = {p.x, p.y};
        rt.hasWritten_ = true;
    }

    static RectTransform::LayoutInputs InputsOf(const RectTransform& rt, const Rect& parent) {
        return {parent, rt.anchorMin, rt.anchorMax, rt.anchoredPosition, rt.sizeDelta, rt.pivot};
    }

    // True when laying the object out again would change nothing: the same bits in as last time and
    // the transform where the layout left it. Bits, not values, so that a -0 put where it wrote 0 is
    // laid out again; a position that is not a number is never where it left it, as in Place.
    static bool Unchanged(const RectTransform& rt, const Transform& t, const Rect& parent) {
        if (!rt.hasLaidOut_) return false;
        const RectTransform::LayoutInputs now = InputsOf(rt, parent);
        if (std::memcmp(&now, &rt.laidOutFrom_, sizeof now) != 0) return false;
        const glm::vec3& p = t.LocalPosition();
        const glm::vec2 at{p.x, p.y};
        return at.x == rt.written_.x && at.y == rt.written_.y &&
               std::memcmp(&at, &rt.written_, sizeof at) == 0;
    }

    // The rectangle of the object given its parent's; places its transform.
    static Rect Layout(RectTransform& rt, Transform& t, const Rect& parent) {
        if (Unchanged(rt, t, parent)) return rt.laidOut_;
        const glm::vec2 span = rt.anchorMax - rt.anchorMin;
        const glm::vec2 anchorRef = parent.min + parent.size * (rt.anchorMin + span * rt.pivot);
        Place(rt, t, anchorRef);
        rt.laidOut_ = AroundPivot(parent.size * span + rt.sizeDelta, rt.pivot);
        rt.laidOutFrom_ = InputsOf(rt, parent);
        rt.hasLaidOut_ = true;
        return rt.laidOut_;
    }

    static Rect AroundPivot(glm::vec2 size, glm::vec2 pivot) {
        size = glm::max(size, glm::vec2(0.0f)); // a rectangle squeezed below nothing shows nothing
        return {-pivot * size, size};
    }
};

namespace {

glm::vec2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Rect AroundPivot(glm::vec2 size, glm::vec2 pivot) {
    return RectLayoutAccess::AroundPivot(size, pivot);
}

// The rectangle of a root canvas; a screen-space one is also placed over the whole screen.
Rect LayoutRoot(Canvas& canvas) {
    SceneObject& o = canvas.sceneObject();
    if (!canvas.IsScreenSpace()) {
        const auto* rt = o.GetComponent<RectTransform>();
        return rt ? AroundPivot(rt->sizeDelta, rt->pivot) : AroundPivot({100.0f, 100.0f}, {0.5f, 0.5f});
    }
    const float scale = canvas.ScaleFactor();
    const glm::vec2 screen = ScreenSize();
    Transform& t = o.transform();
    t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    glm::vec3 parentScale(1.0f);
    if (const Transform* parent = t.Parent()) parentScale = parent->LossyScale();
    glm::vec3 localScale;
    for (int i = 0; i < 3; ++i) localScale[i] = parentScale[i] != 0 ? scale / parentScale[i] : scale;
    t.SetLocalScale(localScale);
    return AroundPivot(screen / scale, {0.5f, 0.5f});
}

// The rectangle of an object below a canvas, given its parent's; places its transform.
Rect LayoutChild(SceneObject& o, const Rect& parent) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return parent;
    return RectLayoutAccess::Layout(*rt, o.transform(), parent);
}

std::array<glm::vec3, 4> Corners(const SceneObject& o, const Rect& r) {
    const glm::mat4 m = o.transform().LocalToWorld();
    const glm::vec2 lo = r.min, hi = r.Max();
    const glm::vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    std::array<glm::vec3, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(local[i], 0.0f, 1.0f));
    return out;
}

ScreenRect Bounds(const glm::vec2 (&p)[4]) {
    glm::vec2 lo = p[0], hi = p[0];
    for (const auto& q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

ScreenRect OnScreen(const SceneObject& o, const Rect& r, const Canvas& root) {
    const auto corners = Corners(o, r);
    glm::vec2 p[4];
    if (root.IsScreenSpace()) {
        for (int i = 0; i < 4; ++i) p[i] = glm::vec2(corners[i]);
        return Bounds(p);
    }
    const EventSystem* events = Engine::HasCurrent() ? Engine::Current().FindService<EventSystem>() : nullptr;
    if (!events || !events->WorldToScreenProjection()) return {};
    for (int i = 0; i < 4; ++i)
        if (!events->WorldToScreenProjection()(root, corners[i], p[i])) return {};
    return Bounds(p);
}

// A nested canvas that is sorted by itself: its objects are visited as part of its own entry.
bool SortedApart(const SceneObject& o) {
    const auto* c = o.GetComponent<Canvas>();
    return c && c->Enabled() && c->overrideSorting && !c->IsRootCanvas();
}

void LayoutTree(SceneObject& o, const Rect& rect) {
    for (const auto& child : o.Children())
        if (child->ActiveInHierarchy()) LayoutTree(*child, LayoutChild(*child, rect));
}

Graphic* Hit(SceneObject& o, const Rect& rect, const Canvas& root, glm::vec2 point) {
    const auto& children = o.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        SceneObject& child = **it;
        if (!child.ActiveInHierarchy() || SortedApart(child)) continue;
        if (Graphic* g = Hit(child, LayoutChild(child, rect), root, point)) return g;
    }
    bool tested = false;
    bool inside = false;
    for (const auto& c : o.Components()) {
        auto* g = ComponentCast<Graphic>(c.get());
        if (!g || !g->IsTouchTarget()) continue;
        if (!tested) {
            inside = Contains(OnScreen(o, rect, root), point);
            tested = true;
        }
        if (inside) return g;
    }
    return nullptr;
}

bool HasTouchTarget(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsTouchTarget()) return true;
    return false;
}

void DumpTree(SceneObject& o, const Rect& rect, const Canvas& root, const std::string& canvasPath,
              nlohmann::json& out) {
    const ScreenRect r = OnScreen(o, rect, root);
    out.push_back({{"path", HierarchyPath(o)},
                   {"canvas", canvasPath},
                   {"rect", {r.x, r.y, r.width, r.height}},
                   {"touchTarget", HasTouchTarget(o)}});
    for (const auto& child : o.Children())
        if (child->ActiveInHierarchy() && !SortedApart(*child))
            DumpTree(*child, LayoutChild(*child, rect), root, canvasPath, out);
}

// The rectangle of an object on a root canvas: from the canvas down to the object, each rectangle from
// its parent's.
Rect RectBelow(SceneObject& o, Canvas& root) {
    if (&o == &root.sceneObject()) return LayoutRoot(root);
    return LayoutChild(o, RectBelow(*o.Parent(), root));
}

// The starting rectangle of a sorted canvas entry: a root's own, a nested one's through its parents.
Rect EntryRect(Canvas& canvas) {
    Canvas& root = canvas.RootCanvas();
    return &root == &canvas ? LayoutRoot(canvas) : LocalRectOf(canvas.sceneObject());
}

} // namespace

Canvas* RootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) root = c;
    return root;
}

Rect LocalRectOf(SceneObject& object) {
    Canvas* root = RootCanvasOf(object);
    if (!root) {
        const auto* rt = object.GetComponent<RectTransform>();
        return rt ? AroundPivot(rt->sizeDelta, rt->pivot) : Rect{};
    }
    return RectBelow(object, *root);
}

std::array<glm::vec3, 4> WorldCornersOf(SceneObject& object) {
    return Corners(object, LocalRectOf(object));
}

ScreenRect ScreenRectOf(SceneObject& object) {
    const Rect rect = LocalRectOf(object);
    const Canvas* root = RootCanvasOf(object);
    return root ? OnScreen(object, rect, *root) : ScreenRect{};
}

void LayoutAllCanvases() {
    if (!Engine::HasCurrent()) return;
    auto* events = Engine::Current().FindService<EventSystem>();
    if (!events) return;
    // The list is of canvases that sort on their own as of this call: one without overrideSorting there
    // is a root, and the walk up its parents to say so again can be left out.
    for (Canvas* c : events->SortedCanvases())
        if (!c->overrideSorting || c->IsRootCanvas()) LayoutTree(c->sceneObject(), LayoutRoot(*c));
}

Graphic* TopmostTouchTarget(glm::vec2 point) {
    if (!Engine::HasCurrent()) return nullptr;
    auto* events = Engine::Current().FindService<EventSystem>();
    if (!events) return nullptr;
    // A copy: layout must not reorder it. Kept from call to call, so that it allocates nothing.
    static std::vector<Canvas*> spare;
    std::vector<Canvas*> sorted = std::move(spare);
    sorted.assign(events->SortedCanvases().begin(), events->SortedCanvases().end());
    Graphic* hit = nullptr;
    for (auto it = sorted.rbegin(); it != sorted.rend() && !hit; ++it) {
        Canvas& canvas = **it;
        const Canvas& root = canvas.RootCanvas();
        if (!root.IsScreenSpace() && !events->WorldToScreenProjection()) continue;
        hit = Hit(canvas.sceneObject(), EntryRect(canvas), root, point);
    }
    spare = std::move(sorted);
    return hit;
}

nlohmann::json DumpLayout() {
    nlohmann::json out;
    const glm::vec2 screen = ScreenSize();
    out["screen"] = {screen.x, screen.y};
    out["canvases"] = nlohmann::json::array();
    out["objects"] = nlohmann::json::array();
    if (!Engine::HasCurrent()) return out;
    auto* events = Engine::Current().FindService<EventSystem>();
    if (!events) return out;
    const std::vector<Canvas*> sorted = events->SortedCanvases();
    for (Canvas* c : sorted) {
        const std::string path = HierarchyPath(c->sceneObject());
        const Rect rect = EntryRect(*c);
        out["canvases"].push_back({{"path", path},
                                   {"renderMode", EnumName(c->RootCanvas().renderMode)},
                                   {"sortOrder", c->sortOrder},
                                   {"scaleFactor", c->ScaleFactor()},
                                   {"size", {rect.size.x, rect.size.y}}});
        DumpTree(c->sceneObject(), rect, c->RootCanvas(), path, out["objects"]);
    }
    return out;
}

} // namespace engine
