#include "game/ui/TextSettingsData.h"

#include "engine/core/Resources.h"
#include "game/ui/ConditionalHideAttribute.h"

namespace StandardAssets {

void TextSettingsData::TextSettings::Fields(engine::FieldList<TextSettings>& f) {
    f.Add("fontSettings", &TextSettings::fontSettings)
        .Add("outline", &TextSettings::outline)
        .Add("outlineEffectDistance", &TextSettings::outlineEffectDistance)
        .With(ConditionalHideAttribute("outline", true))
        .Add("outlineEffectColor", &TextSettings::outlineEffectColor)
        .With(ConditionalHideAttribute("outline", true))
        .Add("shadow", &TextSettings::shadow)
        .Add("shadowEffectDistance", &TextSettings::shadowEffectDistance)
        .With(ConditionalHideAttribute("shadow", true))
        .Add("shadowEffectColor", &TextSettings::shadowEffectColor)
        .With(ConditionalHideAttribute("shadow", true));
}

void TextSettingsData::Fields(engine::FieldList<TextSettingsData>& f) {
    f.Add("t1", &TextSettingsData::t1)
        .Add("t2", &TextSettingsData::t2)
        .Add("t3", &TextSettingsData::t3)
        .Add("t4", &TextSettingsData::t4)
        .Add("b1", &TextSettingsData::b1);
}

const TextSettingsData::TextSettings* TextSettingsData::ForType(TextType type) const {
    switch (type) {
    case TextType::t1:
        return &t1;
    case TextType::t2:
        return &t2;
    case TextType::t3:
        return &t3;
    case TextType::t4:
        return &t4;
    case TextType::b1:
        return &b1;
    case TextType::none:
        break;
    }
    return nullptr;
}

std::shared_ptr<const TextSettingsData> TextSettingsData::Load(std::string_view name,
                                                               std::vector<std::string>& errors) {
    std::string error;
    auto doc = engine::Resources::LoadJson(name, &error);
    if (!doc) {
        errors.push_back("text styles " + std::string(name) + ": " + error);
        return nullptr;
    }
    if (!doc->is_object() || doc->value("asset", "") != "TextSettingsData") {
        errors.push_back("text styles " + std::string(name) + ": not a TextSettingsData asset");
        return nullptr;
    }
    auto data = std::make_shared<TextSettingsData>();
    if (auto fields = doc->find("fields"); fields != doc->end())
        engine::ReadRecord(*fields, *data, name, errors);
    return data;
}

} // namespace StandardAssets
