#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// A prop on the road that the car drives through: its trigger volume swaps the intact look for the
// broken one when the car enters. It never mends during the level.
class Breakable : public engine::Component {
public:
    engine::Ref<engine::SceneObject> normal;  // the intact look
    engine::Ref<engine::SceneObject> breaked; // the broken look

    static void Fields(engine::FieldList<Breakable>& f) {
        f.Add("normal", &Breakable::normal).Add("breaked", &Breakable::breaked);
    }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
