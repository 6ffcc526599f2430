/*
 * Drives one frame of the world in a fixed order: clocks, input hooks, fixed steps, starts,
 * updates, routines and delayed calls, animation, late updates, drawing, then deferred
 * destruction. Components move from the pending-start queue into sorted per-hook lists once
 * started, and leave those lists when disabled or destroyed. Game code may add, stop or destroy
 * things in the middle of a pass, so passes walk by index and stopping or cancelling only sets a
 * flag. Memory is released at set points, after the lists that hold raw pointers to it have been
 * purged.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace engine {
namespace {
Engine* current = nullptr;
// Tolerance in seconds for comparing summed doubles, so that a step or call due exactly now is not
// put off a frame by rounding.
constexpr double kSlack = 1e-6; // see Routine.cpp
} // namespace

// previous_ remembers the engine that was current, so engines nest like a stack and should end in
// the reverse order of their creation.
Engine::Engine() : scenes_(std::make_unique<SceneManager>()), previous_(current) {
    current = this;
    // Room for a busy level from the start: a list that first grows in play allocates in that frame.
    updates_.items.reserve(4096);
    fixedUpdates_.items.reserve(1024);
    lateUpdates_.items.reserve(1024);
    pendingStarts_.reserve(1024);
    startBatch_.reserve(1024);
    routines_.reserve(256);
    delayed_.reserve(256);
    destroyObjects_.reserve(64);
    destroyComponents_.reserve(64);
    Routine::ReserveFrames(32);
    // The lambda captures this, which is why the destructor has to replace the clock before the
    // engine is gone.
    Log::SetClock([this](double& t, long long& frame) {
        t = clock_.realTime;
        frame = clock_.frame;
    });
}

Engine::~Engine() {
    // Scenes go first, with their destruction hooks, while the engine they call into still exists.
    scenes_->UnloadAll();
    scenes_.reset();
    // A coroutine handle does not free its frame by itself, so frames still suspended here are
    // destroyed by hand.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    services_.clear();
    // Restored only after scenes, routines and services are gone, so their cleanup code still
    // finds this engine through Current().
    current = previous_;
    if (current) {
        Engine* e = current;
        Log::SetClock([e](double& t, long long& frame) {
            t = e->clock_.realTime;
            frame = e->clock_.frame;
        });
    } else {
        Log::SetClock(nullptr);
    }
}

// Dereferences without a check: callers need an engine to exist, which HasCurrent() tells them.
Engine& Engine::Current() { return *current; }
bool Engine::HasCurrent() { return current != nullptr; }

void Engine::AddStageHook(Stage stage, std::function<void()> hook) { hooks_.emplace_back(stage, std::move(hook)); }

// One list serves all stages; hooks of the same stage run in the order they were added.
void Engine::RunHooks(Stage stage) {
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].first == stage) hooks_[i].second();
}

void Engine::RunFrame(double realDelta) {
    // Both clocks advance first; every part of the frame sees the same durations.
    clock_.frame += 1;
    clock_.realDelta = static_cast<float>(realDelta);
    clock_.realTime += realDelta;
    // Only game time is capped and scaled. With a realDelta of 0.5, a maximumDelta of 0.1 and a
    // timeScale of 0.5, realTime advances by 0.5 but gameTime by 0.05.
    const double capped = std::min<double>(realDelta, clock_.maximumDelta);
    clock_.gameDelta = static_cast<float>(capped * clock_.timeScale);
    clock_.gameTime += capped * clock_.timeScale;

    scenes_->BeginFrame();

    RunHooks(Stage::Input);

    // Catches fixed time up with game time in whole steps and carries the rest over. With a
    // fixedDelta of 0.02, fixedTime 0 and gameTime 0.05, it runs steps at 0.02 and 0.04 and leaves
    // 0.01 for later frames; a short frame may run none.
    while (clock_.fixedTime + clock_.fixedDelta <= clock_.gameTime + kSlack) {
        clock_.fixedTime += clock_.fixedDelta;
        clock_.inFixedStep = true;
        RunPass(fixedUpdates_, &Component::OnFixedUpdate);
        RunHooks(Stage::PhysicsStep);
        clock_.inFixedStep = false;
    }

    // Starts come after the fixed steps and before the updates, so a component started here gets
    // OnUpdate in this same frame but its first OnFixedUpdate in a later one.
    RunStarts();
    RunPass(updates_, &Component::OnUpdate);

    RunRoutines();
    RunDelayedCalls();

    RunHooks(Stage::Animation);

    RunPass(lateUpdates_, &Component::OnLateUpdate);

    RunHooks(Stage::Draw);
    EndOfFrame();
    RunHooks(Stage::EndOfFrame);
}

// The order is read once and kept. The hook lists are searched by order_ and serial_, so a value
// that changed while a component is listed would make it impossible to find.
void Engine::Register(Component& c) {
    if (c.registered_) return;
    c.registered_ = true;
    c.order_ = c.ExecutionOrder();
    c.serial_ = nextSerial_++;
}

// Serials are unique, so no two registered components compare equal and a binary search lands on
// exactly one position.
bool Engine::RunsBefore(const Component* a, const Component* b) {
    return a->order_ < b->order_ || (a->order_ == b->order_ && a->serial_ < b->serial_);
}

// Outside a pass the cursor is -1 and no index reaches it. During a pass with the cursor at 2, an
// insertion at 1 or 2 pushes the running component to 3, and the cursor follows it so that it is
// not called twice.
void Engine::Insert(HookList& list, Component& c) {
    const auto at = std::lower_bound(list.items.begin(), list.items.end(), &c, &Engine::RunsBefore);
    const std::ptrdiff_t index = at - list.items.begin();
    list.items.insert(at, &c);
    if (index <= list.cursor) ++list.cursor; // ahead of the running one: its turn in this pass is over
}

void Engine::Remove(HookList& list, Component& c) {
    const auto at = std::lower_bound(list.items.begin(), list.items.end(), &c, &Engine::RunsBefore);
    if (at == list.items.end() || *at != &c) return;
    const std::ptrdiff_t index = at - list.items.begin();
    list.items.erase(at);
    // If the component at cursor 2 removes itself, the cursor drops to 1 and the loop's increment
    // brings it back to 2, where the next component now sits. Without this, that one would be
    // skipped.
    if (index <= list.cursor) --list.cursor; // the next one moved into its place
}

// Derives membership from the component's flags and acts only when it differs from listed_, so
// callers may call it after any state change without causing double insertions.
void Engine::RefreshListed(Component& c) {
    const bool listed = c.started_ && c.enabledState_ && !c.destroyed_ && c.registered_;
    if (listed == c.listed_) return;
    c.listed_ = listed;
    for (auto [hook, list] : {std::pair{kFixedUpdateHook, &fixedUpdates_}, std::pair{kUpdateHook, &updates_},
                              std::pair{kLateUpdateHook, &lateUpdates_}}) {
        // Only the lists of hooks the component has are touched, sparing the others a search and a
        // pointless virtual call each frame.
        if (!(c.frameHooks_ & hook)) continue;
        if (listed)
            Insert(*list, c);
        else
            Remove(*list, c);
    }
}

void Engine::RunPass(HookList& list, void (Component::*hook)()) {
    // A hook may enable, disable, make or destroy components: the list changes under the cursor.
    for (list.cursor = 0; list.cursor < static_cast<std::ptrdiff_t>(list.items.size()); ++list.cursor)
        (list.items[static_cast<std::size_t>(list.cursor)]->*hook)();
    // Back to -1, so that changes between passes leave the cursor alone.
    list.cursor = -1;
}

// The startQueued_ flag keeps a component that is disabled and enabled again before its start from
// being queued twice.
void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStarts_.push_back(&c);
}

void Engine::RunStarts() {
    if (pendingStarts_.empty()) return;
    // Components that become enabled during this pass start in a later frame. The two lists swap
    // their storage back and forth, so queueing and starting allocate nothing once they have grown.
    std::vector<Component*> batch;
    // After both swaps batch holds the queued components and pendingStarts_ has the spare empty
    // storage, so an OnStart that queues more cannot disturb the loop below.
    batch.swap(startBatch_);
    batch.swap(pendingStarts_);
    // Compares order_ alone; the stable sort keeps components of equal order in the sequence they
    // were queued.
    auto earlier = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    // Most batches are in order already; sorting those would only ask for a working buffer.
    if (!std::is_sorted(batch.begin(), batch.end(), earlier)) std::stable_sort(batch.begin(), batch.end(), earlier);
    for (Component* c : batch) {
        c->startQueued_ = false;
        if (c->destroyed_ || c->destroyPending_) continue;
        if (c->started_ || !c->enabledState_) continue; // disabled before its start: queued again on enable
        c->started_ = true;
        // Listed before OnStart runs, so if OnStart disables the component, the refresh that
        // follows finds it and takes it out again.
        RefreshListed(*c);
        c->OnStart();
    }
    batch.clear();
    startBatch_.swap(batch);
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    // Ids begin at 1, so 0 can mean that there was no routine to start.
    if (!h) return 0;
    const RoutineId id = nextRoutine_++;
    // Runs at once up to its first wait.
    h.resume();
    // A routine that finishes without waiting is never stored; its id is still returned, and
    // stopping it later matches nothing.
    if (h.done()) {
        h.destroy();
        return id;
    }
    routines_.push_back(RunningRoutine{id, &owner, h});
    return id;
}

// Only marks the routine. It may be stopping itself, and destroying a coroutine frame while it
// executes is undefined; erasing here would also shift the indices RunRoutines is using.
void Engine::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id) r.stopped = true;
}

void Engine::StopRoutines(Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.stopped = true;
}

void Engine::RunRoutines() {
    // Routines started during this pass have already run to their first wait.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].stopped) continue;
        // The handle is copied out because resuming may start another routine and reallocate
        // routines_, leaving a reference into it dangling.
        Routine::Handle h = routines_[i].handle;
        if (!h.promise().Due()) continue;
        h.resume();
        if (h.done()) routines_[i].stopped = true;
    }
    // Frames are freed in a second walk, when none of the routines resumed above is executing any
    // more.
    for (auto& r : routines_)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// Due times are in game time, so delayed calls stretch with timeScale and wait while it is 0.
void Engine::AddDelayedCall(Component& owner, std::function<void()> call, float seconds) {
    delayed_.push_back(DelayedCall{&owner, clock_.gameTime + seconds, std::move(call)});
}

void Engine::AddDelayedCall(Component& owner, void (Component::*member)(), float seconds) {
    delayed_.push_back(DelayedCall{&owner, clock_.gameTime + seconds, nullptr, false, member});
}

void Engine::CancelDelayedCalls(Component& owner) {
    for (auto& d : delayed_)
        if (d.owner == &owner) d.cancelled = true;
}

void Engine::RunDelayedCalls() {
    // Calls added during this pass lie beyond n and wait for the next frame, even with a delay of
    // 0 seconds.
    const std::size_t n = delayed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (delayed_[i].cancelled || delayed_[i].due > clock_.gameTime + kSlack) continue;
        // Marked before it runs, so the call happens once and the entry is swept out at the end.
        // Entries cancelled by an earlier call in this pass are skipped when their turn comes.
        delayed_[i].cancelled = true;
        if (auto member = delayed_[i].member) {
            (delayed_[i].owner->*member)();
            continue;
        }
        auto call = std::move(delayed_[i].call); // the call may add more
        call();
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
}

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
    return *Place(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* Engine::Instantiate(std::string_view templateName, Transform* parent) {
    return Place(Build(templateName), parent);
}

Engine::Built Engine::Build(std::string_view templateName) {
    Built built;
    std::string error;
    auto doc = Resources::LoadJson(templateName, &error);
    if (!doc) {
        built.errors.push_back(std::move(error));
        return built;
    }
    auto result = TemplateBuilder::Build(*doc, templateName);
    built.errors = std::move(result.errors);
    // More than one root is reported but not fatal: with two roots the first is used and the other
    // is dropped. Only a template without roots leaves object null.
    if (result.roots.size() != 1)
        built.errors.push_back("Template '" + std::string(templateName) +
                               "' must have exactly one root object");
    if (!result.roots.empty()) built.object = std::move(result.roots.front());
    return built;
}

SceneObject* Engine::Place(Built built, Transform* parent) {
    for (const auto& e : built.errors) Log::Error(e);
    if (!built.object) return nullptr;
    return Place(std::move(built.object), parent);
}

SceneObject* Engine::Place(std::unique_ptr<SceneObject> object, Transform* parent) {
    SceneObject* o = object.get();
    if (parent) {
        parent->Owner().AddChild(std::move(object));
        return o;
    } else {
        scenes_->ActiveScene().AddRoot(std::move(object));
        // A root is marked live before RefreshActive; an object placed under a parent is handed to
        // AddChild instead and returns above.
        o->live_ = true;
    }
    o->RefreshActive();
    return o;
}

void Engine::Destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    // Queued without setting destroyPending_, so an object may be queued twice; EndOfFrame skips
    // the second entry because TearDown has set the flag by then.
    destroyObjects_.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.emplace_back(&component);
}

// Goes down the tree disabling and back up destroying: an object's OnDisable hooks run before its
// children are visited, its OnDestroy hooks after them. Loops go by index because hooks may add to
// these vectors.
void Engine::TearDown(SceneObject& object) {
    object.destroyPending_ = true;
    if (object.activeInHierarchy_) {
        object.activeInHierarchy_ = false;
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (c.enabledState_) {
                c.enabledState_ = false;
                RefreshListed(c);
                c.OnDisable();
            }
        }
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) TearDown(*object.children_[i]);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        // Keeps OnDestroy from running twice when a child was queued before its parent and is
        // reached again through the parent. Components whose created_ is unset get no OnDestroy.
        if (c.created_ && !c.destroyed_) {
            c.destroyed_ = true;
            c.OnDestroy();
        }
        c.destroyed_ = true;
        RefreshListed(c);
        StopRoutines(c);
        CancelDelayedCalls(c);
    }
    forgetPending_ = true;
}

// Must run while the destroyed components still exist, since it reads destroyed_ through the raw
// pointers it is about to drop. Stopped routines of living owners are left for RunRoutines.
void Engine::ForgetDestroyed() {
    if (!forgetPending_) return;
    forgetPending_ = false;
    std::erase_if(pendingStarts_, [](Component* c) { return c->destroyed_; });
    for (auto& r : routines_)
        if (r.stopped && r.handle && r.owner->destroyed_) {
            r.handle.destroy();
            r.handle = nullptr;
        }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
}

void Engine::EndOfFrame() {
    // Destruction may queue more destruction; loop until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Ref<SceneObject>> objects;
        // Swapping the queues into locals lets hooks queue further destruction, which the next
        // turn of the loop picks up.
        objects.swap(destroyObjects_);
        std::vector<Ref<Component>> components;
        components.swap(destroyComponents_);

        std::vector<SceneObject*> doomed;
        for (auto& ref : objects) {
            SceneObject* o = ref.Get();
            if (!o || o->destroyPending_) continue;
            TearDown(*o);
            doomed.push_back(o);
        }
        std::vector<Component*> doomedComponents;
        for (auto& ref : components) {
            Component* c = ref.Get();
            // A component whose object is being torn down has had its hooks run there and is freed
            // along with it.
            if (!c || c->destroyed_ || c->owner_->destroyPending_) continue;
            if (c->enabledState_) {
                c->enabledState_ = false;
                RefreshListed(*c);
                c->OnDisable();
            }
            if (c->created_) c->OnDestroy();
            c->destroyed_ = true;
            RefreshListed(*c);
            StopRoutines(*c);
            CancelDelayedCalls(*c);
            forgetPending_ = true;
            doomedComponents.push_back(c);
        }
        // Between the hooks and the freeing: past this point no queue may still point at the
        // components erased below.
        ForgetDestroyed();
        for (Component* c : doomedComponents) {
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (SceneObject* o : doomed) {
            if (o->parent_) {
                auto& siblings = o->parent_->children_;
                std::erase_if(siblings, [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
                SceneObject::HierarchyChanged();
            } else if (o->scene_) {
                o->scene_->TakeRoot(*o);
            }
        }
    }
    scenes_->EndOfFrame();
    // Repeated for components torn down by the scene manager's step just above; it returns at once
    // when there were none.
    ForgetDestroyed();
}

void Destroy(SceneObject& object) { Engine::Current().Destroy(object); }
void Destroy(Component& component) { Engine::Current().Destroy(component); }

} // namespace engine
