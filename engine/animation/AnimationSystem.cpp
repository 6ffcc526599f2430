/*
 * Runs the animation components once per frame and delivers named events to their handlers.
 * Components join and leave a list that the engine's animation stage walks through Advance;
 * AnimationEvents forwards to the same system, which keeps handlers per object. Handlers may join,
 * leave, register or remove while either loop runs, so removal only blanks an entry, and the
 * actual erasing waits until no loop depends on it.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void AnimationComponent::JoinSystem() {
    if (!joined_) Engine::Current().GetService<AnimationSystem>().Join(*this);
}

void AnimationComponent::LeaveSystem() {
    if (!joined_ || !Engine::HasCurrent()) return;
    // Find, not Get: leaving must not make a system (an engine shutting down).
    if (auto* system = Engine::Current().FindService<AnimationSystem>()) system->Leave(*this);
}

AnimationSystem::AnimationSystem() {
    // The hook captures a plain pointer to this system, so it may run only while the system
    // exists.
    Engine::Current().AddStageHook(Engine::Stage::Animation, [this] { Advance(Time::DeltaTime()); });
}

void AnimationSystem::Advance(float seconds) {
    // A NaN, infinite or negative step counts as 0; components are still advanced, just by no
    // time.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The count is fixed before the loop, so a component that joins during the pass, or leaves and
    // joins again, lands behind it and waits. Slots are read by index because a join can move the
    // vector's storage.
    const std::size_t n = running_.size();
    for (std::size_t i = 0; i < n; ++i) {
        AnimationComponent* c = running_[i]; // a handler may make others leave: their slots turn null
        if (c && c->IsActiveAndEnabled()) c->Advance(seconds);
    }
    if (compact_) {
        std::erase(running_, nullptr);
        compact_ = false;
    }
}

void AnimationSystem::Join(AnimationComponent& component) {
    // Joining twice would advance the component twice per frame.
    if (component.joined_) return;
    component.joined_ = true;
    running_.push_back(&component);
}

void AnimationSystem::Leave(AnimationComponent& component) {
    if (!component.joined_) return;
    component.joined_ = false;
    // Nulled, not erased: Leave may run inside Advance's loop.
    auto it = std::find(running_.begin(), running_.end(), &component);
    if (it != running_.end()) {
        *it = nullptr;
        compact_ = true;
    }
}

std::size_t AnimationSystem::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](auto* c) { return c; }));
}

void AnimationSystem::AddHandler(SceneObject& object, std::string_view event, Component& owner,
                                 std::function<void()> handler) {
    if (!handler) return;
    // Pruning comes before the reference below is taken, since it erases entries, and is put off
    // while a Raise is running because that holds a reference into the map.
    if (raising_ == 0 && registries_.size() >= pruneAt_) PruneRegistries();
    Registry& r = registries_[object.Handle().get()];
    if (!r.object) r.object = object.Handle();
    // Erasing would shift the indices of a running Raise, so handlers without an owner stay until
    // none runs.
    if (raising_ == 0) std::erase_if(r.handlers, [](const Handler& h) { return !h.owner; });
    for (auto& h : r.handlers)
        if (h.owner.Get() == &owner && h.event == event) {
            // Replacing keeps the handler's place in the order. The old function is swapped out,
            // not overwritten, so a handler may replace itself while running.
            h.call = std::make_shared<const std::function<void()>>(std::move(handler));
            return;
        }
    r.handlers.push_back(Handler{Ref<Component>(owner), std::string(event),
                                 std::make_shared<const std::function<void()>>(std::move(handler))});
}

void AnimationSystem::RemoveHandler(SceneObject& object, std::string_view event, const Component& owner) {
    auto it = registries_.find(object.Handle().get());
    if (it == registries_.end()) return;
    // Only the owner is cleared: the list keeps its length, and Raise skips the entry from then
    // on, even later in the same pass.
    for (auto& h : it->second.handlers)
        if (h.owner.Get() == &owner && h.event == event) h.owner.Reset(); // dropped at the next prune
}

void AnimationSystem::RemoveHandlers(const Component& owner) {
    for (auto& [key, r] : registries_)
        for (auto& h : r.handlers)
            if (h.owner.Get() == &owner) h.owner.Reset();
}

int AnimationSystem::Raise(SceneObject& object, std::string_view event) {
    auto it = registries_.find(object.Handle().get());
    if (it == registries_.end()) return 0;
    Registry& r = it->second;
    int called = 0;
    // A count rather than a flag, because a handler may raise another event and the inner call
    // must not end the outer one's protection.
    ++raising_;
    // Index loop over a list that a handler may extend; each call runs from its own share, since the
    // list's storage can move while the handler runs.
    for (std::size_t i = 0; i < r.handlers.size(); ++i) {
        // The size is read anew each round, so a handler added to this object for the same event
        // during the loop runs in this very call.
        if (!r.handlers[i].owner || r.handlers[i].event != event) continue;
        const std::shared_ptr<const std::function<void()>> call = r.handlers[i].call;
        ++called;
        (*call)();
    }
    --raising_;
    return called;
}

void AnimationSystem::PruneRegistries() {
    for (auto it = registries_.begin(); it != registries_.end();) {
        std::erase_if(it->second.handlers, [](const Handler& h) { return !h.owner; });
        if (!it->second.object->target || it->second.handlers.empty())
            it = registries_.erase(it);
        else
            ++it;
    }
    // The threshold grows with what survived, so pruning stays rare: 100 entries left put it at
    // 200, 10 left at 64.
    pruneAt_ = std::max<std::size_t>(64, registries_.size() * 2);
}

void AnimationSystem::ReportOnce(const std::string& key, const std::string& text, bool error) {
    // The key alone decides; a later text under the same key is dropped even if it differs.
    if (!reported_.insert(key).second) return;
    if (error)
        Log::Error(text);
    else
        Log::Warning(text);
}

// ---- AnimationEvents ----

void AnimationEvents::On(SceneObject& object, std::string_view event, Component& owner, Handler handler) {
    Engine::Current().GetService<AnimationSystem>().AddHandler(object, event, owner, std::move(handler));
}

void AnimationEvents::Off(SceneObject& object, std::string_view event, const Component& owner) {
    // Without a system no handler was ever registered, so there is nothing to remove and no reason
    // to create one.
    if (auto* system = Engine::Current().FindService<AnimationSystem>())
        system->RemoveHandler(object, event, owner);
}

void AnimationEvents::Off(const Component& owner) {
    if (auto* system = Engine::Current().FindService<AnimationSystem>()) system->RemoveHandlers(owner);
}

int AnimationEvents::Raise(SceneObject& object, std::string_view event) {
    auto* system = Engine::Current().FindService<AnimationSystem>();
    return system ? system->Raise(object, event) : 0;
}

} // namespace engine
