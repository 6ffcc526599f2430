// The interface as the OpenGL backend draws it: images with fills and sprites, texts placed by their
// alignment with their effects, canvases in sort order over the world, and world-space canvases.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "DrawingTestKit.h"
#include "RenderTestContent.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/TextEffect.h"
#include "engine/core/Log.h"
#include "engine/render/CanvasDrawer.h"
#include "engine/render/CanvasProjection.h"
#include "engine/render/ImageFile.h"

using namespace engine;
using drawing_test::DrawingFixture;
using drawing_test::Near;

namespace {

// Any two of these differ by a full 1 in at least one channel, far more than FindColor's default
// tolerance, so one is not mistaken for another.
const Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

// The box around every pixel close to a colour; empty (min above max) when there is none.
struct Found {
    // The start values lie outside any picture, so the first matching pixel replaces both corners.
    // Both corners are inclusive, which is why sizes in pixels are max - min + 1. Centre() means
    // something only once Any() is true.
    glm::ivec2 min{1 << 20}, max{-1};
    int count = 0;
    bool Any() const { return count > 0; }
    glm::vec2 Centre() const { return glm::vec2(min + max) * 0.5f; }
};
// Scans the whole picture and compares red, green and blue as a distance, leaving alpha out: for
// pure red, (0.9, 0.1, 0) is 0.14 away and counts, (0.85, 0.1, 0) is 0.18 away and does not.
// Blended edge pixels can therefore drop out, and the box may be slightly smaller than the shape.
// Picture rows run downwards and screen points upwards, so in a picture 320 high row 0 becomes y =
// 319.
Found FindColor(const PixelImage& picture, const Color& color, float tolerance = 0.15f) {
    Found f;
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x) {
            const glm::vec4 p = picture.At(x, row);
            if (glm::distance(glm::vec3(p), glm::vec3(color)) > tolerance) continue;
            const glm::ivec2 s(x, picture.height - 1 - row); // screen point, origin lower left
            f.min = glm::min(f.min, s);
            f.max = glm::max(f.max, s);
            ++f.count;
        }
    return f;
}

// Adds nothing to DrawingFixture; it gives these tests a suite name of their own.
class CanvasDrawing : public DrawingFixture {};

} // namespace

TEST_F(CanvasDrawing, ImagesShowTheFilledPartOfTheirRectangle) {
    struct Case {
        const char* name;
        ImageType type;
        FillMethod method;
        int origin;
        float amount;
        glm::ivec2 shown, hidden; // points inside the 100 × 100 image at (40, 100)
    };
    // The image spans x 40 to 140 and y 100 to 200. Half from the left fills x 40 to 90, so 60 is
    // red and 120 is not. The simple image has an amount of 0.3, which would end at x = 70 if it
    // counted; (130, 190) being red shows that only filled images use it.
    const Case cases[] = {
        {"simple", ImageType::Simple, FillMethod::Horizontal, 0, 0.3f, {130, 190}, {20, 20}},
        {"from the left", ImageType::Filled, FillMethod::Horizontal, 0, 0.5f, {60, 150}, {120, 150}},
        {"from the right", ImageType::Filled, FillMethod::Horizontal, 1, 0.5f, {120, 150}, {60, 150}},
        {"from the bottom", ImageType::Filled, FillMethod::Vertical, 0, 0.5f, {90, 120}, {90, 180}},
        // A whole turn from the bottom, clockwise: the first quarter is the lower left.
        {"radial", ImageType::Filled, FillMethod::Radial360, 0, 0.25f, {60, 120}, {120, 120}},
    };
    for (const Case& c : cases) {
        // This engine lives for one pass of the loop. Every case needs a scene without the earlier
        // ones: the full red square of the first would cover (120, 150), which the second expects
        // to be black.
        Engine local;
        Image& image = MakeImage(MakeCanvas("Canvas"), "Bar", {40, 100}, {100, 100}, kRed);
        image.type = c.type;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        const PixelImage picture = Draw();
        EXPECT_TRUE(Near(At(picture, c.shown.x, c.shown.y), kRed)) << c.name;
        // No camera is made in this test, so whatever the image leaves open reads as black.
        EXPECT_TRUE(Near(At(picture, c.hidden.x, c.hidden.y), kBlack)) << c.name;
    }
}

