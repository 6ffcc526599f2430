// Makes the animation components known to content files by name.
#pragma once

namespace engine {

// Registers "Animator" and "ClipPlayer" with their fields in the TypeRegistry. Safe to call again.
void RegisterAnimationComponents();

} // namespace engine
