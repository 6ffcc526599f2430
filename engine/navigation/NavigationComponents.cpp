/*
 * Ties each component type to the name content files use, so renaming a string here breaks content
 * that refers to it.
 */
#include "engine/navigation/NavigationComponents.h"

#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavigationAgent.h"
#include "engine/navigation/NavigationSurface.h"

namespace engine {

void RegisterNavigationComponents() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<NavigationSurface>("NavigationSurface");
    registry.Register<NavigationAgent>("NavigationAgent");
}

} // namespace engine
