#pragma once

namespace engine {

// Makes the drawing components known to content files by name: "Camera", "MeshRenderer",
// "ParticleEffect" and "Highlight", with their designer-set fields.
void RegisterRenderComponents();

} // namespace engine
