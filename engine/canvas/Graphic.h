#pragma once
#include <cstdint>
#include <string>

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

    // What the drawing layer found for this graphic's resource name (a text's glyph atlas, an image's
    // sprite texture), kept with the name it was found for and the drawer that found it: drawing the
    // same name again needs no look-up by name, no path and no file-system call. Only drawers use it.
    struct DrawLookup {
        std::uint64_t drawer = 0;          // the drawer's own number; 0: nothing found yet
        const std::string* name = nullptr; // the name it was found for, as that drawer keeps it
        std::uintptr_t found = 0;
    };
    mutable DrawLookup drawLookup;
};

} // namespace engine
