// Small interface widgets: the squashing button, the level caption and the pop-in.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Haptics.h"
#include "game/core/GameManager.h"
#include "game/core/SA.h"
#include "game/ui/AnimationPopup.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/GetCurrentLevel.h"

using namespace StandardAssets;

namespace {

// The tests call the widgets' pointer handlers or activate their objects, advance the engine by
// whole frames and read back scales, captions and click counts. A frame of 1/64 s is exact in
// binary, so 16 frames make exactly a quarter second and end states can be compared without a
// tolerance. Settings, save data, the record of played haptics and the haptic switch are static,
// so SetUp and TearDown put them in a known state around each test. The time scale is static too,
// and a test that changes it sets it back itself.
constexpr double kDt = 1.0 / 64;

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        // The record of played haptics is static, so it is emptied for a test to count its own
        // impacts.
        engine::Haptics::ClearPlayed();
        GameManager::canPlayHaptic = true;
    }
    void TearDown() override {
        SA::Settings.reset();
        SA::SaveData.reset();
        GameManager::canPlayHaptic = false;
    }
    ButtonClick& Button(bool callOnHold = false, bool singleClick = false) {
        auto& o = eng.CreateObject("Button");
        // A rest scale other than 1 shows that the squash is relative: seven eighths of 2 is 1.75,
        // not 0.875.
        o.transform().SetLocalScale({2, 2, 2});
        auto& button = o.AddComponent<ButtonClick>();
        button.callOnHold = callOnHold;
        button.singleClick = singleClick;
        // The listener counts into the fixture, so buttons made in the same test share one
        // counter.
        button.onClick.AddListener([this] { ++clicks; });
        eng.RunFrame(kDt); // its first frame
        return button;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) eng.RunFrame(kDt);
    }
    static glm::vec3 ScaleOf(const engine::Component& c) { return c.transform().LocalScale(); }

    engine::Engine eng;
    engine::PointerEvent e;
    int clicks = 0;
};

TEST_F(Widgets, AButtonFiresOnClickOrOnPressWithCallOnHold) {
    struct Case {
        bool callOnHold;
        int afterPress, afterClick;
    };
    // With callOnHold the press already fires, and the click that follows must not fire again: the
    // count goes 0, 1, 1. Without it the count goes 0, 0, 1.
    for (const Case c : {Case{false, 0, 1}, Case{true, 1, 1}}) {
        clicks = 0;
        auto& button = Button(c.callOnHold);
        button.OnPointerDown(e);
        EXPECT_EQ(clicks, c.afterPress) << c.callOnHold;
        button.OnPointerUp(e);
        button.OnPointerClick(e);
        EXPECT_EQ(clicks, c.afterClick) << c.callOnHold;
    }
}

TEST_F(Widgets, ASingleClickButtonFiresOnceAndThenOnlySquashes) {
    auto& button = Button(false, true);
    for (int i = 0; i < 3; ++i) {
        button.OnPointerDown(e);
        Run(2);
        EXPECT_LT(ScaleOf(button).x, 2.0f);
        button.OnPointerUp(e);
        button.OnPointerClick(e);
        Run(20);
    }
    EXPECT_EQ(clicks, 1);
    // Three presses left a single impact, so the haptic belongs to the click that fires and not to
    // the squash.
    ASSERT_EQ(engine::Haptics::Played().size(), 1u);
    EXPECT_EQ(engine::Haptics::Played()[0].kind, static_cast<int>(SA::HapticTypes::LightImpact));
}

TEST_F(Widgets, HoldingKeepsTheButtonAtSevenEighthsAndAQuickTapReturnsToExactlyItsRestScale) {
    auto& button = Button();
    button.OnPointerDown(e);
    Run(1);
    // 3 scale units a second, measured along the scale vector.
    const float step = 3.0f * static_cast<float>(kDt) / std::sqrt(3.0f);
    // The three axes shrink together, so each gets the speed divided by the square root of 3: 3 /
    // 64 / 1.732 is about 0.027 in one frame.
    EXPECT_NEAR(ScaleOf(button).x, 2.0f - step, 1e-5f);
    // At about 0.027 a frame, the way from 2 to 1.75 takes some 10 frames. After 60 the scale must
    // have stopped there rather than gone on shrinking.
    Run(60);
    EXPECT_NEAR(ScaleOf(button).x, 1.75f, 1e-6f);
    EXPECT_NEAR(ScaleOf(button).z, 1.75f, 1e-6f);
    button.OnPointerUp(e);
    Run(60);
    // Compared exactly: a return that only came close would let the scale drift over many taps.
    EXPECT_EQ(ScaleOf(button), glm::vec3(2, 2, 2));

    // A tap: pressed in one frame, released in the next.
    button.OnPointerDown(e);
    Run(1);
    EXPECT_LT(ScaleOf(button).x, 2.0f);
    button.OnPointerUp(e);
    button.OnPointerClick(e);
    // One frame of squash has to be undone within three frames, although the button never got down
    // to its held scale.
    Run(3);
    EXPECT_EQ(ScaleOf(button), glm::vec3(2, 2, 2));

    // The squash runs on real time.
    engine::Time::SetTimeScale(0);
    button.OnPointerDown(e);
    Run(1);
    EXPECT_LT(ScaleOf(button).x, 2.0f);
    // TearDown does not restore the time scale, so it is set back here for the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(Widgets, TheRestScaleIsTakenAgainAfterEachEnabling) {
    auto& button = Button();
    button.OnPointerDown(e);
    button.OnPointerUp(e);
    Run(30);
    button.sceneObject().SetActive(false);
    // Changed while the object is inactive, so the next enabling finds the new scale. Squashing
    // from 1 ends at 0.875; a remembered rest scale of 2 would give 1.75.
    button.transform().SetLocalScale({1, 1, 1});
    button.sceneObject().SetActive(true);
    button.OnPointerDown(e);
    Run(60);
    EXPECT_NEAR(ScaleOf(button).x, 0.875f, 1e-6f);
}

