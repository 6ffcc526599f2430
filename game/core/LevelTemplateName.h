#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// A marker a level template can carry to name its number. Nothing in the game reads it; it is there
// for the designers and the developer inspector.
class LevelTemplateName : public engine::Component {
public:
    static engine::Ref<LevelTemplateName> level; // the marker of the level spawned last

    std::int32_t templateName = 0;

    static void Fields(engine::FieldList<LevelTemplateName>& f);

    void OnCreate() override;
};
