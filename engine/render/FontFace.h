// Fonts as the drawing layer uses them: TrueType files read with stb_truetype, their metrics in ems,
// and glyphs as signed-distance pictures that stay sharp at every size a text is drawn at.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Utf8.h"

namespace engine {

// UTF-8 to code points; a byte that starts no valid sequence stands for itself as U+FFFD.

class FontFace {
public:
    // A glyph's distance picture: one byte a pixel, rows from the top; 128 on the outline, more inside.
    struct DistanceGlyph {
        int width = 0, height = 0;
        int left = 0, top = 0; // pixels from the pen position on the baseline to the picture's top left
                               // (top is negative above the baseline, as y grows downwards)
        std::vector<std::uint8_t> pixels;
    };
    // Distance pictures hold this many pixels of edge around each glyph: 128 ± this × kDistanceScale.
    static constexpr int kDistancePadding = 6;
    static constexpr float kDistanceScale = 128.0f / kDistancePadding;
    // Larger files are refused: no font needs that much.
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // Reads a TrueType file; null with the reason when it is missing, too large or not a font.
    static std::shared_ptr<const FontFace> Load(const std::filesystem::path& file, std::string& error);
    ~FontFace();

    const std::filesystem::path& File() const { return file_; }
    // Above the baseline (positive) and below it (negative), in ems.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }

    // The glyph of a character; 0 (the font's "missing" glyph) when it has none.
    int GlyphIndex(char32_t c) const;
    // How far the pen moves after a glyph, and the kerning between two glyphs, in ems.
    float Advance(int glyph) const;
    float Kerning(int left, int right) const;
    // The width of one line of text in ems, kerning included.
    float LineWidth(std::u32string_view text) const;
    // The glyph's distance picture at `emPixels` pixels to the em; empty for glyphs without outline.
    DistanceGlyph Distance(int glyph, float emPixels) const;

private:
    struct Info;
    FontFace() = default;

    std::filesystem::path file_;
    std::vector<unsigned char> data_;
    std::unique_ptr<Info> info_;
    float unitsToEm_ = 0;
    float ascent_ = 0, descent_ = 0;
};

// Where a text's font name leads, first match wins:
//   1. a font file among the resources: "Fonts/Title" is <content>/resources/Fonts/Title.ttf;
//   2. a DejaVu face by its file name ("DejaVuSans-Bold", "DejaVuSansMono");
//   3. the DejaVu face the name's words suggest: "Mono", "Serif", "Condensed", "Bold", "Oblique" or
//      "Italic"; anything else, and the empty name, is DejaVu Sans.
// The DejaVu fonts come from the system (fonts-dejavu-core).
class FontLibrary {
public:
    static constexpr std::string_view kSystemFolder = "/usr/share/fonts/truetype/dejavu";

    static std::filesystem::path FileFor(std::string_view fontName);
    // The face of a font name, read once per file; null when no font could be read (the reason is
    // logged once per file). The face serves for as long as the process runs.
    static std::shared_ptr<const FontFace> Face(std::string_view fontName);
};

} // namespace engine
