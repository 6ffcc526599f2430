#pragma once
#include <memory>

#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/ui/TextSettingsData.h"
#include "game/ui/TextType.h"

namespace StandardAssets {

// Gives the interface text on its object one of the shared text styles: the style's font, the design
// size scaled by the font's factor, and the style's shadow and outline with offsets that follow the
// text's size. Applied when created and at every enabling; each application starts from the design
// size, so applying twice is applying once.
class TextScript : public engine::Component {
public:
    int realFontSize = 18; // the design size, before any style scale
    TextType textType = TextType::none;

    // Designer-time hooks: adding or resetting the component takes the text's present size as the
    // design size; editing its fields applies the style again.
    void Reset();
    void OnValidate();

    static void Fields(engine::FieldList<TextScript>& f);

    void OnBuilt() override;
    void OnCreate() override;
    void OnEnable() override;

private:
    void Init();
    const TextSettingsData::TextSettings* GetTextType() const;
    void SetFont(const TextSettingsData::TextSettings& style);
    void CalculateFontSize(const TextSettingsData::TextSettings& style);
    void SetRealFontSize();
    void SetEffect(const TextSettingsData::TextSettings& style);
    void SetShadow(const TextSettingsData::TextSettings& style);
    void SetOutline(const TextSettingsData::TextSettings& style);
    float CalculateEffectDistance();

    engine::Text* text = nullptr; // the text on this object, looked up at each application
    // The effects the first application adds, made when the object was built (a panel first shown in
    // play then allocates nothing for them); empty once added or when the object had its own.
    std::unique_ptr<engine::Component> spareShadow, spareOutline;
};

} // namespace StandardAssets
