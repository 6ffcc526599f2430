/*
 * Reads TrueType files through stb_truetype and gives their metrics in ems and their glyphs as
 * distance pictures. A font name is first turned into a file, among the resources or the system's
 * DejaVu fonts, and that file is loaded once and shared by the names that lead to it. Loading
 * hands out a face only after its size information has been checked, so the metric methods do no
 * checks of their own.
 */
#include "engine/render/FontFace.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/ImageFile.h"

namespace engine {
namespace fs = std::filesystem;

// Defined here so the header needs no stb_truetype; the destructor is defaulted further down for
// the same reason, where this type is complete.
struct FontFace::Info {
    stbtt_fontinfo font{};
};

std::shared_ptr<const FontFace> FontFace::Load(const fs::path& file, std::string& error) {
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    if (ec) {
        error = "cannot read the font " + file.string() + ": " + ec.message();
        return nullptr;
    }
    // Checked before the buffer is sized, so a huge file is refused without asking for its memory.
    if (bytes == 0 || bytes > kMaxFileBytes) {
        error = "the font " + file.string() + " has " + std::to_string(bytes) + " bytes; it is no font";
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace());
    face->file_ = file;
    face->data_.resize(static_cast<std::size_t>(bytes));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(face->data_.data()), static_cast<std::streamsize>(bytes))) {
        error = "cannot read the font " + file.string();
        return nullptr;
    }
    face->info_ = std::make_unique<Info>();
    const int offset = stbtt_GetFontOffsetForIndex(face->data_.data(), 0);
    // stb_truetype keeps a pointer to these bytes instead of copying them, so data_ must neither
    // be resized nor freed while info_ is in use.
    if (offset < 0 || !stbtt_InitFont(&face->info_->font, face->data_.data(), offset)) {
        error = file.string() + " is not a TrueType font";
        return nullptr;
    }
    // The scale for one pixel to the em turns font units into ems: with 2048 units to the em, an
    // advance of 1024 becomes 0.5.
    face->unitsToEm_ = stbtt_ScaleForMappingEmToPixels(&face->info_->font, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info_->font, &ascent, &descent, &gap);
    face->ascent_ = static_cast<float>(ascent) * face->unitsToEm_;
    face->descent_ = static_cast<float>(descent) * face->unitsToEm_;
    // Written as a negation so that a scale that is not a number is refused too.
    if (!(face->unitsToEm_ > 0) || face->ascent_ <= face->descent_) {
        error = file.string() + " has no usable size information";
        return nullptr;
    }
    return face;
}

FontFace::~FontFace() = default;

int FontFace::GlyphIndex(char32_t c) const {
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(c));
}

float FontFace::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &bearing);
    return static_cast<float>(advance) * unitsToEm_;
}

float FontFace::Kerning(int left, int right) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, left, right)) * unitsToEm_;
}

float FontFace::LineWidth(std::u32string_view text) const {
    float width = 0;
    // -1 stands for no glyph yet; 0 will not do, as it is the index of the missing glyph, which
    // has an advance like others.
    int previous = -1;
    for (char32_t c : text) {
        const int g = GlyphIndex(c);
        if (previous >= 0) width += Kerning(previous, g);
        width += Advance(g);
        previous = g;
    }
    return width;
}

// Each pixel away from the outline changes the value by 128 / 6, about 21.3: three pixels outside
// gives 64, and the padding's sixth pixel reaches 0.
FontFace::DistanceGlyph FontFace::Distance(int glyph, float emPixels) const {
    DistanceGlyph out;
    int w = 0, h = 0, x = 0, y = 0;
    unsigned char* pixels =
        stbtt_GetGlyphSDF(&info_->font, stbtt_ScaleForMappingEmToPixels(&info_->font, emPixels), glyph,
                          kDistancePadding, 128, kDistanceScale, &w, &h, &x, &y);
    if (!pixels) return out;
    out.width = w;
    out.height = h;
    out.left = x;
    out.top = y;
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h);
    stbtt_FreeSDF(pixels, nullptr);
    return out;
}

namespace {

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A name that can only be a plain file name: letters, digits and dashes.
bool PlainFileStem(std::string_view name) {
    // Without dots and slashes the name cannot lead out of the folder it is joined to.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// The words are matched with their case, and "Mono" wins over "Serif" and "Condensed". "Title
// Serif Bold Italic" gives DejaVuSerif-BoldItalic, while without "Serif" the slanted style is
// spelled Oblique: DejaVuSans-BoldOblique.
std::string GuessedDejaVu(std::string_view name) {
    std::string family = "DejaVuSans";
    if (Has(name, "Mono"))
        family = "DejaVuSansMono";
    else if (Has(name, "Serif"))
        family = Has(name, "Condensed") ? "DejaVuSerifCondensed" : "DejaVuSerif";
    else if (Has(name, "Condensed"))
        family = "DejaVuSansCondensed";
    const bool bold = Has(name, "Bold");
    const bool slanted = Has(name, "Oblique") || Has(name, "Italic");
    const bool serif = family.find("Serif") != std::string::npos;
    std::string style;
    if (bold) style = "Bold";
    if (slanted) style += serif ? "Italic" : "Oblique";
    return style.empty() ? family : family + "-" + style;
}

} // namespace

fs::path FontLibrary::FileFor(std::string_view fontName) {
    const fs::path system(kSystemFolder);
    if (!fontName.empty()) {
        // The reason is dropped: a name that leads to no resource is no error here, as the system
        // fonts come next.
        std::string why;
        if (const auto own = ResourceFileWithExtension(fontName, ".ttf", why)) {
            std::error_code ec;
            if (fs::is_regular_file(*own, ec)) return *own;
        }
        if (PlainFileStem(fontName)) {
            const fs::path named = system / (std::string(fontName) + ".ttf");
            std::error_code ec;
            if (fs::is_regular_file(named, ec)) return named;
        }
    }
    // Returned without a look at the disk; a missing file is reported when the face is loaded.
    return system / (GuessedDejaVu(fontName) + ".ttf");
}

std::shared_ptr<const FontFace> FontLibrary::Face(std::string_view fontName) {
    struct Entry {
        std::shared_ptr<const FontFace> face;
        bool tried = false;
    };
    // Keyed by file, so names that share a file share a face. `tried` also remembers failures,
    // which keeps a bad font from being read and logged again for each text.
    static std::map<fs::path, Entry> faces;
    const fs::path file = FileFor(fontName);
    Entry& e = faces[file];
    if (!e.tried) {
        e.tried = true;
        std::string error;
        e.face = FontFace::Load(file, error);
        if (!e.face) Log::Error("Texts in the font '" + std::string(fontName) + "' are not drawn: " + error);
    }
    return e.face;
}

} // namespace engine
