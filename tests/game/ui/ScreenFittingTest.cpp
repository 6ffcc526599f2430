// Fitting the interface and the camera to screens of any shape, and images that fade in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/trigonometric.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/core/SA.h"
#include "game/ui/CanvasModifier.h"
#include "game/ui/FOVScaler.h"
#include "game/ui/ImageFadeIn.h"
#include "game/ui/LoadBlackImage.h"
#include "game/ui/PanelSafeArea.h"

using namespace StandardAssets;

namespace {

// Checks how the canvas, the camera, the safe-area panel and the loading images react to a given
// screen or settings. A test sets the static Screen or SA::Settings first, then adds the component
// under test; several act as soon as they are added, others in the next frame. The cases share a
// table of aspects around 9:16, and SafeArea extends the fixture with a panel to be fitted. Static
// state is put back in TearDown.
class ScreenFitting : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Screen::SetSize(720, 1280);
        engine::Screen::ClearSafeArea();
        SA::Settings.reset();
    }
    // The tag makes this the camera that Camera::Main returns, which is what the canvas looks for.
    engine::Camera& MainCamera() {
        auto& o = eng.CreateObject("Main Camera");
        o.tag = "MainCamera";
        return o.AddComponent<engine::Camera>();
    }
    engine::Engine eng;
};

// Screens of the listed aspect, 1600 pixels high.
struct AspectCase {
    float aspect;
    // 0 scales the canvas by the screen's width and 1 by its height.
    float matchWeight;
    bool keepsHorizontalView; // else the vertical view of 9:16 (60 degrees)
};
// Holds cases on both sides of two different limits: 0.59 still matches the width on the canvas
// but already counts as wide for the camera.
const AspectCase kAspects[] = {
    {0.46f, 0, true},   // a tall phone
    {0.5625f, 0, true}, // 9:16, where both views are the reference
    {0.59f, 0, false},  // cut down to 0.5 for the canvas, wider than 9:16 for the camera
    {0.75f, 1, false},  // a 3:4 tablet
};

TEST_F(ScreenFitting, CanvasMatchesWidthUpToHalfAndHeightAbove) {
    MainCamera();
    for (const auto& c : kAspects) {
        // Rounded before the cast, as a float product may end just below the whole number: 0.59 *
        // 1600 is meant to give 944 and a plain cast could give 943.
        engine::Screen::SetSize(static_cast<int>(std::lround(c.aspect * 1600)), 1600);
        auto& o = eng.CreateObject("Canvas");
        auto& canvas = o.AddComponent<engine::Canvas>();
        auto& scaler = o.AddComponent<engine::CanvasScaler>();
        // The four values differ from what is expected below, so each check proves that
        // CanvasModifier wrote the value.
        scaler.uiScaleMode = engine::ScaleMode::ConstantPixelSize;
        scaler.screenMatchMode = engine::ScreenMatchMode::Expand;
        scaler.referenceResolution = {100, 100};
        scaler.matchWidthOrHeight = 0.5f;
        // Added last because it works on the canvas and scaler beside it at once; no frame is run
        // before the checks.
        o.AddComponent<CanvasModifier>();
        EXPECT_EQ(scaler.matchWidthOrHeight, c.matchWeight) << c.aspect;
        EXPECT_EQ(scaler.uiScaleMode, engine::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler.screenMatchMode, engine::ScreenMatchMode::MatchWidthOrHeight);
        EXPECT_EQ(scaler.referenceResolution, glm::vec2(720, 1280));
        EXPECT_EQ(canvas.worldCamera.Get(), &engine::Camera::Main()->sceneObject());
    }
    // The cut to one decimal decides at exactly 0.6.
    EXPECT_EQ(CanvasModifier::MatchWeightFor(0.6f), 1);
    // Cut to one decimal this is 0.5 and matches the width. Rounding would make it 0.6 and tip the
    // weight to 1.
    EXPECT_EQ(CanvasModifier::MatchWeightFor(0.5999f), 0);
}

TEST_F(ScreenFitting, WithoutAMainCameraTheWeightStaysAsDesigned) {
    auto& o = eng.CreateObject("Canvas");
    o.AddComponent<engine::Canvas>();
    auto& scaler = o.AddComponent<engine::CanvasScaler>();
    scaler.matchWidthOrHeight = 0.5f;
    o.AddComponent<CanvasModifier>();
    // The reference resolution is set in any case; the weight waits for a camera.
    EXPECT_EQ(scaler.matchWidthOrHeight, 0.5f);
    EXPECT_EQ(scaler.referenceResolution, glm::vec2(720, 1280));

    // A camera that comes later in the scene is bound before the canvas's first frame.
    engine::Screen::SetSize(900, 1200);
    MainCamera();
    eng.RunFrame(1.0 / 60);
    // 900 / 1200 = 0.75 is above the limit, so the late camera brings the weight to 1.
    EXPECT_EQ(scaler.matchWidthOrHeight, 1);
    EXPECT_TRUE(o.GetComponent<engine::Canvas>()->worldCamera);
}

