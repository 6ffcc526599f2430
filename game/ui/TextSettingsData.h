#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Fields.h"
#include "engine/core/VectorMath.h"
#include "game/ui/FontSettings.h"
#include "game/ui/TextType.h"

namespace StandardAssets {

// The five shared text styles: a data asset ({"asset": "TextSettingsData", "fields": {"t1": {...}, ...}})
// that the settings name in uiSettings.textStyles. Changing a style changes every text that uses it.
class TextSettingsData {
public:
    // One style. Effect distances are given for a text of size 36 and follow the text's size.
    class TextSettings {
    public:
        std::shared_ptr<const FontSettings> fontSettings; // font and scale; null for none
        bool outline = false;
        glm::vec2 outlineEffectDistance{2, 2};
        engine::Color outlineEffectColor{0, 0, 0, 1};
        bool shadow = false;
        glm::vec2 shadowEffectDistance{0, -5};
        engine::Color shadowEffectColor{0, 0, 0, 1};

        static void Fields(engine::FieldList<TextSettings>& f);
    };

    TextSettings t1;
    TextSettings t2;
    TextSettings t3;
    TextSettings t4;
    TextSettings b1; // never touches shadow or outline

    // Which of t1, t2, t3, t4 and b1 hold a style. A slot the asset leaves out, or sets to null, holds
    // nothing; a record made in code has all five.
    std::array<bool, 5> slotFilled{true, true, true, true, true};

    // The style of a slot; null for none, for a slot that holds nothing and for any value that is not a
    // slot.
    const TextSettings* ForType(TextType type) const;

    // Loads the asset named `name` with the font assets its styles name. Null, with the reason in
    // `errors`, when it is missing or not a TextSettingsData asset; a broken field or a missing font
    // asset adds its error and leaves the rest loaded.
    static std::shared_ptr<const TextSettingsData> Load(std::string_view name,
                                                        std::vector<std::string>& errors);

    static void Fields(engine::FieldList<TextSettingsData>& f);
};

} // namespace StandardAssets
