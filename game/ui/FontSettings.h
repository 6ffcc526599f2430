#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"

namespace StandardAssets {

// A font and the factor applied to the design size of every text that uses it. A data asset: the
// resource {"asset": "FontSettings", "fields": {"font": "DejaVuSans-Bold", "fontScaleSize": 1}}.
class FontSettings {
public:
    std::string font;        // font name as texts use it; empty for none
    float fontScaleSize = 1; // factor on each text's design size

    std::string resourceName; // the resource it was loaded from; not a field

    // Designer-time hooks of the asset; editing a font asset changes nothing else.
    void OnValidate() {}
    void ChangeName() {}

    // Loads the asset named `name`; null, with the reason added to `errors`, when it is missing or not
    // a FontSettings asset.
    static std::shared_ptr<const FontSettings> Load(std::string_view name, std::vector<std::string>& errors);

    static void Fields(engine::FieldList<FontSettings>& f);
};

} // namespace StandardAssets

// A style names its font asset by resource name ("FontSettings/Bold"), or null for none.
template <> struct engine::FieldCodec<std::shared_ptr<const StandardAssets::FontSettings>> {
    static void Read(const json& j, std::shared_ptr<const StandardAssets::FontSettings>& out,
                     const ReadContext& ctx);
    static json Write(const std::shared_ptr<const StandardAssets::FontSettings>& v, const WriteContext&) {
        return v ? json(v->resourceName) : json(nullptr);
    }
};
