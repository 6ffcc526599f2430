#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace StandardAssets {

// A colour gradient as designers set it: colour keys and alpha keys along 0..1, blended between the
// keys (or held: each stretch takes the key at its end) and held beyond the end keys.
struct Gradient {
    enum class Mode { Blend, Fixed };
    struct ColorKey {
        float time = 0;
        float r = 1, g = 1, b = 1;
    };
    struct AlphaKey {
        float time = 0;
        float alpha = 1;
    };
    struct Color {
        float r = 1, g = 1, b = 1, a = 1;
    };

    Mode mode = Mode::Blend;
    std::vector<ColorKey> colorKeys; // by time; none: white
    std::vector<AlphaKey> alphaKeys; // by time; none: opaque

    Color Evaluate(float t) const;

    // {"mode": "Blend", "colorKeys": [{"time": 0, "color": "#FF8800"}, ...],
    //  "alphaKeys": [{"time": 0, "alpha": 1}, ...]}; colours as "#RRGGBB" or [r, g, b] in 0..1.
    // Nothing, with the field that is wrong, on bad input.
    static std::optional<Gradient> FromJson(const nlohmann::json& j, std::string& error);
    nlohmann::ordered_json ToJson() const;
};

} // namespace StandardAssets
