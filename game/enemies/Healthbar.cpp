#include "game/enemies/Healthbar.h"

#include <charconv>
#include <cmath>

#include "engine/core/Time.h"

void Healthbar::Fields(engine::FieldList<Healthbar>& f) {
    f.Add("back", &Healthbar::back).Add("front", &Healthbar::front).Add("value", &Healthbar::value);
}

void Healthbar::Set(float baseHealth, float currentHealth) {
    if (value) {
        // The shortest text that reads back as the same number: 70, 12.5.
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, currentHealth);
        value->text.assign(text, result.ptr);
    }
    // The toolkit clamps the fill to 0..1 (and takes a fraction that is not a number as 0).
    if (front) front->SetFillAmount(currentHealth / baseHealth);
}

void Healthbar::OnUpdate() {
    if (!back || !front) return;
    const float from = back->FillAmount();
    const float to = front->FillAmount();
    const float step = kTrailSpeed * engine::Time::DeltaTime();
    if (std::abs(to - from) <= step)
        back->SetFillAmount(to);
    else
        back->SetFillAmount(from + (to > from ? step : -step));
}
