#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"

namespace engine {

class Highlight;

// Draws a model at its object's transform: a primitive ("Box", "Sphere", "Cylinder", "Capsule",
// "Plane", "Quad") or a model resource ("Models/Car", see Model.h), coloured by a shared material.
// Disabling the component hides it.
class MeshRenderer : public Component, public InstanceCount<MeshRenderer> {
public:
    std::string mesh;                         // what to draw; empty draws nothing
    std::shared_ptr<Material> sharedMaterial; // content field "material"; null draws Material::Fallback()

    // The model `mesh` names, read on first use and again whenever `mesh` changes. Null when the
    // name is empty or wrong (the library logs why, once per name).
    std::shared_ptr<const Model> GetModel() const;

    void SetSharedMaterial(std::shared_ptr<Material> material) { sharedMaterial = std::move(material); }
    // The library's material of that name; false (and the material unchanged) when there is none,
    // with the reason logged.
    bool SetSharedMaterial(std::string_view materialName);

    // The material a part is drawn with: its own, else this renderer's, else the fallback.
    const Material& MaterialOf(const ModelPart& part) const;
    // The colour a part is drawn with this frame: its material's colour, mixed towards the strongest
    // hit flash of the active highlights this renderer belongs to.
    Color DrawColor(const ModelPart& part) const;
    // The highlights that hold this renderer (a part can sit under its own and under its model's).
    const std::vector<Ref<Highlight>>& Highlights() const { return highlights_; }

    static void Fields(FieldList<MeshRenderer>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Highlight;

    mutable std::string resolvedMesh_;
    mutable std::shared_ptr<const Model> model_;
    mutable bool resolved_ = false;
    std::vector<Ref<Highlight>> highlights_;
};

} // namespace engine
