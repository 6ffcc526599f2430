#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Gradient.h"

namespace StandardAssets {

// The designers' gradient baker: turns a colour gradient into a texture one pixel wide and `quality`
// pixels high, stores it as a PNG among the content's textures and shows it on an interface image of
// a scene. It runs from tools/ (ui-gradient), never in the game.
//
// Its settings are a small JSON file of their own:
//   {"img": {"file": "scenes/game.json", "object": "Canvas/Win"},
//    "gradient": {"mode": "Blend", "colorKeys": [...], "alphaKeys": [...]},
//    "uniqueID": "", "quality": 100}
// The texture is <content>/resources/StandardAssets/Internals/UI Gradient/Textures/<uniqueID>.png, and
// the image's sprite becomes the resource name of that file.
class UIGradientScript {
public:
    // Makes the names of new textures.
    struct GenerateRandom {
        static constexpr std::string_view characters = "abcdefghijklmnopqrstuvwxyz0123456789";
        static constexpr int keyLength = 6;
        static std::string Key(std::mt19937& random);
    };
    // The image the gradient is shown on: a scene or template file of the content, and the object's
    // hierarchy path in it.
    struct ImageRef {
        std::string file;
        std::string object;
    };
    // Where the baker works and reports.
    struct Context {
        std::filesystem::path contentRoot;
        std::ostream* log = nullptr;    // "Create", "SetColor"
        std::ostream* errors = nullptr; // "SA: UIGradientScript: No image found"
        std::mt19937 random{std::random_device{}()};
    };

    static constexpr std::string_view kTextureFolder = "StandardAssets/Internals/UI Gradient/Textures/";
    static constexpr int kMaxQuality = 8192;

    ImageRef img;
    std::vector<std::uint8_t> backgroundTexture; // RGBA, 1 x quality, the first row at the bottom
    Gradient gradient;
    std::string uniqueID; // names the stored file: only the characters of GenerateRandom
    int quality = 100;    // texture height in pixels
    std::string sprite;   // resource name of the baked texture once shown on the image

    // A new name, then bakes.
    bool Refresh(Context& context, std::string& error);
    bool Create(Context& context, std::string& error);
    void Reset() { uniqueID.clear(); }

    // Whether a name is one the baker accepts for a file: 1 to 32 characters of GenerateRandom.
    static bool IsValidID(std::string_view id);

    // The settings file: read (with the field that is wrong on bad input) and written back.
    static std::optional<UIGradientScript> FromJson(const nlohmann::json& j, std::string& error);
    nlohmann::ordered_json ToJson() const;

private:
    bool Init(Context& context, std::string& error);
    bool SetColor(Context& context, nlohmann::ordered_json& image, std::string& error);
    void LoadTexture() {}
};

// A file of the content by its relative path ("scenes/game.json"), refused when the path is absolute,
// has ".", ".." or empty parts or backslashes, or leads outside the content through a link.
std::optional<std::filesystem::path> ContentFile(const std::filesystem::path& root, std::string_view relative,
                                                 std::string& error);

} // namespace StandardAssets
