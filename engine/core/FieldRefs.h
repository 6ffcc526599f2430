#pragma once
// Reference fields to components: resolved on the object a hierarchy path names.
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace engine::detail {

template <class T> bool AssignReference(SceneObject* object, Ref<T>& out, std::string& error) {
    static_assert(std::is_base_of_v<Component, T>, "references point at objects, transforms or components");
    if (auto* c = object->GetComponent<T>()) {
        out = Ref<T>(c);
        return true;
    }
    error = "no " + TypeRegistry::Get().NameOf(typeid(T)) + " on '" + object->name + "'";
    return false;
}

} // namespace engine::detail
