#include "engine/canvas/Image.h"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Fields(FieldList<Image>& f) {
    f.Add("color", &Image::color).Add("sprite", &Image::sprite).Add("raycastTarget", &Image::raycastTarget);
    f.Add("fillAmount", &Image::fillAmount_);
}

} // namespace engine
