// Makes the navigation components known to content files by name.
#pragma once

namespace engine {

// Registers "NavigationSurface" and "NavigationAgent" with their fields in the TypeRegistry.
void RegisterNavigationComponents();

} // namespace engine
