/*
 * Turns the two choices into a small JSON object and back. Load hands out the file's choices only
 * when the whole document passes; a missing file returns early, and every other failure runs down
 * to one shared tail that sets the file aside, warns and returns defaults.
 */
#include "game/core/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"

std::filesystem::path Preferences::File() {
    return engine::DataDirectory::Get() / "preferences.json";
}

Preferences Preferences::Load(const std::filesystem::path& file) {
    Preferences p;
    if (!engine::Files::Exists(file)) return p;
    std::string error;
    if (auto bytes = engine::Files::ReadAll(file, error, 64u << 10)) {
        // The last argument turns parse exceptions off, so malformed text arrives as a discarded
        // value and is handled like a wrong shape.
        const auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            error = "it is not a JSON object";
        } else {
            // Each choice on its own: an unknown key is ignored, a wrong value is the error.
            for (auto [key, field] : {std::pair{"sound", &p.sound}, std::pair{"music", &p.music}}) {
                auto it = doc.find(key);
                if (it == doc.end()) continue;
                if (!it->is_boolean()) {
                    error = std::string("\"") + key + "\" is not true or false";
                    break;
                }
                *field = it->get<bool>();
            }
            // The break above leaves only the loop, so the error decides here. With sound false
            // and music 3, the sound choice already stored in p is dropped too.
            if (error.empty()) return p;
        }
    }
    std::string asideError;
    const auto aside = engine::Files::SetAside(file, ".bad", asideError);
    engine::Log::Warning("The preferences file " + file.string() + " could not be read (" + error + ")" +
                         (aside ? "; it is kept as " + aside->string() : "") + "; sound and music are on.");
    // A new object, because p may hold a half-applied file.
    return Preferences{};
}

bool Preferences::Save(const std::filesystem::path& file, std::string& error) const {
    nlohmann::ordered_json doc;
    doc["sound"] = sound;
    doc["music"] = music;
    const std::string text = doc.dump(1) + "\n";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return engine::Files::WriteAtomic(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                      error);
}