TEST_F(CanvasDrawing, SpritesAreDrawnUprightAndTintedByTheImageColour) {
    render_test::TempContent content;
    // Quarters of 4 × 4 pixels; from the top: red, green over blue, white.
    const std::uint8_t quarters[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    // Starts without pixels; the loops append four bytes for each of the 64, row by row from the
    // top, 256 bytes in the end.
    PixelImage sprite{8, 8, {}};
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 8; ++x) {
            // Integer division picks the quarter: row 5, x 2 gives quarters[1][0], the blue one at
            // the lower left.
            const auto& c = quarters[row / 4][x / 4];
            sprite.rgba.insert(sprite.rgba.end(), {c[0], c[1], c[2], 255});
        }
    std::filesystem::create_directories(content.Root() / "resources/Sprites");
    std::string error;
    ASSERT_TRUE(WritePng(content.Root() / "resources/Sprites/Quarters.png", sprite, error)) << error;

    SceneObject& canvas = MakeCanvas("Canvas");
    Image& image = MakeImage(canvas, "Picture", {40, 100}, {100, 100}, kWhite);
    // The name is relative to the resources folder and has no extension, unlike the path the file
    // was written to.
    image.sprite = "Sprites/Quarters";
    PixelImage picture = Draw();
    // The four points are the middles of the 50-pixel quarters, 25 pixels in from the image's
    // corners and so away from the seams where colours may blend. A sprite drawn upside down would
    // show blue here.
    EXPECT_TRUE(Near(At(picture, 65, 175), kRed)) << "upper left";
    EXPECT_TRUE(Near(At(picture, 115, 175), kGreen)) << "upper right";
    EXPECT_TRUE(Near(At(picture, 65, 125), kBlue)) << "lower left";
    EXPECT_TRUE(Near(At(picture, 115, 125), kWhite)) << "lower right";

    // The sprite itself is opaque, so the half alpha comes from the image's colour alone: white at
    // 0.5 over black gives 0.5 in each channel.
    image.color = {1, 1, 1, 0.5f};
    picture = Draw();
    EXPECT_TRUE(Near(At(picture, 115, 125), {0.5f, 0.5f, 0.5f, 1}, 0.03f)) << "half see-through over black";
}

TEST_F(CanvasDrawing, AMissingSpriteDrawsAPlainRectangleAndSaysSoOnce) {
    render_test::TempContent content;
    LogCapture log;
    Image& image = MakeImage(MakeCanvas("Canvas"), "Picture", {40, 100}, {100, 100}, kRed);
    image.sprite = "Sprites/Nowhere";
    // Drawn twice because the message must come once in all and not once a frame; the second
    // picture also shows that the plain rectangle keeps being drawn.
    Draw();
    const PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, 90, 150), kRed));
    EXPECT_EQ(log.Count("Sprite 'Sprites/Nowhere'"), 1) << log.Text();
}

TEST_F(CanvasDrawing, TextsSitInTheirRectangleAsTheirAlignmentSays) {
    struct Case {
        TextAnchor alignment;
        glm::vec2 where; // the text's centre, as a fraction of the 160 × 300 rectangle at (10, 10)
    };
    const Case cases[] = {{TextAnchor::UpperLeft, {0, 1}},
                          {TextAnchor::MiddleCenter, {0.5f, 0.5f}},
                          {TextAnchor::LowerRight, {1, 0}},
                          {TextAnchor::UpperRight, {1, 1}},
                          {TextAnchor::LowerCenter, {0.5f, 0}}};
    for (const Case& c : cases) {
        Engine local;
        auto& text = MakeBox(MakeCanvas("Canvas"), "Label", {10, 10}, {160, 300}).AddComponent<Text>();
        text.text = "HH";
        text.fontSize = 40;
        text.color = kRed;
        text.alignment = c.alignment;
        const Found red = FindColor(Draw(), kRed);
        ASSERT_TRUE(red.Any()) << EnumName(c.alignment);
        // For a text measuring 60 × 30 at the upper left, the expected centre is x = 10 + 30 + 100
        // × 0 = 40 and y = 10 + 15 + 270 × 1 = 295, half a text height below the rectangle's top
        // at 310.
        const glm::vec2 size = glm::vec2(red.max - red.min);
        // Where its centre may lie: the rectangle shrunk by the text's own half size on each side.
        const glm::vec2 expected = glm::vec2(10, 10) + size * 0.5f + (glm::vec2(160, 300) - size) * c.where;
        EXPECT_NEAR(red.Centre().x, expected.x, 6) << EnumName(c.alignment);
        // Capital H has nothing below the baseline, so its visible box need not sit in the middle
        // of its line; hence more room here than for x.
        EXPECT_NEAR(red.Centre().y, expected.y, 12) << EnumName(c.alignment);
    }
}

