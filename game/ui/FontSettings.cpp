/*
 * Builds shared, read-only font settings from a JSON resource and lets other records refer to them
 * by resource name. Load reports problems as text in the caller's list; the codec below calls it
 * and passes each message on to its own read context.
 */
#include "game/ui/FontSettings.h"

#include <cmath>

#include "engine/core/Resources.h"

namespace StandardAssets {

void FontSettings::Fields(engine::FieldList<FontSettings>& f) {
    f.Add("font", &FontSettings::font).Add("fontScaleSize", &FontSettings::fontScaleSize);
}

std::shared_ptr<const FontSettings> FontSettings::Load(std::string_view name,
                                                       std::vector<std::string>& errors) {
    std::string error;
    auto doc = engine::Resources::LoadJson(name, &error);
    if (!doc) {
        errors.push_back("font settings " + std::string(name) + ": " + error);
        return nullptr;
    }
    if (engine::Resources::AssetClass(*doc) != "FontSettings") {
        errors.push_back("font settings " + std::string(name) + ": not a FontSettings asset");
        return nullptr;
    }
    auto settings = std::make_shared<FontSettings>();
    settings->resourceName = std::string(name);
    // An asset without "fields" is accepted and keeps the defaults: no font and a scale of 1.
    if (auto fields = doc->find("fields"); fields != doc->end())
        engine::ReadRecord(*fields, *settings, name, errors);
    // A negative or endless scale leaves every text of the style unreadable.
    if (!std::isfinite(settings->fontScaleSize) || settings->fontScaleSize < 0) {
        errors.push_back("font settings " + std::string(name) + ": fontScaleSize " +
                         std::to_string(settings->fontScaleSize) + " is not a scale of 0 or more; 1 is used");
        // A bad scale is repaired, not rejected, so a non-empty error list does not mean that Load
        // returned null.
        settings->fontScaleSize = 1;
    }
    return settings;
}

} // namespace StandardAssets

void engine::FieldCodec<std::shared_ptr<const StandardAssets::FontSettings>>::Read(
    const json& j, std::shared_ptr<const StandardAssets::FontSettings>& out, const ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected the resource name of a FontSettings asset, or null");
        // A value of the wrong type leaves out as it was, while null clears it and a failed load
        // below sets it to null.
        return;
    }
    std::vector<std::string> errors;
    out = StandardAssets::FontSettings::Load(j.get<std::string>(), errors);
    for (const auto& e : errors) ctx.Error(e);
}
