/*
 * Turns a JSON asset into the styles that texts look up by slot. Load checks the asset's class,
 * notes in slotFilled which slots carry a value, and only then has ReadRecord fill the members.
 * ForType later consults slotFilled, so a slot without a value gives null instead of a style made
 * of defaults. The order t1, t2, t3, t4, b1 is shared by kSlotNames, slotFilled and the indices in
 * ForType, and has to stay the same in all three.
 */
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

namespace {
constexpr const char* kSlotNames[] = {"t1", "t2", "t3", "t4", "b1"};
}

const TextSettingsData::TextSettings* TextSettingsData::ForType(TextType type) const {
    const TextSettings* style = nullptr;
    int slot = 0;
    switch (type) {
    case TextType::t1:
        style = &t1, slot = 0;
        break;
    case TextType::t2:
        style = &t2, slot = 1;
        break;
    case TextType::t3:
        style = &t3, slot = 2;
        break;
    case TextType::t4:
        style = &t4, slot = 3;
        break;
    case TextType::b1:
        style = &b1, slot = 4;
        break;
    case TextType::none:
        break;
    }
    // The null test comes first: for none, slot is still 0, and slotFilled[0] speaks for t1.
    return style && slotFilled[slot] ? style : nullptr;
}

std::shared_ptr<const TextSettingsData> TextSettingsData::Load(std::string_view name,
                                                               std::vector<std::string>& errors) {
    std::string error;
    auto doc = engine::Resources::LoadJson(name, &error);
    if (!doc) {
        errors.push_back("text styles " + std::string(name) + ": " + error);
        return nullptr;
    }
    if (engine::Resources::AssetClass(*doc) != "TextSettingsData") {
        errors.push_back("text styles " + std::string(name) + ": not a TextSettingsData asset");
        return nullptr;
    }
    auto data = std::make_shared<TextSettingsData>();
    nlohmann::json fields = doc->value("fields", nlohmann::json::object());
    for (std::size_t slot = 0; slot < data->slotFilled.size(); ++slot) {
        const auto it = fields.is_object() ? fields.find(kSlotNames[slot]) : fields.end();
        // Only presence counts here: "t2": {} marks slot 1 as filled, while a missing or null t2
        // leaves it false.
        data->slotFilled[slot] = it != fields.end() && !it->is_null();
        // The null entry goes only after slotFilled has been set from it, since erasing
        // invalidates the iterator; ReadRecord then finds the slot left out.
        if (it != fields.end() && it->is_null()) fields.erase(it);
    }
    engine::ReadRecord(fields, *data, name, errors);
    return data;
}

} // namespace StandardAssets