TEST_F(CanvasDrawing, TextsTakeTheSizeOfTheirLayoutAndItsBestFit) {
    SceneObject& canvas = MakeCanvas("Canvas");
    auto& small = MakeBox(canvas, "Small", {10, 200}, {160, 100}).AddComponent<Text>();
    small.text = "H";
    small.fontSize = 20;
    small.color = kRed;
    auto& fitted = MakeBox(canvas, "Fitted", {10, 10}, {160, 100}).AddComponent<Text>();
    fitted.text = "H";
    fitted.color = kGreen;
    fitted.bestFit = true;
    fitted.minSize = 10;
    fitted.maxSize = 60;
    const PixelImage picture = Draw();
    // Both texts are in one picture, and their colours tell them apart.
    const Found r = FindColor(picture, kRed), g = FindColor(picture, kGreen);
    ASSERT_TRUE(r.Any() && g.Any());
    const float capital = 0.729f; // DejaVu Sans capitals stand this many ems tall
    // Corners are inclusive, so the height needs the + 1. At size 20 a capital stands 20 × 0.729 =
    // 14.6 pixels tall, at size 60 about 43.7.
    EXPECT_NEAR(r.max.y - r.min.y + 1, 20 * capital, 2.5f);
    EXPECT_NEAR(g.max.y - g.min.y + 1, fitted.FontSizeUsedForBestFit() * capital, 3.0f);
    // A single H fits the 160 × 100 box even at the largest size allowed, so the best fit ends at
    // maxSize.
    EXPECT_EQ(fitted.FontSizeUsedForBestFit(), 60);
}

TEST_F(CanvasDrawing, AWrappedLineTheFontDrawsWiderThanItsBoxIsNarrowedIntoIt) {
    auto& text = MakeBox(MakeCanvas("Canvas"), "Label", {40, 100}, {100, 100}).AddComponent<Text>();
    // The layout's widths let it stand on one line; the font's own capitals are wider.
    text.text = "WW";
    text.fontSize = 55;
    text.color = kRed;
    text.alignment = TextAnchor::MiddleCenter;
    const Found red = FindColor(Draw(), kRed);
    ASSERT_TRUE(red.Any());
    // The box spans x 40 to 140, with one pixel of slack on either side. The text is centred, so
    // one left too wide would stick out at both edges.
    EXPECT_GE(red.min.x, 39);
    EXPECT_LE(red.max.x, 141);
}

