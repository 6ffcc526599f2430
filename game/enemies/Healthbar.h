#pragma once
#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

// A health bar: the front bar shows the health fraction at once, the back bar trails it so that a loss
// shows as a shrinking band, and a text shows the health as a number.
class Healthbar : public engine::Component {
public:
    // How fast the trailing bar follows, in full bars per second of game time.
    static constexpr float kTrailSpeed = 5;

    engine::Ref<engine::Image> back;  // the trailing bar
    engine::Ref<engine::Image> front; // the health fraction
    engine::Ref<engine::Text> value;  // the health as a number

    void Set(float baseHealth, float currentHealth);

    static void Fields(engine::FieldList<Healthbar>& f);

    void OnUpdate() override;
};
