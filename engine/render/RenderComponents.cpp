/*
 * Ties each drawing component type to a string in the type registry; content refers to these
 * strings, so changing one breaks files that still use it.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"

namespace engine {

void RegisterRenderComponents() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<Camera>("Camera");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<ParticleEffect>("ParticleEffect");
    r.Register<Highlight>("Highlight");
}

} // namespace engine
