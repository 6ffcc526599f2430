// Fonts for drawing texts: which file a font name leads to, what the faces measure, and how close the
// layout's width model comes to the drawn glyphs.
#include "engine/render/FontFace.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "RenderTestContent.h"
#include "engine/canvas/FontModel.h"
#include "engine/canvas/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

bool SystemFontsThere() {
    std::error_code ec;
    return fs::is_regular_file(fs::path(FontLibrary::kSystemFolder) / "DejaVuSans.ttf", ec);
}

} // namespace

TEST(FontLibrary, NamesLeadToTheirFontFiles) {
    render_test::TempContent content;
    const struct {
        const char* name;
        const char* file; // in the DejaVu folder
    } cases[] = {
        {"", "DejaVuSans.ttf"},
        {"DejaVuSans-Bold", "DejaVuSans-Bold.ttf"},
        {"DejaVuSansMono", "DejaVuSansMono.ttf"},
        {"LilitaOne-Bold", "DejaVuSans-Bold.ttf"}, // not on this machine: the nearest DejaVu face
        {"RobotoMono", "DejaVuSansMono.ttf"},
        {"SerifBoldItalic", "DejaVuSerif-BoldItalic.ttf"},
        {"OpenSansCondensed-BoldOblique", "DejaVuSansCondensed-BoldOblique.ttf"},
        {"../../etc/passwd", "DejaVuSans.ttf"}, // a path is no font name
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontLibrary::FileFor(c.name), fs::path(FontLibrary::kSystemFolder) / c.file) << c.name;
}

TEST(FontLibrary, AFontAmongTheResourcesComesFirst) {
    render_test::TempContent content;
    fs::create_directories(content.Root() / "resources/Fonts");
    std::ofstream(content.Root() / "resources/Fonts/Title.ttf") << "x";
    EXPECT_EQ(FontLibrary::FileFor("Fonts/Title"), content.Root() / "resources/Fonts/Title.ttf");
    EXPECT_EQ(FontLibrary::FileFor("Fonts/Other"), fs::path(FontLibrary::kSystemFolder) / "DejaVuSans.ttf");
}

TEST(FontFace, FilesThatAreNoFontsAreRefusedWithTheReason) {
    render_test::TempContent content;
    std::string error;
    EXPECT_EQ(FontFace::Load(content.Root() / "missing.ttf", error), nullptr);
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    std::ofstream(content.Root() / "text.ttf") << "this is not a font file at all";
    error.clear();
    EXPECT_EQ(FontFace::Load(content.Root() / "text.ttf", error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST(FontFace, DejaVuMeasuresAsTheLayoutExpects) {
    if (!SystemFontsThere()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    for (const char* name : {"", "DejaVuSans-Bold", "DejaVuSansMono"}) {
        const auto face = FontLibrary::Face(name);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_GT(face->Ascent(), 0.8f);
        EXPECT_LT(face->Descent(), -0.1f);
        // The layout's line height holds the face's ascent and descent.
        const FontModel model = FontModels::Find(name);
        EXPECT_NEAR(model.lineHeight, face->Ascent() - face->Descent(), 0.05f) << name;
        // Lines the layout breaks come out about as wide when drawn: never much wider (they would
        // have to be narrowed into their boxes), and not so much narrower that best fit looks small.
        for (const char* text : {"PLAY", "NEXT LEVEL", "Not enough money. You have : 50", "1234567890"}) {
            const float modelled = LayoutText(text, model, 100, {1e6f, 1e6f}, false).size.x;
            const float drawn = face->LineWidth(DecodeUtf8(text)) * 100;
            EXPECT_LT(drawn / modelled, 1.1f) << name << ": " << text;
            EXPECT_GT(drawn / modelled, 0.8f) << name << ": " << text;
        }
    }
}

TEST(FontFace, AGlyphsDistancePictureHasItsOutlineAtTheMiddleValue) {
    if (!SystemFontsThere()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const auto face = FontLibrary::Face("");
    ASSERT_NE(face, nullptr);
    const auto glyph = face->Distance(face->GlyphIndex(U'I'), 64);
    ASSERT_GT(glyph.width, 2 * FontFace::kDistancePadding);
    EXPECT_LT(glyph.top, 0) << "the capital stands above the baseline";
    // Across the middle row: outside, the stem's inside, outside again.
    const int row = glyph.height / 2;
    EXPECT_LT(glyph.pixels[row * glyph.width], 128);
    EXPECT_GT(glyph.pixels[row * glyph.width + glyph.width / 2], 128);
    EXPECT_LT(glyph.pixels[row * glyph.width + glyph.width - 1], 128);
    EXPECT_TRUE(face->Distance(face->GlyphIndex(U' '), 64).pixels.empty()) << "a space has no outline";
}

TEST(DecodeUtf8, BrokenBytesStandForThemselves) {
    EXPECT_EQ(DecodeUtf8("Münze €"), U"Münze €");
    EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD"); // cut short
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "b"),
              U"\uFFFDb"); // no sequence starts so
    EXPECT_EQ(DecodeUtf8("\xE2\x82"
                         "c"),
              U"\uFFFD\uFFFDc");
}
