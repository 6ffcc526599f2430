/*
 * Packs glyph distance pictures into one square single-channel texture, shelf by shelf, and keeps
 * a copy of the pixels in memory. A look-up that misses makes the picture, finds it a place,
 * doubles the texture while there is no room, then uploads the one rectangle and records its
 * corners. Growing sends the whole copy again and works out the corners of the placed glyphs anew,
 * so corners read before a growth do not fit the texture after it.
 */
#include "engine/render/FontAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/GLApi.h"

namespace engine {
namespace {
constexpr int kGap = 1; // pixels between glyphs, so filtering never reads a neighbour
} // namespace

FontAtlas::FontAtlas(std::shared_ptr<const FontFace> face) : face_(std::move(face)) {
    pixels_.assign(static_cast<std::size_t>(side_) * side_, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side_, side_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The characters of most texts, made at once rather than in the middle of a frame.
    for (char32_t c = 32; c < 127; ++c) Get(face_->GlyphIndex(c));
}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool FontAtlas::Place(int width, int height, int& x, int& y) {
    // The gap is needed on both sides: at a side of 1024 the widest glyph that fits is 1022
    // pixels. Refusing here leaves the shelf as it was.
    if (width + 2 * kGap > side_) return false;
    if (shelfX_ + width + kGap > side_) { // the next shelf
        shelfY_ += shelfHeight_ + kGap;
        shelfX_ = kGap;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + kGap > side_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kGap;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void FontAtlas::Grow() {
    const int old = side_;
    side_ *= 2;
    std::vector<std::uint8_t> bigger(static_cast<std::size_t>(side_) * side_, 0);
    for (int row = 0; row < old; ++row)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * old, old,
                    bigger.begin() + static_cast<std::ptrdiff_t>(row) * side_);
    pixels_.swap(bigger);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side_, side_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
    // The glyphs keep their pixels; their texture corners change with the side.
    for (auto& [index, glyph] : glyphs_)
        if (auto p = placed_.find(index); p != placed_.end()) glyph = Describe(p->second);
    // A shelf that ended at the old edge goes on to the new one.
}

void FontAtlas::Upload(int x, int y, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The source rows lie a whole atlas side apart, not `width`. The 0 put back afterwards is what
    // the full uploads count on.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, side_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE,
                    pixels_.data() + static_cast<std::size_t>(y) * side_ + x);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

FontAtlas::Glyph FontAtlas::Describe(const Placed& p) const {
    Glyph g;
    g.drawn = true;
    const float side = static_cast<float>(side_);
    g.uvMin = {static_cast<float>(p.x) / side, static_cast<float>(p.y) / side};
    g.uvMax = {static_cast<float>(p.x + p.width) / side, static_cast<float>(p.y + p.height) / side};
    g.left = static_cast<float>(p.picture.left) / kEmPixels;
    // The picture counts downwards and the glyph upwards, hence the sign: 48 rows above the
    // baseline is -48 in the picture and 48 / 64 = 0.75 em here.
    g.top = -static_cast<float>(p.picture.top) / kEmPixels;
    g.width = static_cast<float>(p.width) / kEmPixels;
    g.height = static_cast<float>(p.height) / kEmPixels;
    return g;
}

const FontAtlas::Glyph& FontAtlas::Get(int glyphIndex) {
    if (auto it = glyphs_.find(glyphIndex); it != glyphs_.end()) return it->second;
    // Entered before the picture is made, so a glyph without outline or room is remembered as not
    // drawn and is not made again. The reference outlives Grow, which changes entries but adds
    // none.
    Glyph& out = glyphs_[glyphIndex];
    Placed p;
    p.picture = face_->Distance(glyphIndex, kEmPixels);
    p.width = p.picture.width;
    p.height = p.picture.height;
    if (p.width <= 0 || p.height <= 0 || full_) return out;
    // May double more than once, from 1024 to 2048 to 4096. At the largest side the atlas is
    // marked full, which also limits the warning to one.
    while (!Place(p.width, p.height, p.x, p.y)) {
        if (side_ >= kLargestSide) {
            full_ = true;
            Log::Warning("The glyphs of " + face_->File().string() +
                         " fill their texture; later ones are not drawn");
            return out;
        }
        Grow();
    }
    for (int row = 0; row < p.height; ++row)
        std::copy_n(p.picture.pixels.begin() + static_cast<std::ptrdiff_t>(row) * p.width, p.width,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(p.y + row) * side_ + p.x);
    Upload(p.x, p.y, p.width, p.height);
    out = Describe(p);
    p.picture.pixels.clear(); // the atlas holds them now
    placed_.emplace(glyphIndex, std::move(p));
    return out;
}

} // namespace engine
