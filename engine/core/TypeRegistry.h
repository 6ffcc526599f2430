#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class Component;
template <class T> constexpr std::uint8_t FrameHooksOf(); // Component.h

// An operation of a component that content can bind to an event by name (a button's click): without
// an argument, or with one text argument given in the binding.
struct ComponentOperation {
    std::string name;
    bool takesText = false;
    std::function<void(Component&, const std::string& text)> call;
};

// A component class content can name: how to make one and its designer-set fields.
struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    const FieldSet* fields;
    // The address the field list works on: the component as its own class.
    void* (*fieldsObject)(Component*);
    std::vector<ComponentOperation> operations;

    const ComponentOperation* FindOperation(std::string_view operation) const {
        for (const auto& o : operations)
            if (o.name == operation) return &o;
        return nullptr;
    }
};

// Returned by Register to list the operations content may bind: .Operation("StartGame", &PanelManager::StartGame).
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}
    TypeBuilder& Operation(std::string name, void (T::*fn)()) {
        type_.operations.push_back(ComponentOperation{
            std::move(name), false, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*fn)(const std::string&)) {
        type_.operations.push_back(ComponentOperation{
            std::move(name), true, [fn](Component& c, const std::string& text) { (static_cast<T&>(c).*fn)(text); }});
        return *this;
    }

private:
    ComponentType& type_;
};

// The component classes known to content files, by the name the files use ("LoadFillBar",
// "LoadScript.AsyncLoad"). The program registers the game's classes at start.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T> TypeBuilder<T> Register(std::string name) {
        static const FieldSet none;
        const FieldSet* fields = &none;
        if constexpr (FieldRecord<T>) fields = &FieldsOf<T>();
        return TypeBuilder<T>(
            Add(ComponentType{std::move(name),
                              std::type_index(typeid(T)),
                              [] {
                                  auto c = std::make_unique<T>();
                                  c->frameHooks_ = FrameHooksOf<T>();
                                  return c;
                              },
                              fields,
                              [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); },
                              {}}));
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(const std::type_info& type) const;
    // The registered name of a class, or its compiler name when it is not registered.
    std::string NameOf(const std::type_info& type) const;

private:
    ComponentType& Add(ComponentType type);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

} // namespace engine
