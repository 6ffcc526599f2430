#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Collider;
class Component;

// The per-frame hooks a class overrides; the engine's passes visit only the components that have them.
enum FrameHook : std::uint8_t {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kEveryFrameHook = 7,
};

// The frame hooks of class T, known at compile time. A hook T cannot be asked about (declared protected
// or private on the way down, or overloaded) counts as overridden: such a component is visited, as
// before, and the default does nothing.
template <class T> constexpr std::uint8_t FrameHooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (requires { &T::OnFixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>)
            hooks |= kFixedUpdateHook;
    } else {
        hooks |= kFixedUpdateHook;
    }
    if constexpr (requires { &T::OnUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) hooks |= kUpdateHook;
    } else {
        hooks |= kUpdateHook;
    }
    if constexpr (requires { &T::OnLateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
            hooks |= kLateUpdateHook;
    } else {
        hooks |= kLateUpdateHook;
    }
    return hooks;
}

// Base of every behaviour on a scene object. The engine calls the hooks at fixed moments of a frame;
// a component never calls them itself.
class Component : public Object {
public:
    ~Component() override;

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return enabledState_; }
    bool Started() const { return started_; }

    // Lower runs first, for the per-frame hooks and OnStart. Most classes keep 0.
    virtual int ExecutionOrder() const { return 0; }

    // Starts a timed routine on this component; it runs at once up to its first wait. It stops when
    // this component's object is deactivated or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Calls a member function of this component after `seconds` of game time. Survives deactivation;
    // dies with the component.
    template <class C> void Invoke(void (C::*fn)(), float seconds) {
        static_assert(std::is_base_of_v<Component, C>);
        InvokeMember(static_cast<void (Component::*)()>(fn), seconds);
    }
    void CancelInvokes();

    template <class T> T* GetComponent() const { return owner_->GetComponent<T>(); }

    // The engine's calls into the component.
    // Once a template or scene has built the component, set its fields and resolved its references, on
    // every component it built, active or not, before any creation hook: for making the component's own
    // data ready ahead of play (a pooled object's inactive parts first run OnCreate in play). It must
    // not reach other objects, the scene or the engine.
    virtual void OnBuilt() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class TypeRegistry;

    void InvokeLater(std::function<void()> call, float seconds);
    void InvokeMember(void (Component::*fn)(), float seconds);
    // On an object that is active in the hierarchy: OnCreate if it has not run, then OnEnable if enabled.
    void Awaken();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;      // OnCreate has run
    bool enabledState_ = false; // OnEnable has run and OnDisable not since
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false; // OnDestroy has run
    bool destroyPending_ = false;
    bool registered_ = false; // known to the engine
    bool listed_ = false;     // in the engine's per-hook lists: started and active and enabled
    std::uint8_t frameHooks_ = kEveryFrameHook; // FrameHooksOf the class, set where it is made
    int order_ = 0;                             // ExecutionOrder(), read once when registered
    std::uint64_t serial_ = 0;                  // registration order: breaks ties of order_
};

} // namespace engine
#include "engine/core/FieldRefs.h"