TEST_F(CanvasDrawing, EffectsCopyTheGraphicBelowIt) {
    struct Case {
        const char* name;
        bool shadow, outline;
        std::size_t copies;
    };
    // A shadow adds one copy for each copy already there and an outline adds four: 1 + 1 = 2, 1 +
    // 4 = 5, and for both 2 + 2 × 4 = 10.
    const Case cases[] = {{"none", false, false, 1},
                          {"shadow", true, false, 2},
                          {"outline", false, true, 5},
                          {"both: the outline goes round the shadow too", true, true, 10}};
    for (const Case& c : cases) {
        Engine local;
        SceneObject& o = local.CreateObject("Label");
        auto& shadow = o.AddComponent<Shadow>();
        shadow.effectDistance = {0, -5};
        // Both effects are attached in every case and only switched on or off, so the counts also
        // show that a disabled effect adds no copies.
        shadow.SetEnabled(c.shadow);
        auto& outline = o.AddComponent<Outline>();
        outline.effectDistance = {2, 2};
        outline.SetEnabled(c.outline);
        const auto copies = CanvasDrawer::CopiesFor(o);
        ASSERT_EQ(copies.size(), c.copies) << c.name;
        // Copies are listed from back to front, so the last one is the graphic itself: unmoved and
        // in its own colour. The ones before it do not use that colour.
        EXPECT_TRUE(copies.back().ownColor && copies.back().offset == glm::vec2(0))
            << c.name << ": itself on top";
        for (std::size_t i = 0; i + 1 < copies.size(); ++i) EXPECT_FALSE(copies[i].ownColor) << c.name;
    }
}

TEST_F(CanvasDrawing, AShadowIsDrawnOffsetBelowTheText) {
    auto& text = MakeBox(MakeCanvas("Canvas"), "Label", {10, 10}, {160, 300}).AddComponent<Text>();
    text.text = "H";
    text.fontSize = 60;
    text.color = kWhite;
    text.alignment = TextAnchor::MiddleCenter;
    auto& shadow = text.sceneObject().AddComponent<Shadow>();
    shadow.effectColor = kBlue;
    shadow.effectDistance = {8, -8};
    const PixelImage picture = Draw();
    const Found white = FindColor(picture, kWhite), blue = FindColor(picture, kBlue);
    ASSERT_TRUE(white.Any() && blue.Any());
    // The shadow moves right and down, so its right and bottom edges stick out from the text. Its
    // other edges can be hidden behind the white letter, which is why only these two are compared.
    EXPECT_NEAR(blue.max.x - white.max.x, 8, 2);
    EXPECT_NEAR(blue.min.y - white.min.y, -8, 2);
}

// The largest difference of one colour channel between two pictures of the same size, in 1/255.
int LargestDifference(const PixelImage& a, const PixelImage& b) {
    // Pictures of different sizes count as the greatest difference a channel can have, so a
    // tolerance check fails and the loop does not read past the end of the shorter one.
    if (a.rgba.size() != b.rgba.size()) return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    return largest;
}

TEST_F(CanvasDrawing, ATextDrawnAlikeAgainIsShownFromItsKeptPictureAndDrawnAfreshWhenItChanges) {
    MakeCamera("Camera", kBlue);
    MakeMesh("Box", "Box", {0, 0, 5}, glm::vec3(2), kWhite);
    SceneObject& canvas = MakeCanvas("Canvas");
    // The see-through panel, the box and the blue background give the text varied colours to blend
    // with, and the text and its shadow are partly see-through themselves. A kept picture that
    // blended differently from the glyphs would show up here.
    MakeImage(canvas, "Panel", {20, 100}, {140, 120}, {1, 0, 0, 0.5f});
    // The quarter pixel in x makes the kept picture match a position that does not fall on whole
    // pixels.
    auto& text = MakeBox(canvas, "Label", {10.25f, 10}, {160, 300}).AddComponent<Text>();
    text.text = "Hg 42";
    text.fontSize = 44;
    text.color = {1, 1, 0.5f, 0.9f};
    text.alignment = TextAnchor::MiddleCenter;
    auto& shadow = text.sceneObject().AddComponent<Shadow>();
    shadow.effectColor = {0, 0, 0, 0.5f};
    shadow.effectDistance = {3, -3};
    auto& outline = text.sceneObject().AddComponent<Outline>();
    outline.effectColor = kGreen;
    outline.effectDistance = {1.5f, 1.5f};

    // Drawn as glyphs the first time; the same again, from the kept picture, pixel for pixel but for
    // rounding.
    const PixelImage glyphs = Draw();
    EXPECT_EQ(renderer->LastFrame().keptTexts, 0);
    // The second pass checks that showing the kept picture does not use it up.
    for (int frame = 0; frame < 2; ++frame) {
        const PixelImage kept = Draw();
        EXPECT_EQ(renderer->LastFrame().keptTexts, 1) << "frame " << frame;
        EXPECT_LE(LargestDifference(glyphs, kept), 3) << "frame " << frame;
    }

    // Whatever changes how it looks is drawn afresh, as glyphs, and kept again from then on.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up: each is made on top of those before it, while the check that it shows
    // compares with the very first picture.
    const Change changes[] = {
        {"text", [&] { text.text = "Hg 43"; }},
        {"colour", [&] { text.color.a = 0.6f; }},
        {"effect",
         [&] {
             shadow.effectDistance = {4, -3};
         }},
        {"place, by a quarter of a pixel",
         [&] { text.GetComponent<RectTransform>()->anchoredPosition.x += 0.25f; }},
    };
    for (const Change& c : changes) {
        c.make();
        const PixelImage changed = Draw();
        // The count belongs to the latest Draw, so it has to be read before the next one.
        EXPECT_EQ(renderer->LastFrame().keptTexts, 0) << c.what;
        EXPECT_GT(LargestDifference(glyphs, changed), 3) << c.what << ": the change shows";
        const PixelImage kept = Draw();
        EXPECT_EQ(renderer->LastFrame().keptTexts, 1) << c.what;
        EXPECT_LE(LargestDifference(changed, kept), 3) << c.what;
    }
}

