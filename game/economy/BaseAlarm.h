#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Text;
} // namespace engine
class Healthbar;

// The base's health on the heads-up display, readable wherever the camera follows the car, and a marker
// at the screen's edge, toward the base, while hits land on it out of sight: from the fourth level on
// the base is often off screen, and a loss must never come without warning.
class BaseAlarm : public engine::Component {
public:
    engine::Ref<Healthbar> source;           // the bar over the base, which the base itself keeps up to date
    engine::Ref<engine::Image> front;        // the HUD's bar: the same fraction
    engine::Ref<engine::Text> value;         // the HUD's number: the same text
    engine::Ref<engine::SceneObject> marker; // shown at the edge toward the base after an unseen hit
    float markerSeconds = 1.5f;              // real time the marker stays after the last unseen hit
    float edgeMargin = 70; // pixels from the screen's edge: inside it the base counts as unseen

    bool MarkerShown() const;

    static void Fields(engine::FieldList<BaseAlarm>& f);

    void OnEnable() override;
    void OnLateUpdate() override;

private:
    // Where the marker goes for a base at `screen` (pixels, origin lower left), or false when the base is
    // in plain view.
    bool EdgePoint(glm::vec2 screen, bool behind, glm::vec2& at) const;

    float lastFill = -1; // the bar's fraction at the last frame; a drop is a hit
    float shownFor = 0;  // real time left to show the marker
};
