/*
 * Keeps component classes findable by name and by C++ type, with both maps pointing into entries
 * the registry owns.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

ComponentType& TypeRegistry::Add(ComponentType type) {
    // A name registered again overwrites its entry in place, so pointers handed out earlier stay
    // valid and show the new class.
    if (auto it = byName_.find(type.name); it != byName_.end()) {
        // This key is read from the entry itself, so it has to go before the overwrite replaces
        // it.
        byType_.erase(it->second->type);
        *it->second = std::move(type);
        byType_.insert_or_assign(it->second->type, it->second);
        return *it->second;
    }
    types_.push_back(std::make_unique<ComponentType>(std::move(type)));
    ComponentType* t = types_.back().get();
    byName_[t->name] = t;
    byType_.insert_or_assign(t->type, t);
    return *t;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : it->second;
}

std::string TypeRegistry::NameOf(const std::type_info& type) const {
    if (const auto* t = Find(type)) return t->name;
    return type.name();
}

} // namespace engine
