#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// Sibling indices from the scene root down: hierarchy order is the order of these lists.
std::vector<int> OrderKey(const SceneObject& o) {
    std::vector<int> key;
    for (const SceneObject* p = &o; p; p = p->Parent()) key.push_back(p->transform().SiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

EventSystem::EventSystem() {
    // The input of the frame is latched first: its hook is registered before this one.
    Input::AttachToEngine();
    Engine::Current().AddStageHook(Engine::Stage::Input, [this] { ProcessFrame(); });
}

EventSystem& EventSystem::Get() {
    return Engine::Current().GetService<EventSystem>();
}

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

const std::vector<Canvas*>& EventSystem::SortedCanvases() {
    struct Entry {
        Canvas* canvas;
        int rank; // the active scene below the objects kept across loads
        std::vector<int> order;
    };
    std::vector<Entry> entries;
    Scene* persistent = &Engine::Current().Scenes().PersistentScene();
    for (Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled() || !c->SortsOnItsOwn()) continue;
        const SceneObject& o = c->sceneObject();
        if (!o.GetScene()) continue;
        entries.push_back({c, o.GetScene() == persistent ? 1 : 0, OrderKey(o)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.order < b.order;
    });
    sorted_.clear();
    for (const auto& e : entries) sorted_.push_back(e.canvas);
    return sorted_;
}

Graphic* EventSystem::Raycast(glm::vec2 screen) {
    return TopmostTouchTarget(screen);
}

bool EventSystem::IsPointerOverControl() {
    if (!Engine::HasCurrent()) return false;
    const glm::vec3 p = Input::MousePosition();
    return Get().Raycast({p.x, p.y}) != nullptr;
}

SceneObject* PointerHandlerObject(SceneObject& hit) {
    for (SceneObject* o = &hit; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (dynamic_cast<PointerHandler*>(c.get()) && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

void EventSystem::Send(SceneObject& target, void (PointerHandler::*call)(const PointerEvent&),
                       const PointerEvent& e) {
    // Handlers may change the hierarchy (a button that closes its own panel): collect first, then call
    // each that is still there and enabled.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target.Components())
        if (dynamic_cast<PointerHandler*>(c.get()) && c->IsActiveAndEnabled()) handlers.emplace_back(c.get());
    for (const auto& h : handlers) {
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        (dynamic_cast<PointerHandler*>(c)->*call)(e);
    }
}

InputField* EventSystem::FocusedField() const {
    return static_cast<InputField*>(focused_.Get());
}

void EventSystem::Focus(InputField* field) {
    InputField* previous = FocusedField();
    focused_ = Ref<Component>(field);
    if (previous && previous != field) previous->DeactivateInputField();
}

void EventSystem::ProcessFrame() {
    LayoutAllCanvases();
    const glm::vec3 mouse = Input::MousePosition();
    const glm::vec2 p{mouse.x, mouse.y};

    if (Input::GetMouseButtonDown(0)) {
        Graphic* hit = Raycast(p);
        SceneObject* target = hit ? PointerHandlerObject(hit->sceneObject()) : nullptr;
        if (InputField* field = FocusedField(); field && (!target || &field->sceneObject() != target))
            field->DeactivateInputField();
        pressed_ = Ref<SceneObject>(target);
        pressPosition_ = p;
        if (target) {
            PointerEvent e{p, p, 0, Ref<SceneObject>(hit ? &hit->sceneObject() : nullptr),
                           Ref<SceneObject>(target)};
            Send(*target, &PointerHandler::OnPointerDown, e);
        }
    }

    if (Input::GetMouseButtonUp(0)) {
        SceneObject* pressed = pressed_.Get();
        pressed_.Reset();
        if (pressed && pressed->ActiveInHierarchy()) {
            Graphic* hit = Raycast(p);
            SceneObject* over = hit ? PointerHandlerObject(hit->sceneObject()) : nullptr;
            PointerEvent e{p, pressPosition_, 0, Ref<SceneObject>(hit ? &hit->sceneObject() : nullptr),
                           Ref<SceneObject>(pressed)};
            Send(*pressed, &PointerHandler::OnPointerUp, e);
            if (over == pressed) Send(*pressed, &PointerHandler::OnPointerClick, e);
        }
    }

    if (InputField* field = FocusedField()) field->ProcessTyping();
}

SceneObject* EventSystem::FindObject(std::string_view path) {
    if (!Engine::HasCurrent() || path.empty()) return nullptr;
    SceneManager& scenes = Engine::Current().Scenes();
    if (SceneObject* o = scenes.ActiveScene().Find(path)) return o;
    return scenes.PersistentScene().Find(path);
}

std::optional<glm::vec2> EventSystem::ScreenCentreOf(std::string_view path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<glm::vec2> {
        if (error) *error = "cannot tap '" + std::string(path) + "': " + why;
        return std::nullopt;
    };
    if (!Engine::HasCurrent()) return fail("no engine is running");
    SceneObject* o = FindObject(path);
    if (!o) return fail("no such object");
    if (!o->ActiveInHierarchy()) return fail("it is not active");
    if (!RootCanvasOf(*o)) return fail("it is not on a canvas");
    const ScreenRect r = ScreenRectOf(*o);
    if (!(r.width > 0) || !(r.height > 0)) return fail("it has no area on the screen");
    const glm::vec2 c = Center(r);
    if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(Screen::Width()) ||
        c.y > static_cast<float>(Screen::Height()))
        return fail("its centre is off the screen");
    return c;
}

bool EventSystem::Tap(std::string_view path, std::string* error) {
    const auto c = ScreenCentreOf(path, error);
    if (!c) return false;
    Input::FeedPointerDown(*c);
    Input::FeedPointerUp(*c);
    return true;
}

} // namespace engine