TEST_F(CanvasDrawing, OverlayCanvasesCoverTheWorldInSortOrder) {
    MakeCamera("Camera", kBlue);
    MakeMesh("Box", "Box", {0, 0, 5}, glm::vec3(2), kWhite);
    SceneObject& fade = MakeCanvas("Fade", 10); // first made, but sorted above the other
    // Black, red, and the blue and white of the world behind them all differ at the centre, so the
    // one point (90, 160) tells which layer ended on top.
    Image& black = MakeImage(fade, "Black", {0, 0}, {kWidth, kHeight}, kBlack);
    MakeImage(MakeCanvas("Panel", 0), "Red", {0, 0}, {kWidth, kHeight}, kRed);
    EXPECT_TRUE(Near(At(Draw(), 90, 160), kBlack)) << "the fade covers everything";
    black.color.a = 0.5f;
    EXPECT_TRUE(Near(At(Draw(), 90, 160), {0.5f, 0, 0, 1}, 0.03f)) << "half faded: the red panel under it";
    // The order is changed on a canvas already drawn and takes effect in the next picture: -1 is
    // below the panel's 0, and the opaque red hides the fade.
    fade.GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_TRUE(Near(At(Draw(), 90, 160), kRed)) << "sorted below the panel";
}

TEST_F(CanvasDrawing, ScaledCanvasesDrawTheirReferenceLayoutOnAnyScreen) {
    // Laid out for 720 × 1280; the screen is a quarter of that.
    SceneObject& canvas = MakeCanvas("Canvas");
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {720, 1280};
    // At a scale of 0.25 the 360 × 640 image ends at (90, 160), and the two points lie 5 pixels
    // inside and outside that corner. Left unscaled it would cover the whole screen and turn the
    // second point green.
    MakeImage(canvas, "Corner", {0, 0}, {360, 640}, kGreen);
    const PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, 85, 155), kGreen));
    EXPECT_TRUE(Near(At(picture, 95, 165), kBlack));
}

TEST_F(CanvasDrawing, WorldSpaceCanvasesStandInTheWorldAndTakeTouchesWhereTheyAreSeen) {
    MakeCamera("Camera", kBlue);
    SceneObject& bar = engine.CreateObject("Health Bar");
    bar.transform().SetPosition({0, 0, 5});
    bar.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    bar.AddComponent<RectTransform>().sizeDelta = {2, 2}; // world units
    Image& image = bar.AddComponent<Image>();
    image.color = kRed;
    // Something nearer the camera hides the canvas behind it.
    MakeMesh("Post", "Box", {0.8f, 0, 3}, glm::vec3(0.4f), kWhite);

    PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, 90, 160), kRed)) << "the canvas's middle";
    EXPECT_TRUE(Near(At(picture, 90 + 74, 160), glm::vec4(Light({0, 0, -1})))) << "the post in front of it";
    EXPECT_TRUE(Near(At(picture, 90, 160 + 70), kBlue)) << "above its two units";

    // This has to come before InstallCanvasProjection: the canvas is drawn without it, but touches
    // cannot find it. Afterwards the same kind of points hit and miss as they do in the picture.
    EXPECT_EQ(EventSystem::Get().Raycast({90, 160}), nullptr) << "no projection yet: no touches";
    InstallCanvasProjection();
    EXPECT_EQ(EventSystem::Get().Raycast({90, 160}), &image);
    EXPECT_EQ(EventSystem::Get().Raycast({90, 160 + 70}), nullptr);
}

