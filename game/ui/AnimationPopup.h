#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"

namespace StandardAssets {

// Pops its object in whenever it is enabled: the scale grows from nothing over 110 % back to the rest
// scale in a quarter second of game time (or follows the designer's own curve). StartPopup(true) plays
// the same pop backwards.
class AnimationPopup : public engine::Component {
public:
    bool reverse = false;
    bool ownCurve = false;    // use scaleCurve as the designer set it
    engine::Curve scaleCurve; // scale factor over t

    void StartPopup(bool reverse);
    bool Animating() const { return startAnimation; }

    static void Fields(engine::FieldList<AnimationPopup>& f);

    // The pop's curve is set when built as well: setting it again when shown (in play) reuses its keys.
    void OnBuilt() override;
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    void SetCurve();
    void PopupAnimation();
    void ResetScale();

    engine::Transform* tr = nullptr; // this object's transform
    glm::vec3 currentScale{1.0f};    // the rest scale, taken when created
    bool startAnimation = false;
    float t = 0; // position on the curve
};

} // namespace StandardAssets
