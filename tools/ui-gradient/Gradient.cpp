/*
 * Evaluates colour gradients and converts them to and from JSON. Colour and alpha are separate key
 * lists that go through one shared sampler, so their key times need not match. The sampler relies
 * on keys sorted by time: FromJson sorts them, and code that fills the lists itself must do the
 * same. Reading stops at the first bad field and names it in the error.
 */
#include "Gradient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace StandardAssets {

namespace {

// More keys than any designer sets by hand; a file with more is a mistake.
constexpr std::size_t kMaxKeys = 64;

// Finds the first key at or after t and blends towards it from the key before. Two keys at one
// time make a hard step: with keys at 0, 0.5, 0.5 and 1, t = 0.5 gives the first of the pair, and
// anything above it blends from the second.
template <class Key, class Value>
Value Sample(const std::vector<Key>& keys, float t, Gradient::Mode mode, Value fallback,
             Value (*valueOf)(const Key&)) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return valueOf(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        // Fixed takes the key at the end of the stretch: with keys at 0, 0.5 and 1, t = 0.3 gives
        // the key at 0.5.
        if (mode == Gradient::Mode::Fixed) return valueOf(keys[i]);
        const float span = keys[i].time - keys[i - 1].time;
        // For keys at 0.2 and 0.6, t = 0.3 gives f = 0.1 / 0.4 = 0.25, a quarter of the way to the
        // later key.
        const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
        const Value a = valueOf(keys[i - 1]);
        const Value b = valueOf(keys[i]);
        Value out{};
        for (std::size_t c = 0; c < out.size(); ++c) out[c] = a[c] + (b[c] - a[c]) * f;
        return out;
    }
    return valueOf(keys.back());
}

using Rgb = std::array<float, 3>;
using Alpha = std::array<float, 1>;
Rgb RgbOf(const Gradient::ColorKey& k) {
    return {k.r, k.g, k.b};
}
Alpha AlphaOf(const Gradient::AlphaKey& k) {
    return {k.alpha};
}

bool ReadTime(const nlohmann::json& key, const std::string& where, float& out, std::string& error) {
    const auto it = key.find("time");
    // The type is tested first because get<double>() throws on a value that is not a number.
    if (it == key.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
        it->get<double>() > 1) {
        error = where + ".time: expected a number from 0 to 1";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Sets no error text; the caller knows the field's name and reports it. On failure `out` keeps its
// value.
bool ReadChannel(const nlohmann::json& v, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1)
        return false;
    out = v.get<float>();
    return true;
}

// "#FF8800" becomes 1, 136 / 255 = 0.533 and 0. A failed array may leave the first channels
// already written, so the key must be dropped on false, as FromJson does.
bool ReadColor(const nlohmann::json& v, Gradient::ColorKey& key) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.size() != 7 || s[0] != '#') return false;
        unsigned rgb[3];
        for (int c = 0; c < 3; ++c) {
            const std::string pair = s.substr(1 + 2 * c, 2);
            // Both characters are checked because stoul alone would take a pair like "+5" and
            // would throw on "zz". The cast is needed since isxdigit is undefined for negative
            // char values.
            if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
                !std::isxdigit(static_cast<unsigned char>(pair[1])))
                return false;
            rgb[c] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
        }
        key.r = rgb[0] / 255.0f;
        key.g = rgb[1] / 255.0f;
        key.b = rgb[2] / 255.0f;
        return true;
    }
    return v.is_array() && v.size() == 3 && ReadChannel(v[0], key.r) && ReadChannel(v[1], key.g) &&
           ReadChannel(v[2], key.b);
}

// Stable, so keys with equal times keep their file order, which decides the two sides of a hard
// step.
template <class Key> void SortByTime(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

} // namespace

Gradient::Color Gradient::Evaluate(float t) const {
    const Rgb rgb = Sample<ColorKey, Rgb>(colorKeys, t, mode, {1, 1, 1}, &RgbOf);
    const Alpha alpha = Sample<AlphaKey, Alpha>(alphaKeys, t, mode, {1}, &AlphaOf);
    return {rgb[0], rgb[1], rgb[2], alpha[0]};
}

// Every part is optional: an empty object gives a Blend gradient without keys, which evaluates to
// opaque white.
std::optional<Gradient> Gradient::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "gradient: expected an object with colorKeys and alphaKeys";
        return std::nullopt;
    }
    Gradient g;
    if (const auto mode = j.find("mode"); mode != j.end()) {
        // A mode that is not a string equals neither name and ends in the error as well.
        if (*mode == "Blend")
            g.mode = Mode::Blend;
        else if (*mode == "Fixed")
            g.mode = Mode::Fixed;
        else {
            error = "gradient.mode: expected \"Blend\" or \"Fixed\"";
            return std::nullopt;
        }
    }
    for (const char* list : {"colorKeys", "alphaKeys"}) {
        const auto it = j.find(list);
        if (it == j.end()) continue;
        if (!it->is_array() || it->size() > kMaxKeys) {
            error = std::string("gradient.") + list + ": expected a list of at most " +
                    std::to_string(kMaxKeys) + " keys";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& key = (*it)[i];
            const std::string where = std::string("gradient.") + list + "[" + std::to_string(i) + "]";
            if (!key.is_object()) {
                error = where + ": expected an object";
                return std::nullopt;
            }
            // `list` is a C string, so it is made a std::string to compare the text and not the
            // pointers.
            if (std::string(list) == "colorKeys") {
                ColorKey k;
                if (!ReadTime(key, where, k.time, error)) return std::nullopt;
                if (!key.contains("color") || !ReadColor(key["color"], k)) {
                    error = where + ".color: expected \"#RRGGBB\" or [r, g, b] in 0..1";
                    return std::nullopt;
                }
                g.colorKeys.push_back(k);
            } else {
                AlphaKey k;
                if (!ReadTime(key, where, k.time, error)) return std::nullopt;
                if (!key.contains("alpha") || !ReadChannel(key["alpha"], k.alpha)) {
                    error = where + ".alpha: expected a number from 0 to 1";
                    return std::nullopt;
                }
                g.alphaKeys.push_back(k);
            }
        }
    }
    // Sorting waits until all keys are read, so the index in an error is the key's place in the
    // file.
    SortByTime(g.colorKeys);
    SortByTime(g.alphaKeys);
    return g;
}

// Colours are rounded to 8 bits a channel: 0.5 is written as 80 and reads back as 128 / 255 =
// 0.502. Alpha and times stay numbers and are not rounded that way.
nlohmann::ordered_json Gradient::ToJson() const {
    nlohmann::ordered_json out;
    out["mode"] = mode == Mode::Blend ? "Blend" : "Fixed";
    out["colorKeys"] = nlohmann::ordered_json::array();
    for (const auto& k : colorKeys) {
        // Room for "#", six digits and the closing null. The clamp in `byte` keeps each channel at
        // two digits.
        char hex[8];
        const auto byte = [](float v) {
            return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", byte(k.r), byte(k.g), byte(k.b));
        out["colorKeys"].push_back({{"time", k.time}, {"color", hex}});
    }
    out["alphaKeys"] = nlohmann::ordered_json::array();
    for (const auto& k : alphaKeys) out["alphaKeys"].push_back({{"time", k.time}, {"alpha", k.alpha}});
    return out;
}

} // namespace StandardAssets