TEST_F(ScreenFitting, CameraKeepsTheHorizontalViewOnNarrowScreensAndTheVerticalOnWideOnes) {
    for (const auto& c : kAspects) {
        engine::Screen::SetSize(static_cast<int>(std::lround(c.aspect * 1600)), 1600);
        auto& camera = MainCamera();
        camera.sceneObject().AddComponent<FOVScaler>();
        eng.RunFrame(1.0 / 60);
        const float aspect = engine::Camera::Aspect();
        const float halfVertical = glm::radians(camera.fieldOfView) / 2;
        // Turns the vertical angle into the horizontal one: tan(h / 2) = tan(v / 2) * aspect. For
        // 60 degrees at 9:16 that is 0.57735 * 0.5625 = 0.32476, which gives 35.983 degrees.
        const float horizontal = glm::degrees(2 * std::atan(std::tan(halfVertical) * aspect));
        if (c.keepsHorizontalView) {
            EXPECT_NEAR(horizontal, 35.98339f, 1e-3f) << c.aspect;
            // Keeping the width on a narrower screen takes a larger vertical angle: at 0.46 it
            // grows to about 70.4 degrees.
            EXPECT_GE(camera.fieldOfView, 60 - 1e-3f) << c.aspect;
        } else {
            EXPECT_NEAR(camera.fieldOfView, 60, 1e-3f) << c.aspect;
        }
        // Switched off before the next case makes another camera with the same tag.
        camera.sceneObject().SetActive(false);
    }
}

TEST_F(ScreenFitting, AVirtualCameraIsLeftAloneAndUpdateInEditorFollowsTheScreen) {
    // An aspect of 0.46 is one where a scaler changes the angle, so a camera that keeps its 42
    // degrees really was left alone.
    engine::Screen::SetSize(460, 1000);
    auto& camera = MainCamera();
    auto& virtualScaler = camera.sceneObject().AddComponent<FOVScaler>();
    virtualScaler.isVirtualCamera = true;
    // Set as well, to show that the virtual camera is skipped even with the updating switched on.
    virtualScaler.updateInEditor = true;
    camera.fieldOfView = 42;
    eng.RunFrame(1.0 / 60);
    EXPECT_EQ(camera.fieldOfView, 42);

    auto& other = eng.CreateObject("Second").AddComponent<engine::Camera>();
    auto& following = other.sceneObject().AddComponent<FOVScaler>();
    following.updateInEditor = true;
    eng.RunFrame(1.0 / 60);
    const float tall = other.fieldOfView;
    engine::Screen::SetSize(750, 1000);
    eng.RunFrame(1.0 / 60);
    EXPECT_GT(tall, 60);
    // 750 / 1000 = 0.75 is a wide shape, so the angle falls back from its larger value to 60.
    EXPECT_NEAR(other.fieldOfView, 60, 1e-3f);
}

class SafeArea : public ScreenFitting {
protected:
    // Starts with odd anchors, size and position, so that a fit which left any of them alone would
    // show in the checks.
    engine::RectTransform& Panel() {
        auto& canvas = eng.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& panel = eng.CreateObject("Menu", &canvas.transform());
        auto& rect = panel.AddComponent<engine::RectTransform>();
        rect.anchorMin = {0.2f, 0.2f};
        rect.anchorMax = {0.3f, 0.3f};
        rect.sizeDelta = {-40, 25};
        rect.anchoredPosition = {3, 4};
        return rect;
    }
};

// The anchors are the area's edges divided by the screen size: 90 / 2340 = 0.03846 and 2250 / 2340
// = 0.96154 in height, 54 / 1080 = 0.05 and (54 + 972) / 1080 = 0.95 in width.
TEST_F(SafeArea, ThePanelTakesTheSafeAreaAsItsAnchorsWithNoOffsets) {
    struct Case {
        engine::ScreenRect area;
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {{0, 90, 1080, 2160}, {0, 0.03846154f}, {1, 0.96153846f}},
        {{0, 0, 1080, 2340}, {0, 0}, {1, 1}}, // no cut-outs
        {{54, 0, 972, 2250}, {0.05f, 0}, {0.95f, 0.96153846f}},
    };
    for (const auto& c : cases) {
        engine::Screen::SetSize(1080, 2340);
        engine::Screen::SetSafeArea(c.area);
        auto& rect = Panel();
        // Screen and area must be set by now, since the fit happens while the component is being
        // added.
        rect.sceneObject().AddComponent<PanelSafeArea>();
        EXPECT_NEAR(rect.anchorMin.x, c.min.x, 1e-6f);
        EXPECT_NEAR(rect.anchorMin.y, c.min.y, 1e-6f);
        EXPECT_NEAR(rect.anchorMax.x, c.max.x, 1e-6f);
        EXPECT_NEAR(rect.anchorMax.y, c.max.y, 1e-6f);
        EXPECT_EQ(rect.OffsetMin(), glm::vec2(0, 0));
        EXPECT_EQ(rect.OffsetMax(), glm::vec2(0, 0));
        // Checks the result in pixels too, through the canvas scale: the panel has to land on the
        // area it was given.
        const auto onScreen = rect.ScreenRect();
        EXPECT_NEAR(onScreen.y, c.area.y, 0.01f);
        EXPECT_NEAR(onScreen.height, c.area.height, 0.01f);
    }
}

