#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// One wall piece of a level's map. A hidden wall still blocks: only its visible part goes.
class Wall : public engine::Component {
public:
    engine::Ref<engine::SceneObject> g1; // the visible part
    bool hide = false;

    // Hides (true) or shows (false) the visible part; the wall object itself stays active.
    void Hide(bool b);

    static void Fields(engine::FieldList<Wall>& f) { f.Add("g1", &Wall::g1).Add("hide", &Wall::hide); }

protected:
    // Content has no editor to run the field hook, so the designer's `hide` is applied when the wall is
    // built.
    void OnCreate() override { Hide(hide); }
};
