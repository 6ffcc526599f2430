/*
 * Connects an event to component operations named in data and to listeners added in code. Resolve
 * turns the names in the bindings into direct calls and must run before Invoke for them to take
 * effect; listeners need no such step. Both forms of Invoke go through Call, which runs the
 * resolved calls first and the listeners after them. A list in use is replaced rather than edited,
 * so a call may change the event while it runs.
 */
#include "engine/canvas/BoundEvent.h"

#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void CallbackBinding::Fields(FieldList<CallbackBinding>& f) {
    f.Add("target", &CallbackBinding::target)
        .Add("component", &CallbackBinding::component)
        .Add("operation", &CallbackBinding::operation)
        .Add("text", &CallbackBinding::text);
}

// Allocates the list ahead of time for the next Resolve, which takes it; a further Resolve without
// another Prepare allocates its own.
void BoundEvent::Prepare() {
    spare_ = std::make_shared<std::vector<Resolved>>();
    spare_->reserve(bindings.size());
}

// Bindings that fail are logged and skipped, so the result can be less than bindings.size(): of
// three bindings with an unknown component in the second, the log names [1] and 2 is returned.
int BoundEvent::Resolve(const Component& owner, std::string_view eventName) {
    auto resolved = spare_ ? std::move(spare_) : std::make_shared<std::vector<Resolved>>();
    resolved->clear();
    resolved_.reset();
    const TypeRegistry& registry = TypeRegistry::Get();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const CallbackBinding& b = bindings[i];
        auto fail = [&](const std::string& why) {
            const std::string where = HierarchyPath(owner.sceneObject()) + ": " +
                                      registry.NameOf(typeid(owner)) + "." + std::string(eventName);
            Log::Error(where + "[" + std::to_string(i) + "]: cannot call " + b.component + "." + b.operation +
                       ": " + why);
        };
        SceneObject* target = b.target.Get();
        if (!target) {
            fail("no target object");
            continue;
        }
        const ComponentType* type = registry.Find(b.component);
        if (!type) {
            fail("unknown component type '" + b.component + "'");
            continue;
        }
        Component* component = nullptr;
        // Only the exact type matches, not one derived from it, and the first such component wins.
        for (const auto& c : target->Components())
            if (std::type_index(typeid(*c)) == type->type) {
                component = c.get();
                break;
            }
        if (!component) {
            fail("no " + b.component + " on '" + HierarchyPath(*target) + "'");
            continue;
        }
        const ComponentOperation* op = type->FindOperation(b.operation);
        if (!op) {
            fail(b.component + " has no operation '" + b.operation + "'");
            continue;
        }
        // The call is copied: the type's list may be registered afresh while this event lives.
        resolved->push_back({Ref<Component>(component), op->call, op->takesText, b.text});
    }
    resolved_ = std::move(resolved);
    return static_cast<int>(resolved_->size());
}

// Adds to a copy, so a Call already running does not reach the new listener.
void BoundEvent::AddListener(Listener listener) {
    auto listeners = listeners_ ? std::make_shared<std::vector<Listener>>(*listeners_)
                                : std::make_shared<std::vector<Listener>>();
    listeners->push_back(std::move(listener));
    listeners_ = std::move(listeners);
}

void BoundEvent::Invoke() const {
    Call(nullptr);
}

void BoundEvent::Invoke(const std::string& argument) const {
    Call(&argument);
}

void BoundEvent::Call(const std::string* argument) const {
    // The lists as they are now: an operation may change this event (a panel re-binding its button)
    // while it runs.
    const auto resolvedNow = resolved_;
    const auto listenersNow = listeners_;
    static const std::vector<Resolved> noCalls;
    static const std::vector<Listener> noListeners;
    const auto& resolved = resolvedNow ? *resolvedNow : noCalls;
    const auto& listeners = listenersNow ? *listenersNow : noListeners;
    for (const auto& r : resolved) {
        Component* c = r.component.Get();
        if (!c || !r.call) continue; // its object was destroyed since
        // The binding's own text wins: with "5" set, an argument of "7" is ignored. With none set,
        // an operation that takes text gets "7", or an empty string when there is no argument.
        const std::string& text = r.takesText && r.text.empty() && argument ? *argument : r.text;
        r.call(*c, text);
    }
    static const std::string none;
    for (const auto& l : listeners) {
        if (l.plain) l.plain();
        if (l.withText) l.withText(argument ? *argument : none);
    }
}

} // namespace engine