TEST_F(SafeArea, ItRenamesThePanelAndStopsAfterItsFirstFrame) {
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 90, 1080, 2160});
    auto& rect = Panel();
    auto& fit = rect.sceneObject().AddComponent<PanelSafeArea>();
    EXPECT_EQ(rect.sceneObject().name, "pan_safeArea");
    eng.RunFrame(1.0 / 60);
    // It switches itself off after one frame, which is why the new area set next changes nothing.
    EXPECT_FALSE(fit.Enabled());
    // A turned screen later is not followed.
    engine::Screen::SetSafeArea({0, 0, 1080, 2340});
    eng.RunFrame(1.0 / 60);
    EXPECT_NEAR(rect.anchorMin.y, 0.03846154f, 1e-6f);

    // Every set-up renames it again.
    rect.sceneObject().name = "Safe Area";
    fit.OnValidate();
    EXPECT_EQ(rect.sceneObject().name, "pan_safeArea");
}

TEST_F(ScreenFitting, TheLoadingImageFollowsTheLoadStyleAndThenSwitchesOff) {
    auto settings = std::make_shared<SettingsData>();
    settings->loadSettings.loadingColor = {0.1f, 0.2f, 0.3f, 1};
    SA::Settings = settings;
    auto& o = eng.CreateObject("Background");
    auto& image = o.AddComponent<engine::Image>();
    auto& loader = o.AddComponent<LoadBlackImage>();
    // In the default style the image stays visible, while the loader turns itself off after a
    // frame.
    EXPECT_TRUE(image.Enabled());
    EXPECT_EQ(image.color, settings->loadSettings.loadingColor);
    eng.RunFrame(1.0 / 60);
    EXPECT_FALSE(loader.Enabled());

    // The same settings object is shared with SA::Settings, so the change reaches the next
    // LoadBlackImage without being assigned again.
    settings->loadSettings.loadingStyle = SettingsData::LoadSettings::LoadingStyle::loadingScreen;
    settings->loadSettings.loadingColor = {1, 0, 0, 1};
    auto& screen = eng.CreateObject("Loading screen").AddComponent<engine::Image>();
    screen.sceneObject().AddComponent<LoadBlackImage>();
    EXPECT_FALSE(screen.Enabled());
    EXPECT_EQ(screen.color, (engine::Color{1, 0, 0, 1})); // set all the same
}

TEST_F(ScreenFitting, AnImageFadesInAtEveryEnablingInRealTime) {
    auto settings = std::make_shared<SettingsData>();
    settings->otherSettings.imageFadeInTime = 0.25f;
    SA::Settings = settings;
    auto& o = eng.CreateObject("Backdrop");
    auto& image = o.AddComponent<engine::Image>();
    image.color = {1, 0.5f, 0, 0.8f};
    // Hidden before the fade is added, so its first enabling is the SetActive below, after the
    // time scale is set to 0.
    o.SetActive(false);
    o.AddComponent<ImageFadeIn>();
    engine::Time::SetTimeScale(0); // the fade runs on real time
    o.SetActive(true);
    // The start is zero in all four channels, not just in alpha.
    EXPECT_EQ(image.color, (engine::Color{0, 0, 0, 0}));
    // 0.125 s of 0.25 s is half way: red 1 * 0.5 = 0.5 and alpha 0.8 * 0.5 = 0.4.
    eng.RunFrame(0.125);
    EXPECT_NEAR(image.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(image.color.a, 0.4f, 1e-5f);
    o.SetActive(false);
    EXPECT_EQ(image.color, (engine::Color{0, 0, 0, 0}));
    o.SetActive(true);
    // 0.1 / 0.25 = 0.4 of the way, so alpha is 0.8 * 0.4 = 0.32. Had the fade gone on from the
    // half already reached, it would be higher.
    eng.RunFrame(0.1);
    EXPECT_NEAR(image.color.a, 0.32f, 1e-5f); // from the start again
    // Brings the time to 0.3 s, past the end. The fade must stop at the full colour and the next
    // frame must not carry it further.
    eng.RunFrame(0.2);
    eng.RunFrame(0.1);
    EXPECT_EQ(image.color, (engine::Color{1, 0.5f, 0, 0.8f}));
    // The time scale is static and TearDown does not restore it, so a later test would find time
    // standing still.
    engine::Time::SetTimeScale(1);

    // A fade time of zero must give the full colour by the next frame, with no fraction of the way
    // computed wrongly from the zero length.
    settings->otherSettings.imageFadeInTime = 0;
    o.SetActive(false);
    o.SetActive(true);
    eng.RunFrame(1.0 / 60);
    EXPECT_EQ(image.color, (engine::Color{1, 0.5f, 0, 0.8f}));
}

} // namespace
