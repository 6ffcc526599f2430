// Draws the interface toolkit's canvases: images (colour, sprite, fills) and texts (font, size,
// alignment, best fit), each with the shadow and outline effects on its object; the text the player is
// typing into shows a blinking caret after its last character.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/canvas/RectTransform.h"
#include "engine/core/VectorMath.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextCache.h"

namespace engine {

class Canvas;
class Graphic;
class Image;
class SceneObject;
class Text;

class CanvasDrawer {
public:
    // Needs a current GL context; draws through `batch`, which must outlive it.
    explicit CanvasDrawer(SpriteBatch& batch);
    ~CanvasDrawer();
    CanvasDrawer(const CanvasDrawer&) = delete;
    CanvasDrawer& operator=(const CanvasDrawer&) = delete;

    // Draws one canvas entry of the event system's sorted list: the active objects from its own object
    // down, in hierarchy order (an object's graphics before its children). Nested canvases that sort on
    // their own are left to their own entry. The batch must have begun with the projection that turns
    // the canvas's world space into the picture.
    void DrawEntry(Canvas& entry);
    // A new frame, drawn into `viewport` (framebuffer pixels) of its target.
    void BeginFrame(const PixelRect& viewport) { texts_.BeginFrame(viewport); }
    // Draws the texts' pictures that the entries drawn since the batch began need; before the batch
    // draws them.
    void DrawPendingTexts() { texts_.DrawPending(); }
    const TextCache& Texts() const { return texts_; }

    // Makes ready, before a level or scene just built is drawn, what its graphics will need when they
    // are first drawn, shown yet or not: sprites read, fonts and their glyphs made, each text's kept
    // picture given its storage and the drawer's lists their room. BeginRoom, then Room for every image
    // and text and RoomForSprite for every sprite named elsewhere (a tower's picture in the market),
    // then EndRoom, which gives the vertices one run of the interface may come to.
    void BeginRoom();
    void Room(const Image& image);
    void Room(const Text& text);
    void RoomForSprite(const std::string& name) { SpriteTexture(name); }
    std::size_t EndRoom();

    // The texture of a sprite resource, read on first use; 0 when it cannot be read (said once per name).
    unsigned SpriteTexture(const std::string& name);
    // The glyph texture of a text's font; null when the font cannot be read.
    FontAtlas* AtlasFor(const std::string& fontName);
    // The same for a graphic, looked up by name only when its name changed since this drawer last drew it.
    unsigned SpriteTextureOf(const Image& image);
    FontAtlas* AtlasOf(const Text& text);

    // One drawn copy of a graphic: how far it is moved (in the graphic's units) and in which colour
    // (the graphic's own when it has none). Effects add copies below the graphic.
    struct Copy {
        glm::vec2 offset{0.0f};
        bool ownColor = true;
        Color color{1.0f};
    };
    // The copies the enabled shadow and outline effects on an object make, bottom first, the graphic
    // itself last. Each effect copies everything before it: an outline also outlines a shadow.
    static std::vector<Copy> CopiesFor(const SceneObject& object);
    static void CopiesFor(const SceneObject& object, std::vector<Copy>& out);
    // The most copies the effects on an object make, enabled or not.
    static std::size_t MostCopiesFor(const SceneObject& object);

private:
    void DrawTree(SceneObject& object, bool entryRoot);
    void DrawObject(SceneObject& object);
    void DrawImage(Image& image, const Rect& rect, const glm::mat4& toWorld, const std::vector<Copy>& copies);
    void DrawText(Text& text, const Rect& rect, const glm::mat4& toWorld, const std::vector<Copy>& copies);

    // Under another content folder names lead elsewhere: every graphic looks its names up again.
    void FollowContentRoot();
    // The graphic's kept look-up, made afresh when it was made by another drawer, for another name or
    // under another content folder.
    unsigned SpriteTextureByFile(const std::string& name);
    template <class Found>
    std::uintptr_t LookUp(const std::string& name, const Graphic& graphic,
                          std::map<std::string, Found, std::less<>>& byName,
                          Found (CanvasDrawer::*find)(const std::string&));

    SpriteBatch& batch_;
    std::uint64_t number_;    // this drawer's own number for the graphics' kept look-ups
    std::string contentRoot_; // the content folder the kept look-ups were made under
    std::map<std::string, unsigned, std::less<>> sprites_;     // by file; 0: could not be read
    std::map<std::string, unsigned, std::less<>> spriteNames_; // by name, under contentRoot_
    std::map<std::string, FontAtlas*, std::less<>>
        fontNames_; // by name, under contentRoot_; null: unreadable
    std::map<const FontFace*, std::unique_ptr<FontAtlas>> atlases_;

    // Whether a text is the one the player is typing into, with its caret on at this moment.
    static bool ShowsCaret(const Text& text);

    struct GlyphQuad {
        glm::vec2 min, max;     // in the text's units
        glm::vec2 uvMin, uvMax; // uvMin at the glyph picture's top left
        unsigned texture;
        bool glyph; // a glyph's distance picture; else a plain bar (the caret)
    };
    std::vector<GlyphQuad> quads_; // reused from text to text
    std::vector<BatchVertex> textVertices_;
    std::vector<SpriteBatch::Piece> textPieces_;
    TextCache texts_;
    std::vector<Copy> copies_;
    std::vector<glm::vec2> polygon_; // reused from image to image
    std::u32string line_;            // reused from line to line

    // What the graphics looked at since BeginRoom need.
    struct {
        std::vector<TextCache::Room> texts;              // of the texts that may be kept as pictures
        std::size_t quads = 0, vertices = 0, pieces = 0; // the most of one text
        std::size_t run = 0;                             // every graphic's vertices together
    } room_;
};

} // namespace engine