TEST_F(CanvasDrawing, CameraCanvasesDrawAfterTheirCameraAndOverlaysWithoutOne) {
    Camera& world = MakeCamera("World", kBlue, 0);
    Camera& top = MakeCamera("Top", kRed, 1);
    // The second camera must keep what the first one drew. If it cleared, its red would replace
    // the green panel in the corner.
    top.clearFlags = CameraClearFlags::Nothing;
    SceneObject& canvasObject = MakeCanvas("Hud");
    auto& canvas = *canvasObject.GetComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &world.sceneObject();
    MakeImage(canvasObject, "Panel", {0, 0}, {kWidth, kHeight}, kGreen);
    // The later camera's box covers the canvas bound to the earlier camera.
    MakeMesh("Box", "Box", {0, 0, 5}, glm::vec3(2), kWhite);
    // The panel is drawn after World and before Top, which then draws the box once more over it.
    // The corner, where there is no box, stays green.
    PixelImage picture = Draw();
    EXPECT_TRUE(Near(At(picture, 5, 5), kGreen));
    EXPECT_TRUE(Near(At(picture, 90, 160), glm::vec4(Light({0, 0, -1}))));
    // With no camera to follow, the panel comes after both cameras and covers the box as well.
    canvas.worldCamera = {};
    picture = Draw();
    EXPECT_TRUE(Near(At(picture, 90, 160), kGreen)) << "without its camera it is an overlay";
}

TEST_F(CanvasDrawing, TheFieldBeingTypedIntoShowsABlinkingCaretAfterItsText) {
    SceneObject& field = MakeBox(MakeCanvas("Canvas"), "Field", {20, 100}, {140, 60});
    // The field is black like the empty screen, so any red found is either text or caret; the
    // caret takes the text's colour.
    field.AddComponent<Image>().color = kBlack;
    auto& text = MakeBox(field, "Text", {0, 0}, {140, 60}).AddComponent<Text>();
    text.fontSize = 40;
    text.color = kRed;
    text.alignment = TextAnchor::MiddleLeft;
    auto& input = field.AddComponent<InputField>();
    input.textComponent = &text;

    EXPECT_FALSE(FindColor(Draw(), kRed).Any()) << "no text, no focus: nothing";
    input.ActivateInputField();
    Found caret = FindColor(Draw(), kRed);
    ASSERT_TRUE(caret.Any()) << "an empty field shows where typing begins";
    // The field begins at x = 20 and is aligned left, so the caret of an empty field stands within
    // its first 10 pixels, at half its height: 100 + 60 / 2 = 130.
    EXPECT_LT(caret.max.x, 30);
    EXPECT_NEAR(caret.Centre().y, 130, 8);

    input.SetText("42");
    caret = FindColor(Draw(), kRed);
    ASSERT_TRUE(caret.Any());
    EXPECT_GT(caret.max.x, 60) << "after the digits";
    // This box takes in the caret as well as the digits, so its right edge is the caret's. The
    // later checks look for that edge moving back by more than 2 pixels.
    const Found digits = caret;

    for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60); // 0.67 s: the caret's off half
    EXPECT_LT(FindColor(Draw(), kRed).max.x, digits.max.x - 2);
    input.DeactivateInputField();
    // Time moves on from the blink's off half seen just above, so the missing caret is not merely
    // that same moment looked at twice.
    for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60);
    EXPECT_LT(FindColor(Draw(), kRed).max.x, digits.max.x - 2) << "no caret once typing ends";
}
