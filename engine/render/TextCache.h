// Pictures of the interface's texts kept from frame to frame. A text is drawn as many times as its
// effects copy it (a shadow and an outline make ten copies of every glyph), each copy a blended pass
// of distance-picture glyphs; on a software renderer that is most of the interface's cost. A text
// drawn the same way twice in a row is drawn once more into a transparent texture, and from then on
// shown as one rectangle of that texture until anything of it changes: its letters, colours, effects,
// place, size or the target's picture.
//
// The rectangle gives the pixels the glyphs would: the text's picture is drawn with the same
// triangles, aligned to the same pixels (and to the same pairs of pixels, so the glyphs' edge
// widths come out the same), and blended over the target with its colours already multiplied by
// their alpha, which is what blending the copies one after the other comes to (up to rounding).
#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/platform/Letterbox.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

class TextCache {
public:
    static constexpr int kSide = 1024;  // the cache texture's side in pixels
    static constexpr int kForget = 120; // frames after which a text not drawn is forgotten (see MakeRoom)

    // What a text may come to need when it is drawn: its owner (as Find takes it) and room for its
    // triangles' vertices and pieces.
    struct Room {
        const void* owner;
        std::size_t vertices, pieces;
    };

    // Needs a current GL context; draws through `batch`, which must outlive it.
    explicit TextCache(SpriteBatch& batch) : batch_(batch) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // A new frame drawn into `viewport` (framebuffer pixels), where the batch's projections put the
    // interface.
    void BeginFrame(const PixelRect& viewport);

    // A text's triangles (`pieces` over `vertices`) as the batch would draw them now through
    // `projection`. True when `owner` drew exactly these the time before: `quad` is then the
    // rectangle that shows them, to be drawn with Texture() and SpriteBatch::Look::Premultiplied
    // after DrawPending. False: draw the triangles themselves.
    bool Find(const void* owner, std::span<const BatchVertex> vertices,
              std::span<const SpriteBatch::Piece> pieces, const glm::mat4& projection,
              BatchVertex (&quad)[4]);
    // Makes an entry, with room, for every text that may be drawn from now on (those of a level or
    // scene just built, shown or not yet), so that a text first drawn in play finds its storage
    // ready; those entries are kept however long their texts are hidden. The entries of owners not
    // listed are let go.
    void MakeRoom(std::vector<Room>& texts);
    // Draws the pictures found this run that are not in the texture yet; before the batch draws the
    // rectangles that show them. Leaves the target, viewport and scissor as it found them.
    void DrawPending();

    unsigned Texture() const { return texture_; }
    // Texts drawn from the cache since it was made.
    long long Hits() const { return hits_; }

private:
    struct Entry {
        std::vector<BatchVertex> vertices;
        std::vector<SpriteBatch::Piece> pieces;
        glm::mat4 projection{1.0f};
        PixelRect viewport;
        int same = 0;               // times in a row drawn exactly so, up to 2
        std::uint64_t seen = 0;     // the frame it was last drawn in
        std::uint64_t placedIn = 0; // the texture's generation its picture is in; 0: none
        PixelRect target;           // where the picture goes, framebuffer pixels
        int atX = 0, atY = 0;       // the picture's corner in the texture
        bool madeReady = false;     // listed by the last MakeRoom: never forgotten
    };
    using Entries = std::unordered_map<const void*, Entry>;
    bool MakeTexture();
    bool Place(Entry& e);
    // The entry of an owner drawn for the first time, or again after it was forgotten: made from the
    // spare entry whose storage fits its vertices best.
    Entry& Adopt(const void* owner, std::size_t vertices);

    SpriteBatch& batch_;
    unsigned texture_ = 0;                   // read when the texts are shown
    unsigned framebuffer_ = 0, drawing_ = 0; // where the pictures are drawn, then copied from
    bool emptyNext_ = false;                 // the texture is full: it is emptied when the next frame begins
    bool failed_ = false; // the driver cannot draw into the texture: texts are drawn as they are
    std::uint64_t frame_ = 0;
    std::uint64_t generation_ = 1; // grows whenever the texture is emptied
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    PixelRect viewport_;
    Entries entries_;
    std::vector<Entries::node_type> spare_; // forgotten entries, their storage kept for the next texts
    std::vector<Entry*> pending_;
    long long hits_ = 0;
};

} // namespace engine
