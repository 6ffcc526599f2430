#pragma once
#include "engine/canvas/BoundEvent.h"
#include "engine/canvas/PointerHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// A control that runs its onClick event when clicked: pressed and released over the same control. It
// needs a touch target (an image or text with raycastTarget) on its object or below it. A button that is
// not interactable still catches touches but does nothing with them.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    BoundEvent onClick;

    static void Fields(FieldList<Button>& f);

    void OnBuilt() override;
    void OnCreate() override;
    void OnPointerClick(const PointerEvent& e) override;
};

} // namespace engine
