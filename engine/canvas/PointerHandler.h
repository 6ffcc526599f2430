#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

// What a control is told about the primary pointer.
struct PointerEvent {
    glm::vec2 position{0.0f};      // pixels, origin at the lower left, y upwards
    glm::vec2 pressPosition{0.0f}; // where the press that this event belongs to began
    int button = 0;
    Ref<SceneObject> hit;     // the touch target under the pointer (an image or text), if any
    Ref<SceneObject> pressed; // the object that received the press
};

// Implemented by components that react to the pointer on an interface control (a button, the game's
// click feedback). The event system sends each event to the object of the topmost touch target under
// the pointer or, when that object has no handler, to its nearest ancestor that has one; every enabled
// handler on that object receives it.
//   down:  the pointer was pressed over the control;
//   up:    the pointer that pressed the control was released, wherever it is now;
//   click: the release happened over the same control that received the press.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

} // namespace engine
