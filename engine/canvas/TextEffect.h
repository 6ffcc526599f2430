#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"

namespace engine {

// A drawn effect on the text (or image) of its object: a copy of it in effectColor, offset by
// effectDistance in the text's units. Switched on and off by enabling the component.
class TextEffect : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    glm::vec2 effectDistance{1.0f, -1.0f};
};

// One copy, offset by effectDistance: a drop shadow.
class Shadow : public TextEffect {
public:
    static void Fields(FieldList<Shadow>& f) {
        f.Add("effectColor", &Shadow::effectColor).Add("effectDistance", &Shadow::effectDistance);
    }
};

// Four copies, offset by effectDistance towards each diagonal: an outline. Not a kind of Shadow, so
// looking up the shadow of an object never finds its outline.
class Outline : public TextEffect {
public:
    static void Fields(FieldList<Outline>& f) {
        f.Add("effectColor", &Outline::effectColor).Add("effectDistance", &Outline::effectDistance);
    }
};

} // namespace engine
