/*
 * Checks how anchors, pivots, sizes and scale become pixel rectangles and transform positions, and
 * how moving a transform changes the rectangle in return. The expected numbers are for a 720 x
 * 1280 screen, where a canvas unit is one pixel; the 1080 wide screens use 1.5 pixels a unit. A
 * layout happens in each frame and also when a rectangle is asked for, so several tests read one
 * without running a frame. Others change something after a layout and compare with one made anew,
 * because unchanged layouts are skipped.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "CanvasTestKit.h"
#include "engine/canvas/CanvasLayout.h"

using canvas_test::RectNear;
using engine::RectTransform;

namespace {

using RectLayout = canvas_test::CanvasFixture;

TEST_F(RectLayout, AnchorsSizesAndPivotsPlaceRectangles) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        float x, y, w, h; // expected on the 720 x 1280 screen
    };
    // The size is the span between the anchors plus the given size, and the pivot sits at the
    // anchor point plus the position. For the bar across the top, the width is 720 - 20 = 700 and
    // x is 360 - 350 = 10; the top is at 1280 - 10 = 1270, so y is 1270 - 60 = 1210. A width that
    // would come out negative, as in the last case, becomes 0.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 260, 590, 200, 100},
        {"stretched with a border", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, 20, 30, 680, 1220},
        {"stretched, moved", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, -5}, {0, 0}, 10, -5, 720, 1280},
        {"upper left corner, pivot there", {0, 1}, {0, 1}, {0, 1}, {16, -16}, {200, 80}, 16, 1184, 200, 80},
        {"lower right corner, centre pivot",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {-100, 50},
         {100, 40},
         570,
         30,
         100,
         40},
        {"bar across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 60}, 10, 1210, 700, 60},
        {"squeezed below nothing",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {-10, 50},
         360,
         615,
         0,
         50},
    };
    auto& canvas = MakeCanvas();
    for (const auto& c : cases) {
        auto& o = Box(canvas, c.what, c.position, c.size, c.anchorMin, c.anchorMax, c.pivot);
        EXPECT_TRUE(RectNear(o.GetComponent<RectTransform>()->ScreenRect(), c.x, c.y, c.w, c.h)) << c.what;
    }
}

TEST_F(RectLayout, ChildrenLayOutInsideTheirParentsRectangle) {
    auto& canvas = MakeCanvas();
    auto& panel = Box(canvas, "Panel", {16, -16}, {200, 80}, {0, 1}, {0, 1}, {0, 1}); // (16, 1184) 200 x 80
    // Label is 200 - 20 = 180 wide around the panel's middle (116, 1224), so it starts at (26,
    // 1209). Icon hangs from the label's upper right corner (206, 1239) and starts 10 lower and
    // further left.
    auto& label = Box(panel, "Label", {0, 0}, {-20, 30}, {0, 0.5f}, {1, 0.5f});
    auto& icon = Box(label, "Icon", {0, 0}, {10, 10}, {1, 1}, {1, 1}, {1, 1});
    EXPECT_TRUE(RectNear(label.GetComponent<RectTransform>()->ScreenRect(), 26, 1209, 180, 30));
    EXPECT_TRUE(RectNear(icon.GetComponent<RectTransform>()->ScreenRect(), 196, 1229, 10, 10));

    // The transform follows: its world position is the pivot in screen pixels.
    EXPECT_NEAR(panel.transform().Position().x, 16, 1e-3f);
    // The panel's pivot is its upper left corner, so this is the top edge, 1280 - 16, and not the
    // 1184 of its rectangle.
    EXPECT_NEAR(panel.transform().Position().y, 1264, 1e-3f);

    // A parent's rectangle that changes takes its children along.
    panel.GetComponent<RectTransform>()->sizeDelta = {400, 80};
    // No frame has run since the change: asking for the rectangle has to notice the new parent
    // size, 400 - 20 = 380.
    EXPECT_TRUE(RectNear(label.GetComponent<RectTransform>()->ScreenRect(), 26, 1209, 380, 30));
}

TEST_F(RectLayout, AnObjectWithoutRectangleCoversItsParent) {
    auto& canvas = MakeCanvas();
    auto& panel = Box(canvas, "Panel", {100, 0}, {300, 200});
    // Fill gets no RectTransform, so it takes the panel's rectangle: 300 x 200 around (460, 640).
    auto& fill = engine.CreateObject("Fill", &panel.transform());
    EXPECT_TRUE(RectNear(engine::ScreenRectOf(fill), 310, 540, 300, 200));
    EXPECT_TRUE(RectNear(engine::ScreenRectOf(canvas), 0, 0, 720, 1280));
}

// A control squashed by its scale (a pressed button) shrinks about its pivot, with its children.
TEST_F(RectLayout, ScaleShrinksTheRectangleAboutThePivot) {
    auto& canvas = MakeCanvas();
    auto& button = Box(canvas, "Button", {0, 0}, {200, 100});
    auto& label = Box(button, "Label", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // The pivot is the middle of the screen, (360, 640), so half of 200 x 100 starts at (310,
    // 615). The label fills the button and must show the same rectangle, with the scale applied
    // once and not again for the child.
    button.transform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_TRUE(RectNear(button.GetComponent<RectTransform>()->ScreenRect(), 310, 615, 100, 50));
    EXPECT_TRUE(RectNear(label.GetComponent<RectTransform>()->ScreenRect(), 310, 615, 100, 50));
}

// Moving an interface object by its transform (a flying coin set to a screen point) keeps it there.
TEST_F(RectLayout, MovingTheTransformMovesTheRectangle) {
    auto& canvas = MakeCanvas();
    auto& coin = Box(canvas, "Coin", {0, 0}, {40, 40}, {1, 1}, {1, 1});
    // Called for its effect: it lays the coin out first, so that the move below changes a position
    // the layout has already written.
    coin.GetComponent<RectTransform>()->ScreenRect();
    coin.transform().SetPosition({100, 200, 0});
    Frame(); // the frame's layout must not put it back
    EXPECT_NEAR(coin.transform().Position().x, 100, 1e-3f);
    EXPECT_NEAR(coin.transform().Position().y, 200, 1e-3f);
    EXPECT_TRUE(RectNear(coin.GetComponent<RectTransform>()->ScreenRect(), 80, 180, 40, 40));
    // The move is turned back into an anchored position, measured from the upper right corner the
    // coin is anchored to. That is why later layouts keep it in place.
    const glm::vec2 anchored = coin.GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_NEAR(anchored.x, 100 - 720, 1e-3f);
    EXPECT_NEAR(anchored.y, 200 - 1280, 1e-3f);
}

// A layout that stands still is not done again; each thing it is made from, changed after a layout,
// must still move the object exactly as far as a layout made from scratch does.
TEST_F(RectLayout, AChangeAfterALayoutPlacesTheObjectAsAFreshLayoutDoes) {
    struct Case {
        const char* what;
        // A plain function pointer, so the changes can capture nothing and work only on the two
        // objects they are given.
        void (*change)(engine::SceneObject& panel, engine::SceneObject& box);
    };
    // Static, because lambdas without captures can still use a static local.
    static RectTransform& (*of)(engine::SceneObject&) = [](engine::SceneObject& o) -> RectTransform& {
        return *o.GetComponent<RectTransform>();
    };
    const Case cases[] = {
        {"nothing", [](engine::SceneObject&, engine::SceneObject&) {}},
        {"parent's size",
         [](engine::SceneObject& p, engine::SceneObject&) {
             of(p).sizeDelta = {300, 90};
         }},
        {"parent moved",
         [](engine::SceneObject& p, engine::SceneObject&) {
             of(p).anchoredPosition = {7, 3};
         }},
        {"anchorMin",
         [](engine::SceneObject&, engine::SceneObject& b) {
             of(b).anchorMin = {0.25f, 0.5f};
         }},
        {"anchorMax",
         [](engine::SceneObject&, engine::SceneObject& b) {
             of(b).anchorMax = {0.75f, 0.9f};
         }},
        {"anchoredPosition",
         [](engine::SceneObject&, engine::SceneObject& b) {
             of(b).anchoredPosition = {-12, 5};
         }},
        {"sizeDelta",
         [](engine::SceneObject&, engine::SceneObject& b) {
             of(b).sizeDelta = {44, 18};
         }},
        {"pivot",
         [](engine::SceneObject&, engine::SceneObject& b) {
             of(b).pivot = {0, 1};
         }},
        {"transform moved",
         [](engine::SceneObject&, engine::SceneObject& b) {
             b.transform().SetLocalPosition({9, -4, 2});
         }},
        {"screen size",
         [](engine::SceneObject&, engine::SceneObject&) { engine::Screen::SetSize(1080, 1920); }},
    };
    for (const auto& c : cases) {
        // Each case starts from the same screen, whatever size the one before left behind.
        engine::Screen::SetSize(720, 1280);
        auto& canvas = MakeCanvas(c.what);
        auto& panel = Box(canvas, "Panel", {0, 0}, {200, 100}, {0, 0}, {1, 0.5f});
        auto& box = Box(panel, "Box", {10, 20}, {40, 30});
        // This frame makes the layout that the next one could take as still valid; without it the
        // change would meet a first layout and prove nothing.
        Frame();
        c.change(panel, box);
        Frame();
        const glm::vec3 after = box.transform().LocalPosition();
        const engine::ScreenRect afterRect = engine::ScreenRectOf(box);
        const RectTransform& laidOut = of(box);

        // The same objects in the changed state, laid out for the first time.
        auto& freshCanvas = MakeCanvas(std::string(c.what) + " fresh");
        // The anchors and pivot are repeated here as constants, which holds because no case
        // changes them on the panel. A case that did would have to pass them on, as is done for
        // the box.
        auto& freshPanel =
            Box(freshCanvas, "Panel", of(panel).anchoredPosition, of(panel).sizeDelta, {0, 0}, {1, 0.5f});
        // The values are read from the box after its layout, because a moved transform also alters
        // its anchored position.
        auto& fresh = Box(freshPanel, "Box", laidOut.anchoredPosition, laidOut.sizeDelta, laidOut.anchorMin,
                          laidOut.anchorMax, laidOut.pivot);
        // The layout sets x and y only, so the z from the moved transform is copied over to make
        // the two comparable.
        fresh.transform().SetLocalPosition({0, 0, after.z});
        Frame();
        EXPECT_EQ(fresh.transform().LocalPosition(), after) << c.what;
        const engine::ScreenRect freshRect = engine::ScreenRectOf(fresh);
        // With a tolerance of 0 the rectangles must agree exactly, not just closely.
        EXPECT_TRUE(RectNear(afterRect, freshRect.x, freshRect.y, freshRect.width, freshRect.height, 0))
            << c.what;
        engine.Destroy(canvas);
        engine.Destroy(freshCanvas);
        Frame();
    }
}

// A position of -0 where the layout wrote 0 is the same place, but not the same bits: the layout writes
// its own 0 back, as it would without remembering the last layout.
TEST_F(RectLayout, ANegativeZeroPositionIsWrittenBackAsTheLayoutsZero) {
    auto& canvas = MakeCanvas();
    auto& box = Box(canvas, "Box", {0, 0}, {40, 30});
    Frame();
    ASSERT_EQ(box.transform().LocalPosition().x, 0.0f);
    // 0 and -0 compare equal, so the check above cannot tell them apart; only the sign bit can.
    ASSERT_FALSE(std::signbit(box.transform().LocalPosition().x));
    box.transform().SetLocalPosition({-0.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_FALSE(std::signbit(box.transform().LocalPosition().x));
}

// A canvas inside another is laid out with it; once the outer one is disabled it is a root of its own
// over the whole screen. One sorted apart is still placed by its parent while it has one. Each frame's
// layout leaves the objects where laying out their chain again puts them.
TEST_F(RectLayout, ANestedCanvasIsLaidOutAsARootOnlyWhileItIsOne) {
    for (const bool apart : {false, true}) {
        auto& outer = MakeCanvas(apart ? "Outer sorted apart" : "Outer");
        auto& panel = Box(outer, "Panel", {100, 0}, {200, 100});
        // The panel covers x 360 to 560 and y 590 to 690. The bar's pivot is the middle of its
        // lower edge, so nested it belongs at (460, 590).
        auto& inner = Box(panel, "Inner", {0, 0}, {0, 0}, {0, 0}, {1, 1}); // covers the panel
        inner.AddComponent<engine::Canvas>().overrideSorting = apart;
        auto& bar = Box(inner, "Bar", {0, 0}, {0, 10}, {0, 0}, {1, 0}, {0.5f, 0});
        auto frameThenCheck = [&](const char* when) {
            Frame();
            const glm::vec3 framed = bar.transform().Position();
            // The result is not needed: the call lays out the bar's chain again, and a
            // disagreement with the frame's layout would move the bar.
            engine::ScreenRectOf(bar);
            EXPECT_NEAR(glm::distance(bar.transform().Position(), framed), 0, 1e-3f)
                << when << ", sorted apart " << apart;
            return glm::vec2(framed.x, framed.y);
        };
        EXPECT_NEAR(glm::distance(frameThenCheck("nested"), glm::vec2(460, 590)), 0, 1e-3f) << apart;
        // Inner is now a root over 720 x 1280, so the middle of its lower edge is (360, 0),
        // whether it is sorted apart or not.
        outer.GetComponent<engine::Canvas>()->SetEnabled(false);
        EXPECT_NEAR(glm::distance(frameThenCheck("outer disabled"), glm::vec2(360, 0)), 0, 1e-3f) << apart;
        outer.GetComponent<engine::Canvas>()->SetEnabled(true);
        frameThenCheck("outer enabled again");
        engine.Destroy(outer);
        Frame();
    }
}

TEST_F(RectLayout, OffsetsMoveOneCornerAndKeepTheOther) {
    auto& canvas = MakeCanvas();
    auto& panel = Box(canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto& rt = *panel.GetComponent<RectTransform>();
    // Only the lower left corner moves. The upper right stays at (720, 1280), which leaves 710 x
    // 1260.
    rt.SetOffsetMin({10, 20});
    EXPECT_TRUE(RectNear(rt.ScreenRect(), 10, 20, 710, 1260));
    // Now the upper right goes to (690, 1240) while (10, 20) stays, so the size is 680 x 1220.
    rt.SetOffsetMax({-30, -40});
    EXPECT_TRUE(RectNear(rt.ScreenRect(), 10, 20, 680, 1220));
    EXPECT_NEAR(rt.OffsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rt.OffsetMax().y, -40, 1e-4f);
}

// A panel fitted to a phone's safe area by its anchors, with zero offsets.
TEST_F(RectLayout, AnchorsFromASafeAreaFitThePanelToIt) {
    engine::Screen::SetSize(1080, 2340);
    auto& canvas = MakeCanvas();
    auto& panel = Box(canvas, "pan_safeArea", {0, 0}, {0, 0});
    auto& rt = *panel.GetComponent<RectTransform>();
    // The anchors are fractions of the screen and the size is zero, so the 1.5 scale drops out: 90
    // / 2340 and 2250 / 2340 give y 90 to 2250, a height of 2160.
    rt.SetAnchors({0, 90.0f / 2340}, {1, 2250.0f / 2340});
    EXPECT_TRUE(RectNear(rt.ScreenRect(), 0, 90, 1080, 2160, 1e-2f));
}

TEST_F(RectLayout, TheScreenSizeIsReadAtEachLayout) {
    auto& canvas = MakeCanvas();
    auto& bar = Box(canvas, "Bar", {0, 0}, {0, 100}, {0, 0}, {1, 0}, {0.5f, 0});
    Frame();
    EXPECT_TRUE(RectNear(engine::ScreenRectOf(bar), 0, 0, 720, 100));
    engine::Screen::SetSize(1080, 1920);
    Frame();
    // The canvas is still 720 units wide on the larger screen, so the bar's 100 units become 150
    // pixels. The canvas carries that factor as its own scale, checked below.
    EXPECT_TRUE(RectNear(engine::ScreenRectOf(bar), 0, 0, 1080, 150));
    EXPECT_NEAR(canvas.transform().Position().x, 540, 1e-3f);
    EXPECT_NEAR(canvas.transform().LocalScale().x, 1.5f, 1e-5f);
}

TEST_F(RectLayout, DumpListsActiveObjectsCanvasByCanvasBottomFirst) {
    // Overlay is created first but sorts higher, so the dump must go by sort order to list Hud
    // ahead of it.
    auto& top = MakeCanvas("Overlay", 5);
    auto& fade = Box(top, "Fade", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    fade.AddComponent<engine::Image>();
    auto& hud = MakeCanvas("Hud", 0);
    Box(hud, "Coins", {-20, -20}, {100, 50}, {1, 1}, {1, 1}, {1, 1});
    Box(hud, "Hidden", {0, 0}, {10, 10}).SetActive(false);

    const auto dump = engine::DumpLayout();
    EXPECT_EQ(dump["screen"], nlohmann::json::array({720, 1280}));
    ASSERT_EQ(dump["canvases"].size(), 2u);
    EXPECT_EQ(dump["canvases"][0]["path"], "Hud");
    EXPECT_EQ(dump["canvases"][1]["path"], "Overlay");
    std::vector<std::string> paths;
    for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Hud", "Hud/Coins", "Overlay", "Overlay/Fade"}));
    // The upper right corner is 20 in from the screen's, at (700, 1260), and 100 x 50 back from
    // there is (600, 1210).
    EXPECT_EQ(dump["objects"][1]["rect"], nlohmann::json::array({600, 1210, 100, 50}));
    // Coins has a rectangle but no graphic, so nothing on it can take a touch; Fade's image can.
    EXPECT_EQ(dump["objects"][1]["touchTarget"], false);
    EXPECT_EQ(dump["objects"][3]["touchTarget"], true);
}

TEST_F(RectLayout, ObjectsOnNoCanvasHaveNoPlaceOnTheScreen) {
    auto& loose = engine.CreateObject("Loose");
    auto& rt = loose.AddComponent<RectTransform>();
    rt.sizeDelta = {30, 20};
    // Without a canvas above it there are no pixels to map to, so the rectangle reads as all zeros
    // and nothing fails.
    EXPECT_TRUE(RectNear(rt.ScreenRect(), 0, 0, 0, 0));
    EXPECT_NEAR(rt.Size().x, 30, 1e-5f); // its own size still reads
}

} // namespace
