/*
 * Checks how text is broken into lines and how best fit picks a font size, first through the free
 * LayoutText function and then through a Text component on a canvas box. The wrapping test sets a
 * fixed advance so that widths can be worked out by hand. The best-fit tests change the
 * component's fields or its rectangle between calls and expect the next FontSizeUsedForBestFit
 * call to follow, with no refresh step in between.
 */
#include "engine/canvas/Text.h"

#include <gtest/gtest.h>

#include "CanvasTestKit.h"

using engine::FontModel;
using engine::LayoutText;
using engine::Text;

namespace {

TEST(TextLayout, WrapsAtSpacesAndCutsWordsLongerThanTheBox) {
    FontModel mono;
    mono.monospace = true;
    mono.monospaceAdvance = 0.5f; // 10 units a character at size 20
    // "one two" takes 70 of the 75 units and the whole text would take 130, so the break falls at
    // the second space.
    const auto words = LayoutText("one two three", mono, 20, {75, 1000}, true);
    ASSERT_EQ(words.lines.size(), 2u);
    EXPECT_EQ(words.lines[0].text, "one two");
    EXPECT_FLOAT_EQ(words.lines[0].width, 70); // the space it broke at is left out
    EXPECT_EQ(words.lines[1].text, "three");
    EXPECT_TRUE(words.fits);

    // Three letters take 30 of the 35 units and a fourth would need 40, so ten letters split 3 + 3
    // + 3 + 1.
    const auto longWord = LayoutText("abcdefghij", mono, 20, {35, 1000}, true);
    ASSERT_EQ(longWord.lines.size(), 4u);
    EXPECT_EQ(longWord.lines[0].text, "abc");
    EXPECT_EQ(longWord.lines[3].text, "j");

    const auto feeds = LayoutText("a\n\nb", mono, 20, {1000, 1000}, true);
    EXPECT_EQ(feeds.lines.size(), 3u);

    const auto overflow = LayoutText("one two three", mono, 20, {75, 30}, false);
    EXPECT_EQ(overflow.lines.size(), 1u);
    EXPECT_TRUE(overflow.fits); // without wrapping only the height counts
}

TEST(TextLayout, WiderCharactersTakeMoreRoom) {
    const FontModel sans;
    const float narrow = LayoutText("iiiii", sans, 20, {1000, 100}, true).size.x;
    const float wide = LayoutText("WWWWW", sans, 20, {1000, 100}, true).size.x;
    EXPECT_GT(wide, 2 * narrow);
    EXPECT_GT(LayoutText("iiiii", engine::FontModels::Find("DejaVuSans-Bold"), 20, {1000, 100}, true).size.x,
              narrow);
}

using BestFit = canvas_test::CanvasFixture;

TEST_F(BestFit, ALongTextInASmallBoxGetsASmallerSize) {
    auto& canvas = MakeCanvas();
    auto& label = Box(canvas, "Label", {0, 0}, {200, 60});
    auto& text = label.AddComponent<Text>();
    text.bestFit = true;
    text.minSize = 10;
    text.maxSize = 40;
    text.fontSize = 33;

    text.text = "LEVEL 5";
    const int shortSize = text.FontSizeUsedForBestFit();
    // The short text reaches maxSize; fontSize, set to 33, has no say while bestFit is on.
    EXPECT_EQ(shortSize, 40);

    text.text = "NOT ENOUGH MONEY FOR THIS UPGRADE YET";
    const int longSize = text.FontSizeUsedForBestFit();
    EXPECT_LT(longSize, shortSize);
    EXPECT_GE(longSize, 10);
    EXPECT_TRUE(text.Layout().fits);
    // The largest that fits: one size up no longer does.
    EXPECT_FALSE(LayoutText(text.text, FontModel{}, longSize + 1, {200, 60}, true).fits);

    text.text = std::string(2000, 'x');
    EXPECT_EQ(text.FontSizeUsedForBestFit(), 10); // nothing fits: the smallest allowed

    text.bestFit = false;
    EXPECT_EQ(text.FontSizeUsedForBestFit(), 33);
}

TEST_F(BestFit, TheSizeFollowsTheRectangle) {
    auto& canvas = MakeCanvas();
    auto& label = Box(canvas, "Label", {0, 0}, {400, 60});
    auto& text = label.AddComponent<Text>();
    text.bestFit = true;
    text.text = "COMPLETED!";
    const int wide = text.FontSizeUsedForBestFit();
    // The text stays the same and only the width shrinks, so a size remembered from the first call
    // would fail here.
    label.GetComponent<engine::RectTransform>()->sizeDelta = {150, 60};
    EXPECT_LT(text.FontSizeUsedForBestFit(), wide);
}

TEST_F(BestFit, SizesFromContentOutOfOrderStayUsable) {
    auto& canvas = MakeCanvas();
    auto& label = Box(canvas, "Label", {0, 0}, {400, 400});
    auto& text = label.AddComponent<Text>();
    text.bestFit = true;
    text.text = "A";
    text.minSize = 30;
    text.maxSize = 12; // below the minimum: the minimum holds
    EXPECT_EQ(text.FontSizeUsedForBestFit(), 30);
    // Neither limit is usable as it stands, so the box decides: 341 * 1.17 = 398.97 fits in 400
    // units, 342 * 1.17 = 400.14 does not.
    text.minSize = -5;
    text.maxSize = 1000000;
    EXPECT_EQ(text.FontSizeUsedForBestFit(), 341); // the tallest one line that fits 400 units: 400 / 1.17
}

} // namespace
