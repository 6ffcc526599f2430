#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;

// One call that content binds to an event: an operation, by name, of a component, by its registered
// type name, on an object of the same scene or template. `text` is the argument of an operation that
// takes one.
//   {"target": "Canvas/Panels", "component": "PanelManager", "operation": "StartGame", "text": ""}
struct CallbackBinding {
    Ref<SceneObject> target;
    std::string component;
    std::string operation;
    std::string text;

    static void Fields(FieldList<CallbackBinding>& f);
};

// An event that content fills with bindings (a button's onClick) and code with listeners. The bindings
// are looked up once, when the owning component is created, through the operations its type lists with
// the TypeRegistry; each one that cannot be found is reported in the log with the owner's path, the
// component and the operation, and left out. Invoking calls the found operations in their order, then
// the listeners in theirs.
class BoundEvent {
public:
    using TextCallback = std::function<void(const std::string&)>;

    std::vector<CallbackBinding> bindings;

    // Finds the bindings' targets; `eventName` names the event in the messages ("onClick"). Returns how
    // many bindings were found. Running it again starts afresh.
    int Resolve(const Component& owner, std::string_view eventName);
    // Makes the room Resolve fills ahead of it (the owner's OnBuilt), so that resolving when a panel is
    // first shown in play allocates nothing.
    void Prepare();
    std::size_t ResolvedCount() const { return resolved_ ? resolved_->size() : 0; }

    void AddListener(Callback listener) { AddListener(Listener{std::move(listener), nullptr}); }
    void AddListener(TextCallback listener) { AddListener(Listener{nullptr, std::move(listener)}); }
    void RemoveAllListeners() { listeners_.reset(); }

    void Invoke() const;
    // For events that carry a text (an input field's end of editing): operations that take a text get it
    // unless their binding gives its own, and so do text listeners.
    void Invoke(const std::string& argument) const;

private:
    struct Resolved {
        Ref<Component> component;
        std::function<void(Component&, const std::string&)> call;
        bool takesText = false;
        std::string text;
    };
    struct Listener {
        Callback plain;
        TextCallback withText;
    };
    void Call(const std::string* argument) const;
    void AddListener(Listener listener);

    // Never changed in place: a change makes a new list, so a call that is running keeps the lists it
    // began with (an operation may re-bind its own event) and invoking copies nothing.
    std::shared_ptr<const std::vector<Resolved>> resolved_;
    std::shared_ptr<std::vector<Resolved>> spare_; // made by Prepare, taken by the next Resolve
    std::shared_ptr<const std::vector<Listener>> listeners_;
};

// Content writes a bound event as the list of its bindings.
template <> struct FieldCodec<BoundEvent> {
    static void Read(const json& j, BoundEvent& out, const ReadContext& ctx) {
        FieldCodec<std::vector<CallbackBinding>>::Read(j, out.bindings, ctx);
    }
    static json Write(const BoundEvent& v, const WriteContext& ctx) {
        return FieldCodec<std::vector<CallbackBinding>>::Write(v.bindings, ctx);
    }
};

} // namespace engine
