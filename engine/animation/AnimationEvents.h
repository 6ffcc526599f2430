// Named animation events of an object and the handlers that components register for them.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

// A clip playing on an object (its animator or clip player) raises its events on that object; the
// handlers registered on the object for the event's name run in registration order. A handler belongs
// to a component: it is skipped, and later dropped, once that component is destroyed. One handler per
// component, object and event name: registering again replaces it (safe to do in OnEnable).
// Handlers run whether or not their component is enabled, like any other call made to it.
class AnimationEvents {
public:
    using Handler = std::function<void()>;

    // In OnCreate: AnimationEvents::On(sceneObject(), "Damage", *this, [this] { target->Hit(); });
    static void On(SceneObject& object, std::string_view event, Component& owner, Handler handler);
    // The same with a member function: AnimationEvents::On(sceneObject(), "Shoot", *this,
    // &EventHandler::Shoot).
    template <class C>
    static void On(SceneObject& object, std::string_view event, C& owner, void (C::*fn)()) {
        C* self = &owner;
        On(object, event, static_cast<Component&>(owner), Handler([self, fn] { (self->*fn)(); }));
    }
    // On the owner's own object.
    static void On(Component& owner, std::string_view event, Handler handler) {
        On(owner.sceneObject(), event, owner, std::move(handler));
    }

    static void Off(SceneObject& object, std::string_view event, const Component& owner);
    // Every handler the component registered, on any object.
    static void Off(const Component& owner);

    // Runs the handlers of `event` on `object` as a clip does; returns how many ran.
    static int Raise(SceneObject& object, std::string_view event);
};

} // namespace engine
