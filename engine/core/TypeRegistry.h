#pragma once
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

// A component class content can name: how to make one and its designer-set fields.
struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    const FieldSet* fields;
    // The address the field list works on: the component as its own class.
    void* (*fieldsObject)(Component*);
};

// The component classes known to content files, by the name the files use ("LoadFillBar",
// "LoadScript.AsyncLoad"). The program registers the game's classes at start.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T> void Register(std::string name) {
        static const FieldSet none;
        const FieldSet* fields = &none;
        if constexpr (FieldRecord<T>) fields = &FieldsOf<T>();
        Add(ComponentType{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); },
                          fields, [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); }});
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(const std::type_info& type) const;
    // The registered name of a class, or its compiler name when it is not registered.
    std::string NameOf(const std::type_info& type) const;

private:
    void Add(ComponentType type);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

} // namespace engine
