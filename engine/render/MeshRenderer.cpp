/*
 * Turns a mesh name into a model and settles the material and colour of its parts. Enabling a
 * renderer lists it in the current RenderWorld and resolves its model; disabling or destroying it
 * takes it off that list. The model is cached beside the name it came from, so `mesh` can be
 * assigned directly.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/render/Highlight.h"
#include "engine/render/RenderWorld.h"

namespace engine {

std::shared_ptr<const Model> MeshRenderer::GetModel() const {
    // A null result is cached too, so a failed name is not looked up again until `mesh` changes.
    if (!resolved_ || resolvedMesh_ != mesh) {
        resolved_ = true;
        resolvedMesh_ = mesh;
        model_ = mesh.empty() ? nullptr : RenderWorld::Current().Models().Find(mesh);
    }
    return model_;
}

bool MeshRenderer::SetSharedMaterial(std::string_view materialName) {
    std::string error;
    auto material = MaterialLibrary::Current().Find(materialName, &error);
    if (!material) {
        Log::Error("MeshRenderer on " + HierarchyPath(sceneObject()) + ": " + error);
        return false;
    }
    sharedMaterial = std::move(material);
    return true;
}

const Material& MeshRenderer::MaterialOf(const ModelPart& part) const {
    if (part.material) return *part.material;
    if (sharedMaterial) return *sharedMaterial;
    return Material::Fallback();
}

Color MeshRenderer::DrawColor(const ModelPart& part) const {
    const Color base = MaterialOf(part).color;
    const Highlight* strongest = nullptr;
    float strength = 0;
    for (const auto& ref : highlights_) {
        const Highlight* h = ref.Get();
        if (!h || !h->IsActiveAndEnabled()) continue;
        // Strictly greater, starting from 0: a highlight at strength 0 never tints, and a tie
        // keeps the earlier one. Strengths 0.3, 0.7, 0.7 pick the second.
        if (const float s = h->FlashStrength(); s > strength) {
            strength = s;
            strongest = h;
        }
    }
    return strongest ? strongest->Tint(base) : base;
}

void MeshRenderer::Fields(FieldList<MeshRenderer>& f) {
    f.Add("mesh", &MeshRenderer::mesh).Add("material", &MeshRenderer::sharedMaterial);
}

void MeshRenderer::OnEnable() {
    RenderWorld::Current().Add(*this);
    GetModel(); // a wrong name shows in the log when the renderer appears, not first when drawn
}
void MeshRenderer::OnDisable() {
    RenderWorld::Current().Remove(*this);
}
void MeshRenderer::OnDestroy() {
    // Harmless after OnDisable: removing a renderer that is not listed changes nothing.
    RenderWorld::Current().Remove(*this);
}

} // namespace engine