TEST_F(Widgets, TheLevelCaptionReadsTheSavedProgress) {
    struct Case {
        GetCurrentLevel::TextType type;
        int saved;
        const char* caption;
    };
    // A win has already moved the saved level on, so the completed caption shows it as it is: 5
    // stays 5. The other captions name the level being played and add one to the saved index: 4
    // becomes 5.
    const Case cases[] = {
        {GetCurrentLevel::TextType::levelCompleted, 5, "LEVEL 5 COMPLETED!"}, // after winning level index 4
        {GetCurrentLevel::TextType::levelFailed, 4, "LEVEL 5 FAILED!"},
        {GetCurrentLevel::TextType::level, 4, "LEVEL 5"},
        {GetCurrentLevel::TextType::level, 0, "LEVEL 1"},
    };
    SA::SaveData = std::make_shared<SaveData>();
    for (const auto& c : cases) {
        SA::SaveData->level = c.saved;
        auto& o = eng.CreateObject("Caption");
        auto& text = o.AddComponent<engine::Text>();
        o.AddComponent<GetCurrentLevel>().textType = c.type;
        EXPECT_EQ(text.text, "") << "written before its first frame, not when created";
        eng.RunFrame(kDt);
        EXPECT_EQ(text.text, c.caption);
        // The saved level moves on while the caption is showing; a caption rebuilt in each frame
        // would follow it.
        SA::SaveData->level += 3;
        eng.RunFrame(kDt);
        EXPECT_EQ(text.text, c.caption) << "written once";
    }

    auto settings = std::make_shared<SettingsData>();
    settings->uiSettings.levelText = "NIVEAU";
    settings->uiSettings.levelFailedText = "PERDU";
    SA::Settings = settings;
    // The words now come from the settings, and the level index 1 is shown as 2.
    EXPECT_EQ(GetCurrentLevel::Caption(GetCurrentLevel::TextType::levelFailed, 1), "NIVEAU 2 PERDU");

    auto& bare = eng.CreateObject("No text");
    bare.AddComponent<GetCurrentLevel>();
    eng.RunFrame(kDt); // nothing to write to, nothing happens
}

TEST_F(Widgets, APopupGrowsOverItsRestScaleAndSettlesInAQuarterSecondOfGameTime) {
    auto& o = eng.CreateObject("Popup");
    o.transform().SetLocalScale({2, 3, 1});
    // The popup is added to an inactive object, so its animation starts with SetActive below and
    // not before.
    o.SetActive(false);
    auto& popup = o.AddComponent<AnimationPopup>();
    o.SetActive(true);
    // The scale is 0 as soon as the object is activated, before a frame has run, so the popup
    // never shows at full size first.
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(0, 0, 0));
    Run(8); // 0.125 s: the middle of the curve
    // Halfway through, the curve stands at 1.1 times the rest scale, applied to each axis: 2
    // becomes 2.2 and 3 becomes 3.3.
    EXPECT_NEAR(o.transform().LocalScale().x, 2.2f, 1e-5f);
    EXPECT_NEAR(o.transform().LocalScale().y, 3.3f, 1e-5f);
    Run(8);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(2, 3, 1));
    EXPECT_FALSE(popup.Animating());

    // The argument true plays the popup backwards, from the rest scale down to 0 in the same
    // quarter second.
    popup.StartPopup(true);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(2, 3, 1));
    Run(16);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(0, 0, 0));
    EXPECT_FALSE(popup.Animating());
}

TEST_F(Widgets, APopupWaitsForGameTimeAndCanFollowTheDesignersCurve) {
    auto& o = eng.CreateObject("Popup");
    o.SetActive(false);
    auto& popup = o.AddComponent<AnimationPopup>();
    engine::Time::SetTimeScale(0);
    o.SetActive(true);
    Run(30);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(0, 0, 0));
    engine::Time::SetTimeScale(1);
    // The 30 frames with time stopped counted for nothing, so the full 16 frames are still needed.
    Run(16);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(1, 1, 1));

    popup.ownCurve = true;
    popup.scaleCurve = engine::Curve::Linear(0, 0.5f, 2, 1.5f);
    // Going inactive and active again restarts the popup, now with its own curve, whose value at 0
    // is 0.5.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(o.transform().LocalScale(), glm::vec3(0.5f, 0.5f, 0.5f));
    // A quarter second covers one unit of curve time. This curve is 2 units long, so it stands at
    // its middle value of 1.0 and is still running.
    Run(16); // 1 of its 2 units
    EXPECT_NEAR(o.transform().LocalScale().x, 1.0f, 1e-5f);
    EXPECT_TRUE(popup.Animating());
}

} // namespace
