/*
 * Readies onClick while the button is built, resolves its bindings at creation, and lets a click
 * through only while interactable, active and enabled.
 */
#include "engine/canvas/Button.h"

namespace engine {

void Button::Fields(FieldList<Button>& f) {
    f.Add("interactable", &Button::interactable).Add("onClick", &Button::onClick);
}

void Button::OnBuilt() {
    onClick.Prepare();
}

void Button::OnCreate() {
    onClick.Resolve(*this, "onClick");
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

} // namespace engine
