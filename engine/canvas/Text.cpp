#include "engine/canvas/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/CanvasLayout.h"
#include "engine/core/Utf8.h"

namespace engine {
namespace {

// Sizes beyond this are a content mistake; capping keeps a best-fit search short.
constexpr int kLargestSize = 1000;
constexpr float kSlack = 0.01f; // a line exactly as wide as its box fits

struct Glyph {
    char32_t c;
    std::size_t at, length; // bytes in the text
};

// UTF-8 to code points with their place in the text, into a kept list.
void Decode(std::string_view s, std::vector<Glyph>& out) {
    out.clear();
    ForEachCodePoint(s, [&out](char32_t c, std::size_t at, std::size_t length) {
        out.push_back({c, at, length});
    });
}

} // namespace

TextLayout LayoutText(std::string_view text, const FontModel& font, int fontSize, glm::vec2 box, bool wrap,
                      float lineSpacing) {
    TextLayout out;
    LayoutText(text, font, fontSize, box, wrap, lineSpacing, out);
    return out;
}

void LayoutText(std::string_view text, const FontModel& font, int fontSize, glm::vec2 box, bool wrap,
                float lineSpacing, TextLayout& out) {
    std::size_t used = 0; // lines of `out` filled so far; the rest are dropped at the end
    out.fontSize = std::clamp(fontSize, 1, kLargestSize);
    const float size = static_cast<float>(out.fontSize);
    out.lineHeight = size * font.lineHeight * (std::isfinite(lineSpacing) ? lineSpacing : 1.0f);
    out.size = glm::vec2(0.0f);
    out.fits = true;
    if (text.empty()) {
        out.lines.clear();
        return;
    }

    static std::vector<Glyph> glyphs = [] { // kept from layout to layout, with room for long texts
        std::vector<Glyph> room;
        room.reserve(1024);
        return room;
    }();
    Decode(text, glyphs);
    auto addLine = [&](std::size_t from, std::size_t to) { // glyph indices [from, to)
        std::size_t end = to;
        while (end > from && glyphs[end - 1].c == ' ') --end;
        float width = 0;
        for (std::size_t k = from; k < end; ++k) width += font.Advance(glyphs[k].c) * size;
        if (used == out.lines.size()) out.lines.emplace_back();
        TextLayout::Line& line = out.lines[used++];
        if (from < to)
            line.text.assign(
                text.substr(glyphs[from].at, glyphs[to - 1].at + glyphs[to - 1].length - glyphs[from].at));
        else
            line.text.clear();
        line.width = width;
    };

    std::size_t start = 0;     // first glyph of the line being built
    std::size_t lastSpace = 0; // last space in it, when hasSpace
    bool hasSpace = false;
    float width = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const char32_t c = glyphs[i].c;
        if (c == '\n') {
            addLine(start, i);
            start = i + 1;
            width = 0;
            hasSpace = false;
            continue;
        }
        const float w = font.Advance(c) * size;
        // Break at the last space; when the word before this character is itself too long, cut it here.
        while (wrap && i > start && c != ' ' && width + w > box.x + kSlack) {
            if (hasSpace) {
                addLine(start, lastSpace);
                start = lastSpace + 1;
            } else {
                addLine(start, i);
                start = i;
            }
            hasSpace = false;
            width = 0;
            for (std::size_t k = start; k < i; ++k) width += font.Advance(glyphs[k].c) * size;
        }
        width += w;
        if (c == ' ') {
            lastSpace = i;
            hasSpace = true;
        }
    }
    addLine(start, glyphs.size());
    out.lines.resize(used);

    for (const auto& line : out.lines) out.size.x = std::max(out.size.x, line.width);
    out.size.y = out.lineHeight * static_cast<float>(out.lines.size());
    out.fits = out.size.y <= box.y + kSlack && (!wrap || out.size.x <= box.x + kSlack);
}

int BestFitFontSize(std::string_view text, const FontModel& font, int minSize, int maxSize, glm::vec2 box,
                    bool wrap, float lineSpacing) {
    const int low = std::clamp(minSize, 1, kLargestSize);
    const int high = std::clamp(maxSize, low, kLargestSize);
    static TextLayout trial = [] { // kept from try to try, with room for many lines
        TextLayout room;
        room.lines.reserve(16);
        return room;
    }();
    for (int s = high; s > low; --s) {
        LayoutText(text, font, s, box, wrap, lineSpacing, trial);
        if (trial.fits) return s;
    }
    return low;
}

const TextLayout& Text::Layout() {
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const glm::vec2 box = LocalRectOf(sceneObject()).size;
    if (laidOut_ && key_.text == text && key_.font == font && key_.fontSize == fontSize &&
        key_.minSize == minSize && key_.maxSize == maxSize && key_.lineSpacing == lineSpacing &&
        key_.bestFit == bestFit && key_.wrap == wrap && key_.box == box)
        return layout_;
    const FontModel model = FontModels::Find(font);
    const int size =
        bestFit ? BestFitFontSize(text, model, minSize, maxSize, box, wrap, lineSpacing) : fontSize;
    LayoutText(text, model, size, box, wrap, lineSpacing, layout_);
    // Kept in place: the key's texts keep their storage.
    key_.text = text;
    key_.font = font;
    key_.fontSize = fontSize;
    key_.minSize = minSize;
    key_.maxSize = maxSize;
    key_.lineSpacing = lineSpacing;
    key_.bestFit = bestFit;
    key_.wrap = wrap;
    key_.box = box;
    laidOut_ = true;
    return layout_;
}

void Text::OnBuilt() {
    key_.font.reserve(font.size());
    layout_.lines.reserve(4);
    MakeRoomForText(RoomFor(text.size()));
}

void Text::MakeRoomForText(std::size_t length) {
    text.reserve(length);
    key_.text.reserve(length);
    if (layout_.lines.empty()) layout_.lines.emplace_back();
    layout_.lines.front().text.reserve(length);
    lengthToCome_ = std::max(lengthToCome_, length);
}

void Text::MakeRoomForStyle(const std::string& fontName, std::size_t copies) {
    font.reserve(fontName.size());
    key_.font.reserve(fontName.size());
    fontToCome_ = fontName;
    copiesToCome_ = std::max(copiesToCome_, copies);
}

int Text::FontSizeUsedForBestFit() {
    return Layout().fontSize;
}

void Text::Fields(FieldList<Text>& f) {
    f.Add("color", &Text::color)
        .Add("raycastTarget", &Text::raycastTarget)
        .Add("text", &Text::text)
        .Add("font", &Text::font)
        .Add("fontSize", &Text::fontSize)
        .Add("lineSpacing", &Text::lineSpacing)
        .Add("bestFit", &Text::bestFit)
        .Add("minSize", &Text::minSize)
        .Add("maxSize", &Text::maxSize)
        .Add("alignment", &Text::alignment)
        .Add("horizontalOverflow", &Text::horizontalOverflow);
}

} // namespace engine
