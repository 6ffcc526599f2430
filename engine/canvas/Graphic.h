#pragma once
#include "engine/core/Component.h"
#include "engine/core/VectorMath.h"

namespace engine {

// Something drawn on an interface canvas inside its object's rectangle: the base of images and texts.
// A graphic with raycastTarget on an enabled component of an active object is a touch target: it takes
// the touches on its rectangle and keeps them from everything drawn below it.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // Whether a touch at this frame would land on this graphic when nothing lies above it.
    bool IsTouchTarget() const { return raycastTarget && IsActiveAndEnabled(); }
};

} // namespace engine
