/*
 * Turns the images and texts under a canvas into triangles for the sprite batch, walking the
 * object tree so that parents lie below their children. Effects such as outlines become shifted
 * copies of a graphic, drawn beneath it. Textures and font atlases are made on first use and found
 * again through name maps and a lookup kept in each graphic. BeginRoom, Room for each graphic and
 * EndRoom can run beforehand to load these and size the scratch lists, which the drawing methods
 * reuse from one graphic to the next.
 */
#include "engine/render/CanvasDrawer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/TextEffect.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/render/GLApi.h"
#include "engine/render/ImageFile.h"

namespace engine {
namespace {

// More copies than two effects make would be a content mistake; they are not drawn.
constexpr std::size_t kMaxCopies = 25;
constexpr double kCaretBlink = 1.0; // seconds of real time for one on and off of an input field's caret

// True for a nested canvas with a sorting of its own. DrawTree leaves it out together with
// everything below it, unless it is the entry being drawn.
bool SortsApart(const SceneObject& o) {
    const auto* c = o.GetComponent<Canvas>();
    return c && c->Enabled() && c->overrideSorting && !c->IsRootCanvas();
}

BatchVertex Vertex(const glm::mat4& toWorld, glm::vec2 local, glm::vec2 uv, const Color& color) {
    return {glm::vec3(toWorld * glm::vec4(local, 0.0f, 1.0f)), uv, color};
}

// The alphas multiply: an effect of alpha 0.5 on a graphic of alpha 0.5 is drawn at 0.25.
Color CopyColor(const CanvasDrawer::Copy& copy, const Color& own) {
    if (copy.ownColor) return own;
    // An effect fades with its graphic.
    return {copy.color.r, copy.color.g, copy.color.b, copy.color.a * own.a};
}

} // namespace

namespace {
// A new number is taken for each drawer and each change of content root, so a lookup that a
// graphic kept from an earlier one no longer matches.
std::uint64_t lastDrawerNumber = 0;
}

CanvasDrawer::CanvasDrawer(SpriteBatch& batch) : batch_(batch), number_(++lastDrawerNumber), texts_(batch) {
    // Lists whose largest size the code fixes; the others are sized from what is built (EndRoom).
    copies_.reserve(kMaxCopies);
    polygon_.reserve(Image::kMostCorners);
}

// Needs the GL context that owns the textures to be current. Entries of 0 are pictures that could
// not be loaded.
CanvasDrawer::~CanvasDrawer() {
    for (auto& [name, texture] : sprites_)
        if (texture) glDeleteTextures(1, &texture);
}

std::vector<CanvasDrawer::Copy> CanvasDrawer::CopiesFor(const SceneObject& object) {
    std::vector<Copy> copies;
    CopiesFor(object, copies);
    return copies;
}

// Unlike CopiesFor, this counts disabled effects too, so that one switched on later has been
// allowed for. An outline multiplies the copies by 5 and another effect by 2: an outline and a
// shadow give 10, two outlines 25, and a third outline would pass the limit and ends the count.
std::size_t CanvasDrawer::MostCopiesFor(const SceneObject& object) {
    std::size_t copies = 1;
    for (const auto& c : object.Components()) {
        const auto* effect = ComponentCast<const TextEffect>(c.get());
        if (!effect) continue;
        const std::size_t more = copies * (ComponentCast<const Outline>(effect) ? 5 : 2);
        if (more > kMaxCopies) break;
        copies = more;
    }
    return copies;
}

void CanvasDrawer::CopiesFor(const SceneObject& object, std::vector<Copy>& copies) {
    copies.assign(1, Copy{});
    for (const auto& c : object.Components()) {
        const auto* effect = ComponentCast<const TextEffect>(c.get());
        if (!effect || !effect->Enabled()) continue;
        const glm::vec2 d = effect->effectDistance;
        const bool outline = ComponentCast<const Outline>(effect) != nullptr;
        // An outline uses all four diagonal offsets; other effects use just the first.
        const glm::vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
        const std::size_t count = outline ? 4 : 1;
        const std::size_t before = copies.size();
        // Ends the whole loop: later effects are dropped as well, even one that would still fit.
        if (before * (count + 1) > kMaxCopies) break;
        // Copies of everything so far go below it, in the effect's colour.
        copies.resize(before * (count + 1));
        // The copies so far go to the end because the list is drawn from first to last, which
        // keeps them on top. With 2 copies and an outline the list grows to 10: the old ones land
        // at 8 and 9, and the four shifted pairs fill 0 to 7.
        std::move_backward(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(before),
                           copies.end());
        for (std::size_t k = 0; k < count; ++k)
            for (std::size_t i = 0; i < before; ++i)
                copies[k * before + i] =
                    Copy{copies[count * before + i].offset + offsets[k], false, effect->effectColor};
    }
}

void CanvasDrawer::FollowContentRoot() {
    // Graphics keep pointers to the keys of these maps, and clearing the maps leaves those
    // pointers dangling. The new number must therefore come with the clearing: LookUp compares
    // numbers before it reads the name. Textures and atlases stay, as they are keyed by path and
    // by face.
    if (const std::string& root = Resources::ContentRoot().native(); root != contentRoot_) {
        contentRoot_ = root;
        number_ = ++lastDrawerNumber;
        spriteNames_.clear();
        fontNames_.clear();
    }
}

unsigned CanvasDrawer::SpriteTexture(const std::string& name) {
    FollowContentRoot();
    if (auto it = spriteNames_.find(name); it != spriteNames_.end()) return it->second;
    const unsigned found = SpriteTextureByFile(name);
    // A failed sprite is remembered as 0 too, so it is not searched for again at each draw.
    spriteNames_.emplace(name, found);
    return found;
}

unsigned CanvasDrawer::SpriteTextureByFile(const std::string& name) {
    // Known by where the name leads: another content folder may hold another picture of that name.
    const std::string key = (Resources::ContentRoot() / "resources" / name).string();
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    // The entry exists, as 0, before the file is read. If reading fails it stays so, and the error
    // is logged once for a path instead of at every draw.
    unsigned& texture = sprites_[key];
    std::string error;
    const auto file = SpriteFile(name, error);
    const auto picture = file ? ReadPng(*file, error) : std::nullopt;
    if (!picture) {
        Log::Error("Sprite '" + name + "' is drawn as a plain rectangle: " + error);
        return texture;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->rgba.data());
    // The minifying filter set next reads the smaller levels; without them the texture would be
    // incomplete and could not be sampled properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

FontAtlas* CanvasDrawer::AtlasFor(const std::string& fontName) {
    FollowContentRoot();
    if (auto it = fontNames_.find(fontName); it != fontNames_.end()) return it->second;
    FontAtlas* found = nullptr;
    if (const auto face = FontLibrary::Face(fontName)) {
        // Keyed by face, so two names that lead to the same face share one atlas. A name without a
        // face is remembered as null.
        auto& atlas = atlases_[face.get()];
        if (!atlas) atlas = std::make_unique<FontAtlas>(face);
        found = atlas.get();
    }
    fontNames_.emplace(fontName, found);
    return found;
}

// Spares a map search for each graphic at each draw. The graphic keeps the result with the
// drawer's number and a pointer to the map's key, and both must match: a changed sprite or font
// name, or a changed number, leads to a new search. The map's keys do not move when others are
// added, so the pointer holds until the map is cleared.
template <class Found>
std::uintptr_t CanvasDrawer::LookUp(const std::string& name, const Graphic& graphic,
                                    std::map<std::string, Found, std::less<>>& byName,
                                    Found (CanvasDrawer::*find)(const std::string&)) {
    Graphic::DrawLookup& kept = graphic.drawLookup;
    // This path does not check the content root, which is why DrawEntry and BeginRoom do so before
    // any graphic is looked up.
    if (kept.drawer == number_ && *kept.name == name) return kept.found;
    const Found found = (this->*find)(name);
    // Read after the search, since the search may itself notice a new content root and change the
    // number.
    kept.drawer = number_;
    kept.name = &byName.find(name)->first;
    if constexpr (std::is_pointer_v<Found>)
        kept.found = reinterpret_cast<std::uintptr_t>(found);
    else
        kept.found = static_cast<std::uintptr_t>(found);
    return kept.found;
}

unsigned CanvasDrawer::SpriteTextureOf(const Image& image) {
    return static_cast<unsigned>(LookUp(image.sprite, image, spriteNames_, &CanvasDrawer::SpriteTexture));
}

FontAtlas* CanvasDrawer::AtlasOf(const Text& text) {
    return reinterpret_cast<FontAtlas*>(LookUp(text.font, text, fontNames_, &CanvasDrawer::AtlasFor));
}

void CanvasDrawer::DrawEntry(Canvas& entry) {
    FollowContentRoot();
    DrawTree(entry.sceneObject(), true);
}

void CanvasDrawer::BeginRoom() {
    FollowContentRoot();
    room_.texts.clear();
    room_.quads = room_.vertices = room_.pieces = room_.run = 0;
}

void CanvasDrawer::Room(const Image& image) {
    // Called for its effect: the texture is loaded now and the lookup filled, not during the first
    // draw.
    if (!image.sprite.empty()) SpriteTextureOf(image);
    // Its polygon's triangles, in every copy.
    room_.run += 3 * (Image::kMostCorners - 2) * MostCopiesFor(image.sceneObject());
}

void CanvasDrawer::Room(const Text& text) {
    FontAtlas* atlas = AtlasOf(text);
    if (!atlas) return;
    // Its glyphs made now, in its font and in the one its style will give it, room for what it may come
    // to say (Text::RoomFor), and a caret.
    FontAtlas* styled = text.FontToCome().empty() ? nullptr : AtlasFor(text.FontToCome());
    DecodeUtf8(text.text, line_);
    std::size_t glyphs = 0;
    for (char32_t c : line_) {
        // Control characters get no glyph, as in DrawText.
        if (c < 0x20) continue;
        for (FontAtlas* a : {atlas, styled})
            if (a) a->Get(a->Face().GlyphIndex(c));
        ++glyphs;
    }
    const std::size_t quads = std::max(Text::RoomFor(glyphs), text.LengthToCome()) + 1;
    const std::size_t copies = std::max(MostCopiesFor(text.sceneObject()), text.CopiesToCome());
    // A quad is two triangles, so 6 vertices. A copy needs at most one piece for its glyphs and
    // one for its caret: 21 quads in 2 copies reserve 252 vertices and 5 pieces.
    const std::size_t vertices = 6 * quads * copies, pieces = 2 * copies + 1;
    // The scratch lists hold one text at a time, so the largest text decides their size; the run
    // adds up over all graphics.
    room_.quads = std::max(room_.quads, quads);
    room_.vertices = std::max(room_.vertices, vertices);
    room_.pieces = std::max(room_.pieces, pieces);
    room_.run += vertices;
    // Only texts on screen and camera canvases are kept as pictures.
    const Canvas* root = RootCanvasOf(text.sceneObject());
    if (root && root->renderMode != RenderMode::WorldSpace) room_.texts.push_back({&text, vertices, pieces});
}

// Call after the last Room. Returns the vertices counted for all images and texts together, for
// the caller to make room in the batch.
std::size_t CanvasDrawer::EndRoom() {
    quads_.reserve(room_.quads);
    textVertices_.reserve(room_.vertices);
    textPieces_.reserve(room_.pieces);
    texts_.MakeRoom(room_.texts);
    return room_.run;
}

// An object is drawn before its children and these in their order, so later ones cover earlier
// ones. An inactive object ends its whole branch.
void CanvasDrawer::DrawTree(SceneObject& object, bool entryRoot) {
    if (!object.ActiveInHierarchy()) return;
    if (!entryRoot && SortsApart(object)) return;
    DrawObject(object);
    for (const auto& child : object.Children()) DrawTree(*child, false);
}

void CanvasDrawer::DrawObject(SceneObject& object) {
    Rect rect;
    glm::mat4 toWorld(1.0f);
    std::vector<Copy>& copies = copies_;
    bool prepared = false;
    for (const auto& c : object.Components()) {
        auto* image = ComponentCast<Image>(c.get());
        auto* text = image ? nullptr : ComponentCast<Text>(c.get());
        if ((!image && !text) || !c->IsActiveAndEnabled()) continue;
        // Rectangle, matrix and copies belong to the object, so they are worked out once, and not
        // at all for an object without a visible graphic.
        if (!prepared) {
            rect = LocalRectOf(object);
            toWorld = object.transform().LocalToWorld();
            CopiesFor(object, copies);
            prepared = true;
        }
        if (image)
            DrawImage(*image, rect, toWorld, copies);
        else
            DrawText(*text, rect, toWorld, copies);
    }
}

void CanvasDrawer::DrawImage(Image& image, const Rect& rect, const glm::mat4& toWorld,
                             const std::vector<Copy>& copies) {
    if (image.color.a <= 0) return;
    std::vector<glm::vec2>& polygon = polygon_;
    image.VisiblePolygon(rect, polygon);
    if (polygon.size() < 3) return;
    const unsigned texture = image.sprite.empty() ? 0 : SpriteTextureOf(image);
    // The sprite covers the whole rectangle; a fill shows the part of it under the polygon.
    auto uv = [&](glm::vec2 p) {
        return glm::vec2((p.x - rect.min.x) / rect.size.x, 1.0f - (p.y - rect.min.y) / rect.size.y);
    };
    for (const Copy& copy : copies) {
        const Color color = CopyColor(copy, image.color);
        if (color.a <= 0) continue;
        const BatchVertex first = Vertex(toWorld, polygon[0] + copy.offset, uv(polygon[0]), color);
        // A fan around the first corner: 4 corners give the triangles 0-1-2 and 0-2-3. Only
        // positions take the copy's offset; the texture coordinates come from the unshifted
        // corners, so each copy shows the same part of the sprite.
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
            batch_.Triangle(first, Vertex(toWorld, polygon[i] + copy.offset, uv(polygon[i]), color),
                            Vertex(toWorld, polygon[i + 1] + copy.offset, uv(polygon[i + 1]), color),
                            texture);
    }
}

// Places the layout's lines in the rectangle, turns their glyphs and the caret into quads in local
// space, then repeats those quads for every copy as world-space vertices. The result is drawn as
// one kept picture if texts_ has one for it, else as the triangles themselves.
void CanvasDrawer::DrawText(Text& text, const Rect& rect, const glm::mat4& toWorld,
                            const std::vector<Copy>& copies) {
    const bool caret = ShowsCaret(text);
    if ((text.text.empty() && !caret) || text.color.a <= 0) return;
    FontAtlas* atlas = AtlasOf(text);
    if (!atlas) return;
    const FontFace& face = atlas->Face();
    const TextLayout& layout = text.Layout();
    const float size = static_cast<float>(layout.fontSize);
    const int anchor = static_cast<int>(text.alignment);
    // The nine alignments count row by row: 5 is row 1, column 2, so middle right.
    const int row = anchor / 3, column = anchor % 3; // upper, middle, lower; left, centre, right
    const bool wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;

    // An empty text still counts as one line, so that its caret has a place.
    const std::size_t lines = std::max<std::size_t>(layout.lines.size(), 1);
    const float block = layout.lineHeight * static_cast<float>(lines);
    const float top = row == 0   ? rect.Max().y
                      : row == 1 ? rect.Center().y + block * 0.5f
                                 : rect.min.y + block;
    const float ascent = face.Ascent() * size, descent = face.Descent() * size;
    auto baselineOf = [&](std::size_t line) {
        const float lineTop = top - layout.lineHeight * static_cast<float>(line);
        // Centres the font's height in the line. With line height 30, ascent 18 and descent -6, 6
        // are left over, 3 go above, and the baseline lies 21 below the line's top.
        return lineTop - (layout.lineHeight - (ascent - descent)) * 0.5f - ascent;
    };
    auto lineStart = [&](float width) {
        return column == 0 ? rect.min.x : column == 1 ? rect.Center().x - width * 0.5f : rect.Max().x - width;
    };

    quads_.clear();
    glm::vec2 end(lineStart(0), baselineOf(0)); // where the caret stands: after the last character
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        std::u32string& line = line_;
        DecodeUtf8(layout.lines[i].text, line);
        while (!line.empty() && line.back() == U' ') line.pop_back();
        const float baseline = baselineOf(i);
        // The layout broke the lines; the font's own widths place the glyphs. A line the font draws
        // wider than a wrapping box is narrowed to fit it.
        const float width = face.LineWidth(line) * size;
        const float squeeze = wrap && width > rect.size.x && width > 0 ? rect.size.x / width : 1.0f;
        float pen = lineStart(width * squeeze);
        int previous = -1;
        for (char32_t c : line) {
            if (c < 0x20) continue;
            const int g = face.GlyphIndex(c);
            if (previous >= 0) pen += face.Kerning(previous, g) * size * squeeze;
            const FontAtlas::Glyph& glyph = atlas->Get(g);
            // A glyph with nothing to draw makes no quad but still moves the pen.
            if (glyph.drawn) {
                const glm::vec2 min(pen + glyph.left * size * squeeze,
                                    baseline + (glyph.top - glyph.height) * size);
                const glm::vec2 max(min.x + glyph.width * size * squeeze, baseline + glyph.top * size);
                quads_.push_back({min, max, glyph.uvMin, glyph.uvMax, atlas->Texture(), true});
            }
            pen += face.Advance(g) * size * squeeze;
            previous = g;
        }
        end = {pen, baseline};
    }
    if (caret) {
        // At least 2 units wide, so it stays visible in small fonts: size 20 gives 2, size 40
        // gives 2.8. Half its width is left free after the last character.
        const float w = std::max(2.0f, size * 0.07f);
        quads_.push_back({{end.x + w * 0.5f, end.y + descent},
                          {end.x + w * 1.5f, end.y + ascent},
                          {0, 0},
                          {1, 1},
                          0,
                          false});
    }

    // Every copy's quads, bottom first, as the batch draws them.
    std::vector<BatchVertex>& vertices = textVertices_;
    std::vector<SpriteBatch::Piece>& pieces = textPieces_;
    vertices.clear();
    pieces.clear();
    for (const Copy& copy : copies) {
        const Color color = CopyColor(copy, text.color);
        if (color.a <= 0) continue;
        for (const GlyphQuad& q : quads_) {
            const glm::vec2 lo = q.min + copy.offset, hi = q.max + copy.offset;
            const BatchVertex corners[4] = {Vertex(toWorld, lo, {q.uvMin.x, q.uvMax.y}, color),
                                            Vertex(toWorld, {hi.x, lo.y}, {q.uvMax.x, q.uvMax.y}, color),
                                            Vertex(toWorld, hi, {q.uvMax.x, q.uvMin.y}, color),
                                            Vertex(toWorld, {lo.x, hi.y}, {q.uvMin.x, q.uvMin.y}, color)};
            const auto look = q.glyph ? SpriteBatch::Look::Distance : SpriteBatch::Look::Picture;
            // A piece is a run of vertices with one texture and look. Glyphs and caret alternate
            // from copy to copy, and joining only neighbours keeps the drawing order: two glyphs
            // and a caret in 2 copies make pieces of 12, 6, 12 and 6 vertices.
            if (pieces.empty() || pieces.back().texture != q.texture || pieces.back().look != look)
                pieces.push_back({q.texture, look, 0});
            pieces.back().vertices += 6;
            vertices.insert(vertices.end(),
                            {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
        }
    }
    BatchVertex shown[4];
    // When this succeeds, the whole text with its copies and caret is a single quad, whose corners
    // are in shown.
    if (texts_.Find(&text, vertices, pieces, batch_.Projection(), shown)) {
        batch_.Quad(shown, texts_.Texture(), SpriteBatch::Look::Premultiplied);
        return;
    }
    // The pieces cover the vertices without gaps, so a running start is enough to cut out each
    // one's share.
    int first = 0;
    for (const SpriteBatch::Piece& piece : pieces) {
        batch_.Add(std::span(vertices).subspan(static_cast<std::size_t>(first),
                                               static_cast<std::size_t>(piece.vertices)),
                   piece.texture, piece.look);
        first += piece.vertices;
    }
}

bool CanvasDrawer::ShowsCaret(const Text& text) {
    if (!Engine::HasCurrent()) return false;
    const auto* events = Engine::Current().FindService<EventSystem>();
    const InputField* field = events ? events->FocusedField() : nullptr;
    if (!field || field->textComponent.Get() != &text) return false;
    // Blinks: on for half of each second of real time.
    return std::fmod(Time::RealTime(), kCaretBlink) < kCaretBlink * 0.5;
}

} // namespace engine
