#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstanceCount.h"
#include "engine/core/Ref.h"
#include "engine/core/VectorMath.h"

namespace engine {

class MeshRenderer;

// An outline around every renderer under its object, and a hit flash: the renderers' colours jump
// towards a flash colour and fall back over a short time of game time.
//
// The renderers are collected when the highlight is enabled and again on Refresh(), shown or not:
// the backend draws those that are active and enabled, so hiding and showing parts needs no
// Refresh; adding or removing renderers does.
class Highlight : public Component, public InstanceCount<Highlight> {
public:
    bool outline = true;
    Color outlineColor{1, 1, 1, 1};
    float outlineWidth = 2;       // pixels
    Color flashColor{1, 1, 1, 1}; // alpha: how far the colours move towards it at the hit (0..1)
    float flashDuration = 0.2f;   // seconds of game time from full flash to none; 0 or less: no flash

    // Starts a flash with flashColor and flashDuration; a flash under way starts again from full.
    void HitFlash();
    // A flash of its own colour and duration, leaving the designer's settings as they are.
    void HitFlash(const Color& color, float duration);
    // Collects the renderers under this object again.
    void Refresh();

    // 1 at the moment of the hit, falling linearly to 0 once the flash's duration has passed.
    float FlashAmount() const;
    // How far colours are moved towards the flash colour now: FlashAmount() × the flash colour's alpha.
    float FlashStrength() const;
    // A colour as the flash shows it now (alpha kept).
    Color Tint(const Color& base) const;
    const Color& CurrentFlashColor() const { return currentColor_; }

    // Every renderer on this object and its descendants, shown or hidden, as last collected.
    const std::vector<Ref<MeshRenderer>>& Renderers() const { return renderers_; }

    static void Fields(FieldList<Highlight>& f);

protected:
    void OnBuilt() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Detach();

    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<MeshRenderer*> found_; // Refresh's working list, kept from call to call
    double flashStart_ = 0;            // game time of the last hit
    float currentDuration_ = 0;        // 0: no flash yet
    Color currentColor_{1, 1, 1, 1};
};

} // namespace engine
