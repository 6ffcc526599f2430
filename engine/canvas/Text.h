#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/canvas/FontModel.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/Fields.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
constexpr auto EnumEntries(TextAnchor) {
    using P = std::pair<const char*, TextAnchor>;
    return std::array{P{"UpperLeft", TextAnchor::UpperLeft},       P{"UpperCenter", TextAnchor::UpperCenter},
                      P{"UpperRight", TextAnchor::UpperRight},     P{"MiddleLeft", TextAnchor::MiddleLeft},
                      P{"MiddleCenter", TextAnchor::MiddleCenter}, P{"MiddleRight", TextAnchor::MiddleRight},
                      P{"LowerLeft", TextAnchor::LowerLeft},       P{"LowerCenter", TextAnchor::LowerCenter},
                      P{"LowerRight", TextAnchor::LowerRight}};
}

enum class HorizontalWrapMode { Wrap, Overflow };
constexpr auto EnumEntries(HorizontalWrapMode) {
    return std::array{std::pair{"Wrap", HorizontalWrapMode::Wrap},
                      std::pair{"Overflow", HorizontalWrapMode::Overflow}};
}

// A text broken into lines for a box. Sizes are in the box's units (canvas units for a text on a canvas).
struct TextLayout {
    struct Line {
        std::string text;
        float width = 0; // without trailing spaces
    };
    int fontSize = 0;
    float lineHeight = 0; // distance between baselines
    std::vector<Line> lines;
    glm::vec2 size{0.0f}; // widest line, lines × lineHeight
    bool fits = true;     // within the box (the width only counts when wrapping)
};

// Breaks a text into lines: at line feeds, and with wrapping at the last space that keeps a line inside
// the box width (a word longer than the box is cut between characters).
TextLayout LayoutText(std::string_view text, const FontModel& font, int fontSize, glm::vec2 box, bool wrap,
                      float lineSpacing = 1);
// The same into `out`, whose lines keep their storage: laying a text out again allocates only where it
// grew.
void LayoutText(std::string_view text, const FontModel& font, int fontSize, glm::vec2 box, bool wrap,
                float lineSpacing, TextLayout& out);
// The largest size from minSize to maxSize at which the text fits the box; minSize when none does.
int BestFitFontSize(std::string_view text, const FontModel& font, int minSize, int maxSize, glm::vec2 box,
                    bool wrap, float lineSpacing = 1);

// An interface text: what it says, its font and size, how it sits in its rectangle, and best fit, which
// picks the largest size from minSize to maxSize at which the whole text fits the rectangle instead of
// using fontSize. Font sizes are in canvas units.
class Text : public Graphic {
public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }

    std::string text;
    std::string font; // font name; empty for the default face
    int fontSize = 14;
    float lineSpacing = 1;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

    // Lays the text out in its rectangle (again only when the text, its settings or the rectangle changed).
    const TextLayout& Layout();
    // The font size the layout uses: the best-fit choice with bestFit, else fontSize. Lays out first.
    int FontSizeUsedForBestFit();

    static void Fields(FieldList<Text>& f);

    // Makes room for its first layout and for what it may be set to say in play (RoomFor its text, in
    // the text itself, the layout's line and the key's copy), which for a panel first shown in play
    // comes in play.
    void OnBuilt() override;
    // The characters a text of `length` is given room for: a count, a price or a caption filled in play
    // grows (twice as long, or 8 more).
    static std::size_t RoomFor(std::size_t length) { return std::max(2 * length, length + 8); }
    // Room for a text of `length` characters set later (a caption its component fills when shown); the
    // drawer makes its room for as many glyphs.
    void MakeRoomForText(std::size_t length);
    std::size_t LengthToCome() const { return lengthToCome_; }
    // Room for a style given to it later, when it is first shown (in play): the font it sets (empty:
    // none) and the copies its effects will make (a shadow and an outline: 10). The drawer makes its
    // room for the copies ahead as well, and the font's glyphs.
    void MakeRoomForStyle(const std::string& fontName, std::size_t copies);
    std::size_t CopiesToCome() const { return copiesToCome_; }
    const std::string& FontToCome() const { return fontToCome_; }

private:
    struct Key {
        std::string text, font;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float lineSpacing = 0;
        bool bestFit = false, wrap = false;
        glm::vec2 box{0.0f};
        bool operator==(const Key&) const = default;
    };
    Key key_;
    std::size_t copiesToCome_ = 1, lengthToCome_ = 0;
    std::string fontToCome_;
    bool laidOut_ = false;
    TextLayout layout_;
};

} // namespace engine
