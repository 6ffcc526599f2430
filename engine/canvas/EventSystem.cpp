/*
 * Turns the frame's pointer input into calls on PointerHandler components and typing for the
 * focused field. Canvases add and remove themselves in a list, from which a sorted order is built
 * and kept until something it depends on changes; layout and hit testing both read that order.
 * Each frame reserves storage, lays out the canvases, then handles press, release and typing in
 * that order. The pressed object and the focused field are kept between frames as Refs, which are
 * looked up again at each use.
 */
#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/core/Template.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {

// Appends the sibling indices from the scene root down to the object: hierarchy order is the order of
// these lists.
void AppendOrderKey(const SceneObject& o, std::vector<int>& key) {
    // Several canvases' keys share one vector, so only the part appended here is reversed. An
    // object with sibling index 2 under a scene root with index 0 appends 2, 0 and ends as 0, 2.
    const std::size_t start = key.size();
    for (const SceneObject* p = &o; p; p = p->Parent()) key.push_back(p->transform().SiblingIndex());
    std::reverse(key.begin() + static_cast<std::ptrdiff_t>(start), key.end());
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
    // A canvas listed twice would also be sorted, laid out and hit-tested twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

EventSystem::SortInput EventSystem::InputOf(Canvas& c) const {
    const SceneObject& o = c.sceneObject();
    return {&c, c.sortOrder, c.IsActiveAndEnabled() && c.SortsOnItsOwn(), o.GetScene()};
}

// Compares what the last sort was made from with the present state. The size check comes before
// the loop because the loop indexes both lists together. Each listed canvas is dereferenced, so it
// must be removed before it is destroyed.
bool EventSystem::SortInputsChanged() const {
    if (!sortedValid_ || sortedHierarchy_ != SceneObject::HierarchyVersion() ||
        sortedPersistent_ != &Engine::Current().Scenes().PersistentScene() ||
        sortedFrom_.size() != canvases_.size())
        return true;
    for (std::size_t i = 0; i < canvases_.size(); ++i)
        if (!(InputOf(*canvases_[i]) == sortedFrom_[i])) return true;
    return false;
}

// The result refers to a member that a later call may refill, so a caller that changes the
// hierarchy or the canvases while iterating needs a copy.
const std::vector<Canvas*>& EventSystem::SortedCanvases() {
    if (!SortInputsChanged()) return sorted_;
    const Scene* persistent = &Engine::Current().Scenes().PersistentScene();
    sortedFrom_.clear();
    sortEntries_.clear();
    sortKeys_.clear();
    for (Canvas* c : canvases_) {
        const SortInput in = InputOf(*c);
        // Recorded even for canvases that are skipped below, so that sortedFrom_ stays parallel to
        // canvases_ and a canvas that becomes listed is noticed.
        sortedFrom_.push_back(in);
        if (!in.listed || !in.scene) continue;
        const std::size_t start = sortKeys_.size();
        AppendOrderKey(c->sceneObject(), sortKeys_);
        // Rank 1 puts the persistent scene's canvases above others of equal sortOrder. The key is
        // stored as an offset, since sortKeys_ may reallocate while it grows.
        sortEntries_.push_back({c, in.scene == persistent ? 1 : 0, start, sortKeys_.size() - start});
    }
    auto before = [this](const SortEntry& a, const SortEntry& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        if (a.rank != b.rank) return a.rank < b.rank;
        const int* ka = sortKeys_.data() + a.keyStart;
        const int* kb = sortKeys_.data() + b.keyStart;
        // A parent's key is a prefix of its child's, so the parent sorts first and the child lands
        // on top: 0 comes before 0, 2, and that before 1.
        return std::lexicographical_compare(ka, ka + a.keyLength, kb, kb + b.keyLength);
    };
    // Insertion sort: stable, allocates nothing, and there are only a handful of canvases.
    for (std::size_t i = 1; i < sortEntries_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(sortEntries_[j], sortEntries_[j - 1]); --j)
            std::swap(sortEntries_[j], sortEntries_[j - 1]);
    sorted_.clear();
    for (const SortEntry& e : sortEntries_) sorted_.push_back(e.canvas);
    sortedHierarchy_ = SceneObject::HierarchyVersion();
    sortedPersistent_ = persistent;
    sortedValid_ = true;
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

// Climbs from the touched graphic to the nearest object with an active, enabled handler, so a
// touch on a label below a button reaches the button.
SceneObject* PointerHandlerObject(SceneObject& hit) {
    for (SceneObject* o = &hit; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (ComponentCast<PointerHandler>(c.get()) && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

void EventSystem::Send(SceneObject& target, void (PointerHandler::*call)(const PointerEvent&),
                       const PointerEvent& e) {
    // Handlers may change the hierarchy (a button that closes its own panel): collect first, then call
    // each that is still there and enabled. The list's storage is kept for the next call; a call made
    // from a handler finds it taken and makes its own.
    std::vector<Ref<Component>> handlers = std::move(sendSpare_);
    // A moved-from vector holds unspecified contents, so it is emptied before use.
    handlers.clear();
    for (const auto& c : target.Components())
        if (ComponentCast<PointerHandler>(c.get()) && c->IsActiveAndEnabled()) handlers.emplace_back(c.get());
    for (const auto& h : handlers) {
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        (ComponentCast<PointerHandler>(c)->*call)(e);
    }
    handlers.clear();
    // A nested call may have left its own storage here; the larger of the two is kept.
    if (handlers.capacity() > sendSpare_.capacity()) sendSpare_ = std::move(handlers);
}

InputField* EventSystem::FocusedField() const {
    // Focus fills focused_ from an InputField pointer, which is what makes this static_cast valid.
    return static_cast<InputField*>(focused_.Get());
}

// Passing null clears the focus. The new field is stored before the previous one is deactivated,
// so code run by the deactivation already sees the new focus.
void EventSystem::Focus(InputField* field) {
    InputField* previous = FocusedField();
    focused_ = Ref<Component>(field);
    if (previous && previous != field) previous->DeactivateInputField();
}

void EventSystem::MakeRoom() {
    // The walk over both scenes is repeated only when the builder's count has changed. The maxima
    // it finds only grow, so room made earlier stays sufficient for smaller content.
    if (depthFor_ != TemplateBuilder::Builds()) {
        depthFor_ = TemplateBuilder::Builds();
        Engine& engine = Engine::Current();
        for (const Scene* scene : {&engine.Scenes().ActiveScene(), &engine.Scenes().PersistentScene()})
            for (const auto& root : scene->Roots())
                root->ForEachComponentInChildren<Component>(
                    [this](Component& c) {
                        if (ComponentCast<Canvas>(&c)) {
                            std::size_t depth = 0;
                            // Counts the object itself and each parent, matching the length of its
                            // order key.
                            for (const SceneObject* o = &c.sceneObject(); o; o = o->Parent()) ++depth;
                            deepest_ = std::max(deepest_, depth);
                        } else if (ComponentCast<PointerHandler>(&c)) {
                            // Send lists an object's handlers: room for the most one object has.
                            std::size_t handlers = 0;
                            for (const auto& other : c.sceneObject().Components())
                                handlers += ComponentCast<PointerHandler>(other.get()) != nullptr;
                            mostHandlers_ = std::max(mostHandlers_, handlers);
                        }
                    },
                    true);
    }
    sendSpare_.reserve(mostHandlers_);
    const std::size_t canvases = Canvas::Existing();
    canvases_.reserve(canvases);
    sorted_.reserve(canvases);
    sortedFrom_.reserve(canvases);
    sortEntries_.reserve(canvases);
    // Three canvases with a greatest depth of 4 reserve 12 indices, enough for every key at full
    // length.
    sortKeys_.reserve(canvases * deepest_);
}

// Layout precedes the raycasts so that they test this frame's rectangles. Press is handled before
// release, so both arriving in one frame still make a click.
void EventSystem::ProcessFrame() {
    MakeRoom();
    LayoutAllCanvases();
    const glm::vec3 mouse = Input::MousePosition();
    const glm::vec2 p{mouse.x, mouse.y};

    if (Input::GetMouseButtonDown(0)) {
        Graphic* hit = Raycast(p);
        SceneObject* target = hit ? PointerHandlerObject(hit->sceneObject()) : nullptr;
        // A press on the focused field's own object keeps it editing; a press on another handler
        // or on nothing ends it.
        if (InputField* field = FocusedField(); field && (!target || &field->sceneObject() != target))
            field->DeactivateInputField();
        // Stored even when null, so a release after a press on empty space sends nothing.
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
        // Cleared before handlers run, so each press is answered by at most one release. An object
        // gone or inactive by now gets neither up nor click.
        pressed_.Reset();
        if (pressed && pressed->ActiveInHierarchy()) {
            // The object under the pointer is settled before OnPointerUp runs, so what that
            // handler moves or hides does not change whether this is a click.
            Graphic* hit = Raycast(p);
            SceneObject* over = hit ? PointerHandlerObject(hit->sceneObject()) : nullptr;
            PointerEvent e{p, pressPosition_, 0, Ref<SceneObject>(hit ? &hit->sceneObject() : nullptr),
                           Ref<SceneObject>(pressed)};
            Send(*pressed, &PointerHandler::OnPointerUp, e);
            if (over == pressed) Send(*pressed, &PointerHandler::OnPointerClick, e);
        }
    }

    // Asked for again because the handlers above may have moved or ended the focus.
    if (InputField* field = FocusedField()) field->ProcessTyping();
}

SceneObject* EventSystem::FindObject(std::string_view path) {
    if (!Engine::HasCurrent() || path.empty()) return nullptr;
    SceneManager& scenes = Engine::Current().Scenes();
    // The active scene wins when both scenes have an object at this path.
    if (SceneObject* o = scenes.ActiveScene().Find(path)) return o;
    return scenes.PersistentScene().Find(path);
}

// Looks the object up and lays out its parent chain at the time of the call. Each failure returns
// nullopt and, when error is given, writes the reason there.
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
    // Written as negated comparisons so that a size that is not a number is refused too.
    if (!(r.width > 0) || !(r.height > 0)) return fail("it has no area on the screen");
    const glm::vec2 c = Center(r);
    // The borders count as on screen: with a width of 720, a centre at 720 passes and one at 721
    // fails.
    if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(Screen::Width()) ||
        c.y > static_cast<float>(Screen::Height()))
        return fail("its centre is off the screen");
    return c;
}

// True means the press and release were fed to the input, not that this object received them:
// ProcessFrame still raycasts, and a control on top of the centre takes the tap.
bool EventSystem::Tap(std::string_view path, std::string* error) {
    const auto c = ScreenCentreOf(path, error);
    if (!c) return false;
    Input::FeedPointerDown(*c);
    Input::FeedPointerUp(*c);
    return true;
}

} // namespace engine
