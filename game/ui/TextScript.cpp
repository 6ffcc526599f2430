#include "game/ui/TextScript.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/TextEffect.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/SA.h"

namespace StandardAssets {

namespace {
// The size of a text whose effects are the style's distances as given.
constexpr float kReferenceFontSize = 36.0f;
// A font factor gone wild (a typo in the asset) gives a huge but harmless size.
constexpr float kLargestFontSize = 10000.0f;
} // namespace

void TextScript::Fields(engine::FieldList<TextScript>& f) {
    f.Add("realFontSize", &TextScript::realFontSize).Add("textType", &TextScript::textType);
}

void TextScript::OnBuilt() {
    engine::Text* styled = GetComponent<engine::Text>();
    if (!styled) return;
    // The font the style gives it, which comes in play for a panel first shown then.
    const TextSettingsData::TextSettings* style = GetTextType();
    static const std::string none;
    const std::string& fontName = style && style->fontSettings ? style->fontSettings->font : none;
    // b1 texts keep the effects the designer gave them; the others add a shadow and an outline when
    // styled, unless they have them.
    if (textType == TextType::b1) {
        styled->MakeRoomForStyle(fontName, 1);
        return;
    }
    styled->MakeRoomForStyle(fontName, 10);
    const engine::TypeRegistry& types = engine::TypeRegistry::Get();
    std::size_t spares = 0;
    const engine::ComponentType* shadow = types.Find(typeid(engine::Shadow));
    if (shadow && !GetComponent<engine::Shadow>()) {
        spareShadow = shadow->create();
        ++spares;
    }
    const engine::ComponentType* outline = types.Find(typeid(engine::Outline));
    if (outline && !GetComponent<engine::Outline>()) {
        spareOutline = outline->create();
        ++spares;
    }
    sceneObject().ReserveComponents(spares);
}

void TextScript::OnCreate() {
    Init();
}

void TextScript::OnEnable() {
    Init();
}

void TextScript::Reset() {
    text = GetComponent<engine::Text>();
    if (text) realFontSize = text->fontSize;
}

void TextScript::OnValidate() {
    Init();
}

void TextScript::Init() {
    text = GetComponent<engine::Text>();
    if (!text) {
        engine::Log::Warning("SA: TextScript on " + engine::HierarchyPath(sceneObject()) +
                             " has no text to style");
        return;
    }
    SetRealFontSize();
    const TextSettingsData::TextSettings* style = GetTextType();
    if (!style) {
        if (textType != TextType::none) engine::Log::Error("TextSettings null");
        return;
    }
    if (!style->fontSettings) {
        engine::Log::Error("textSettings " + engine::EnumName(textType) + " FontSettings null");
        return;
    }
    if (style->fontSettings->font.empty()) {
        engine::Log::Error("textSettings " + engine::EnumName(textType) + " FontSettings Font null");
        return;
    }
    SetFont(*style);
    CalculateFontSize(*style);
    SetEffect(*style);
}

const TextSettingsData::TextSettings* TextScript::GetTextType() const {
    if (!SA::TextSettingsData) return nullptr;
    return SA::TextSettingsData->ForType(textType);
}

void TextScript::SetFont(const TextSettingsData::TextSettings& style) {
    text->font = style.fontSettings->font;
}

void TextScript::CalculateFontSize(const TextSettingsData::TextSettings& style) {
    const float scaled = style.fontSettings->fontScaleSize * static_cast<float>(realFontSize);
    // Truncated toward zero, like the design size times the factor written down and cut.
    const float size = std::isfinite(scaled) ? std::clamp(scaled, -kLargestFontSize, kLargestFontSize) : 0.0f;
    text->fontSize = static_cast<int>(size);
}

void TextScript::SetRealFontSize() {
    text->fontSize = realFontSize;
}

void TextScript::SetEffect(const TextSettingsData::TextSettings& style) {
    // b1 is the slot for texts whose effects the designer set by hand.
    if (textType == TextType::b1) return;
    SetShadow(style);
    SetOutline(style);
}

void TextScript::SetShadow(const TextSettingsData::TextSettings& style) {
    auto* shadow = GetComponent<engine::Shadow>();
    if (!shadow && spareShadow)
        shadow = &static_cast<engine::Shadow&>(sceneObject().AddComponent(std::move(spareShadow)));
    if (!shadow) shadow = &sceneObject().AddComponent<engine::Shadow>();
    shadow->SetEnabled(style.shadow);
    shadow->effectDistance = style.shadowEffectDistance * CalculateEffectDistance();
    shadow->effectColor = style.shadowEffectColor;
}

void TextScript::SetOutline(const TextSettingsData::TextSettings& style) {
    auto* outline = GetComponent<engine::Outline>();
    if (!outline && spareOutline)
        outline = &static_cast<engine::Outline&>(sceneObject().AddComponent(std::move(spareOutline)));
    if (!outline) outline = &sceneObject().AddComponent<engine::Outline>();
    outline->SetEnabled(style.outline);
    outline->effectDistance = style.outlineEffectDistance * CalculateEffectDistance();
    outline->effectColor = style.outlineEffectColor;
}

float TextScript::CalculateEffectDistance() {
    // A best-fit text is drawn at the size its layout picked, not at its font size.
    const int size = text->bestFit ? text->FontSizeUsedForBestFit() : text->fontSize;
    return static_cast<float>(size) / kReferenceFontSize;
}

} // namespace StandardAssets
