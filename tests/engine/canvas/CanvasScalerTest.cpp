/*
 * Checks the scale between reference units and screen pixels, first as plain arithmetic through
 * the static ScaleFactorFor, then through canvases laid out on a set screen size. The layout tests
 * read rectangles in pixels, so they also cover how anchors, offsets and sizes follow the scale.
 */
#include "engine/canvas/CanvasScaler.h"

#include <gtest/gtest.h>

#include "CanvasTestKit.h"
#include "engine/core/Log.h"

using engine::CanvasScaler;
using engine::ScreenMatchMode;

namespace {

TEST(CanvasScaler, ScaleFactorForPhonesAndTabletsAtEachMatchWeight) {
    struct Case {
        glm::vec2 screen;
        float match;
        float expected;
    };
    // The weight blends the width and height ratios by powers, not by a plain average. For
    // 1080x2340 the ratios are 1.5 and 1.828125; at 0.5 the result is the square root of their
    // product, 1.65596, where an average would give 1.664.
    const Case cases[] = {
        {{720, 1280}, 0, 1},           {{720, 1280}, 0.5f, 1},           {{720, 1280}, 1, 1},
        {{1080, 2340}, 0, 1.5f},       {{1080, 2340}, 0.5f, 1.6559552f}, {{1080, 2340}, 1, 1.828125f},
        {{1536, 2048}, 0, 2.1333333f}, {{1536, 2048}, 0.5f, 1.8475209f}, {{1536, 2048}, 1, 1.6f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(
            CanvasScaler::ScaleFactorFor(c.screen, {720, 1280}, ScreenMatchMode::MatchWidthOrHeight, c.match),
            c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScaler, ExpandKeepsTheWholeReferenceAndShrinkFillsTheScreen) {
    // The ratios are 1536/720 = 2.1333 and 2048/1280 = 1.6. Expand takes the smaller, so all of
    // the reference fits; Shrink takes the larger, so the canvas is only 2048/2.1333 = 960 units
    // high.
    EXPECT_NEAR(CanvasScaler::ScaleFactorFor({1536, 2048}, {720, 1280}, ScreenMatchMode::Expand, 0), 1.6f,
                1e-5f);
    EXPECT_NEAR(CanvasScaler::ScaleFactorFor({1536, 2048}, {720, 1280}, ScreenMatchMode::Shrink, 0),
                2.1333333f, 1e-5f);
}

TEST(CanvasScaler, SettingsThatCannotScaleGiveOne) {
    const glm::vec2 ref{720, 1280};
    // A reference side of 0 would mean dividing by zero, and a screen side of 0 a scale of
    // nothing, so both fall back to 1.
    EXPECT_EQ(CanvasScaler::ScaleFactorFor({1080, 1920}, {0, 1280}, ScreenMatchMode::MatchWidthOrHeight, 0),
              1);
    EXPECT_EQ(CanvasScaler::ScaleFactorFor({0, 1920}, ref, ScreenMatchMode::Expand, 0), 1);
    // A match weight outside 0..1 counts as its nearest end.
    EXPECT_NEAR(CanvasScaler::ScaleFactorFor({1080, 2340}, ref, ScreenMatchMode::MatchWidthOrHeight, 7),
                1.828125f, 1e-5f);
    CanvasScaler constant;
    constant.uiScaleMode = engine::ScaleMode::ConstantPixelSize;
    // A constant factor below zero falls back to 1 too.
    constant.scaleFactor = -2;
    EXPECT_EQ(constant.ScaleFactorFor({1080, 1920}), 1);
}

using CanvasScaling = canvas_test::CanvasFixture;

// On a tall phone matching the width, a corner-anchored box keeps its place from the corner in
// reference units and grows with the scale.
TEST_F(CanvasScaling, ACanvasLaysOutInReferenceUnitsOnAnyScreen) {
    engine::Screen::SetSize(1080, 2340);
    auto& canvas = MakeCanvas();
    auto& box = Box(canvas, "Coins", {-20, -20}, {100, 100}, {1, 1}, {1, 1}, {1, 1});
    // Matching the width gives 1080/720 = 1.5, so the height is 2340/1.5 = 1560 units. The box is
    // 150 pixels wide and its right edge sits 20 * 1.5 = 30 from the screen's, so its left is 1080
    // - 30 - 150 = 900.
    const auto size = canvas.GetComponent<engine::Canvas>()->Size();
    EXPECT_NEAR(size.x, 720, 1e-3f);
    EXPECT_NEAR(size.y, 1560, 1e-3f);
    EXPECT_TRUE(
        canvas_test::RectNear(box.GetComponent<engine::RectTransform>()->ScreenRect(), 900, 2160, 150, 150));

    // No frame runs between this change and the next read, so the rectangle must follow the new
    // setting at once.
    canvas.GetComponent<CanvasScaler>()->matchWidthOrHeight = 1; // now the reference height fills the screen
    EXPECT_TRUE(canvas_test::RectNear(box.GetComponent<engine::RectTransform>()->ScreenRect(),
                                      1080 - 20 * 1.828125f - 182.8125f, 2340 - 20 * 1.828125f - 182.8125f,
                                      182.8125f, 182.8125f));
}

TEST_F(CanvasScaling, AReferenceOfNothingIsReportedAndLaysOutUnscaled) {
    engine::LogCapture log;
    auto& o = Load(R"({"objects": [{"name": "Hud", "components": [
        {"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [0, 0]}}]}]})");
    // The error is logged while loading, and the canvas stays usable at scale 1.
    EXPECT_TRUE(log.Contains("[error] Hud: CanvasScaler: referenceResolution must be above 0"));
    EXPECT_EQ(o.GetComponent<engine::Canvas>()->ScaleFactor(), 1);
}

} // namespace
