#pragma once
#include <glm/vec3.hpp>

#include "engine/canvas/BoundEvent.h"
#include "engine/canvas/PointerHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace StandardAssets {

// A button with a squash: the control shrinks to 87.5 % while pressed and springs back when released,
// at 3 scale units per second of real time. It fires onClick once per click (or once per press with
// callOnHold, or only once ever with singleClick) and gives a light haptic tick. Its object (or one
// below it) needs a touch target: an image or text with raycastTarget.
class ButtonClick : public engine::Component, public engine::PointerHandler {
public:
    bool singleClick = false; // fire at most once for the life of the component
    bool callOnHold = false;  // fire when pressed instead of when clicked
    engine::BoundEvent onClick;

    static void Fields(engine::FieldList<ButtonClick>& f);

    void OnBuilt() override;
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnLateUpdate() override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    void OnPointerClick(const engine::PointerEvent& e) override;

private:
    void CallFunction();

    bool _clickedOnce = false; // never cleared
    bool startAnimate = false;
    bool animateUp = false;
    engine::Transform* tr = nullptr; // this object's transform, taken before the first frame
    glm::vec3 currentScale{1.0f};    // the rest scale, taken at the first press after enabling
    bool firstDown = false;
};

} // namespace StandardAssets
