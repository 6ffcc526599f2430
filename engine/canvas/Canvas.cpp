/*
 * Answers which canvas an object belongs to, and that canvas's scale and size, by walking up the
 * parents on each call; nothing is cached. The walks pass over disabled canvases, so disabling an
 * outer canvas can make a nested one a root. Enabling and disabling also keep the event system's
 * list of canvases current.
 */
#include "engine/canvas/Canvas.h"

#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/platform/Screen.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (const SceneObject* o = sceneObject().Parent(); o; o = o->Parent())
        if (const auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

Canvas& Canvas::RootCanvas() const {
    auto* root = const_cast<Canvas*>(this); // a canvas hands out its root for changes, as a component would
    for (const SceneObject* o = sceneObject().Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) root = c;
    return *root;
}

float Canvas::ScaleFactor() const {
    // A nested canvas shares its root's factor; its own CanvasScaler is not read.
    if (!IsRootCanvas()) return RootCanvas().ScaleFactor();
    if (!IsScreenSpace()) return 1;
    const auto* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) return 1;
    return scaler->ScaleFactorFor(
        {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

// With a factor of 2, a 1440 by 2560 screen gives 720 by 1280. The other branch lays out the
// parent chain, so it can move transforms.
glm::vec2 Canvas::Size() const {
    if (IsScreenSpace() && IsRootCanvas())
        return glm::vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) /
               ScaleFactor();
    return LocalRectOf(sceneObject()).size;
}

void Canvas::OnEnable() {
    EventSystem::Get().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (auto* events = Engine::Current().FindService<EventSystem>()) events->RemoveCanvas(*this);
}

void Canvas::OnDestroy() {
    // The event system holds plain pointers, so a destroyed canvas must leave its list; removing
    // it twice does no harm.
    OnDisable();
}

Canvas* CanvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->Enabled()) return c;
    return nullptr;
}

void Canvas::Fields(FieldList<Canvas>& f) {
    f.Add("renderMode", &Canvas::renderMode)
        .Add("sortOrder", &Canvas::sortOrder)
        .Add("overrideSorting", &Canvas::overrideSorting)
        .Add("worldCamera", &Canvas::worldCamera)
        .Add("planeDistance", &Canvas::planeDistance);
}

} // namespace engine
