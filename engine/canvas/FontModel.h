#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How wide a font's characters are, for laying texts out without drawing them: a width per kind of
// character (narrow marks and "il", wide "mw", capitals, digits, space, the rest) in ems, scaled for the
// font. Layout only needs the same answer every time and close enough to the drawn text that a best-fit
// size is sensible; the drawing layer can set exact advances per font once it has the font files.
struct FontModel {
    float widthScale = 1;     // 1 for a regular sans face
    float lineHeight = 1.17f; // distance between baselines, in ems
    bool monospace = false;   // every character as wide as monospaceAdvance
    float monospaceAdvance = 0.602f;
    // When set, the advance of a character in ems, used in place of the kinds above.
    std::function<float(char32_t)> advance;

    // Advance of one character at a font size of 1.
    float Advance(char32_t c) const;
};

// The models by font name. A font without its own model is guessed from its name: "Mono" is
// monospaced, "Bold" 10 % wider, "Condensed" 10 % narrower; anything else is a regular sans face.
class FontModels {
public:
    static FontModel Find(std::string_view fontName);
    static void Set(std::string fontName, FontModel model);
    static void Clear();
};

} // namespace engine
