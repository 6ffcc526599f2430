// The animation layer's world: every running animator and clip player, advanced once per frame, and the
// per-object registries of animation event handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

// Base of the components the animation system advances (Animator, ClipPlayer). They join the system
// when enabled and leave it when disabled, so a disabled one neither moves nor raises events.
class AnimationComponent : public Component {
public:
    // Moves the animation on by `seconds` of game time (already checked to be finite and >= 0).
    virtual void Advance(float seconds) = 0;

protected:
    void JoinSystem();
    void LeaveSystem();

private:
    friend class AnimationSystem;
    bool joined_ = false;
};

class AnimationSystem : public Service {
public:
    // Made on first use by Engine::GetService; hooks itself into the animation stage of the frame.
    AnimationSystem();

    // Advances every joined component once, in the order they joined. Components that join during the
    // pass (made by an event handler) wait for the next frame.
    void Advance(float seconds);

    void Join(AnimationComponent& component);
    void Leave(AnimationComponent& component);
    std::size_t RunningCount() const;

    // ---- event handlers (used through AnimationEvents) ----
    void AddHandler(SceneObject& object, std::string_view event, Component& owner,
                    std::function<void()> handler);
    void RemoveHandler(SceneObject& object, std::string_view event, const Component& owner);
    void RemoveHandlers(const Component& owner);
    int Raise(SceneObject& object, std::string_view event);

    // Writes a warning or error only the first time its key comes up, so a content mistake shared by a
    // hundred pooled copies shows once.
    void ReportOnce(const std::string& key, const std::string& text, bool error = false);

private:
    struct Handler {
        Ref<Component> owner;
        std::string event;
        std::shared_ptr<const std::function<void()>> call; // shared: a running call outlives its replacing
    };
    struct Registry {
        std::shared_ptr<ObjectHandle> object; // keeps the key's address unique while the entry lives
        std::vector<Handler> handlers;
    };

    void PruneRegistries();

    std::vector<AnimationComponent*> running_;
    bool compact_ = false;
    // Keyed by the object's handle: unordered_map keeps element addresses across rehashing, so a
    // registry stays valid while a handler registers on another object.
    std::unordered_map<const ObjectHandle*, Registry> registries_;
    std::size_t pruneAt_ = 64;
    int raising_ = 0; // nested Raise calls; registries are never erased while one runs
    std::unordered_set<std::string> reported_;
};

} // namespace engine
