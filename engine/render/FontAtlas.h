// One font's glyphs on one texture, as distance pictures made the first time each glyph is drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/FontFace.h"

namespace engine {

class FontAtlas {
public:
    // Glyph pictures are made at this many pixels to the em and scaled to the size drawn.
    static constexpr float kEmPixels = 64;
    static constexpr int kFirstSide = 1024;
    static constexpr int kLargestSide = 4096;

    // Where a glyph sits on the texture and around the pen, in ems.
    struct Glyph {
        bool drawn = false; // false: no outline (a space) or no room left; only its advance counts
        glm::vec2 uvMin{0.0f}, uvMax{0.0f}; // texture corners: uvMin at the picture's top left
        float left = 0, top = 0;            // from the pen on the baseline to the top left; top is above
                                            // the baseline when positive
        float width = 0, height = 0;
    };

    // Needs a current GL context.
    explicit FontAtlas(std::shared_ptr<const FontFace> face);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    const FontFace& Face() const { return *face_; }
    const Glyph& Get(int glyphIndex);
    unsigned Texture() const { return texture_; }
    glm::ivec2 Size() const { return {side_, side_}; }

private:
    struct Placed {
        int x = 0, y = 0, width = 0, height = 0;
        FontFace::DistanceGlyph picture;
    };
    bool Place(int width, int height, int& x, int& y);
    void Grow();
    void Upload(int x, int y, int width, int height);
    Glyph Describe(const Placed& p) const;

    std::shared_ptr<const FontFace> face_;
    unsigned texture_ = 0;
    int side_ = kFirstSide;
    std::vector<std::uint8_t> pixels_; // the texture's copy, for growing it
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::unordered_map<int, Placed> placed_;
    std::unordered_map<int, Glyph> glyphs_;
    bool full_ = false;
};

} // namespace engine
