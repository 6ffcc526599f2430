#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"

namespace engine {

// An interface image: a colour, an optional sprite, a fill amount for bars, and whether it takes
// touches (a touch target blocks touches to everything below it).
class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;        // sprite resource name; empty draws a plain rectangle
    bool raycastTarget = true; // takes touches
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount); // clamped to 0..1

    static void Fields(FieldList<Image>& f);

private:
    float fillAmount_ = 1;
};

} // namespace engine
