#pragma once
#include <memory>
#include <vector>

#include "engine/animation/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Highlight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

// One upgradeable part of a car model (an armour piece, a weapon, a wheel): shown, recoloured, flashed,
// and made to play its clip "pop".
class CarPart : public engine::Component {
public:
    engine::Ref<engine::Highlight> highlight;                 // flashed when the part changes with animation
    std::vector<engine::Ref<engine::ClipPlayer>> anims;       // each plays "pop"
    std::vector<engine::Ref<engine::MeshRenderer>> renderers; // all take the part's material

    // Shows the part; recolours it when `mat` is given; with `animate` flashes it and, when `test` or
    // after its first activation, pops it.
    void Activate(const std::shared_ptr<engine::Material>& mat, bool animate, bool test);
    // Recolours the part (with whatever it is given); with `animate` flashes it and, once it has been
    // activated before, pops it.
    void ChangeMaterial(const std::shared_ptr<engine::Material>& mat, bool animate);

    // The part has been activated at least once.
    bool First() const { return first; }

    static void Fields(engine::FieldList<CarPart>& f) {
        f.Add("highlight", &CarPart::highlight)
            .Add("anims", &CarPart::anims)
            .Add("renderers", &CarPart::renderers);
    }

private:
    void SetMaterial(const std::shared_ptr<engine::Material>& mat);
    void Pop();

    bool first = false;
};
