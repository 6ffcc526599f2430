// The shipped scenes' interface: styled texts, squash buttons, the safe area on a notched phone, the
// end screens' sequences and the developer screen.
#include "tests/support/GameFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Template.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "game/core/LevelSpawnManager.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelTypeHolder.h"
#include "game/ui/TextScript.h"

using namespace StandardAssets;

namespace {

class InterfaceContent : public GameFixture {
protected:
    void TearDown() override {
        engine::Screen::SetSize(720, 1280);
        engine::Screen::ClearSafeArea();
        engine::Input::Reset();
        GameFixture::TearDown();
    }
    void ToGameScene() {
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(1);
    }
    engine::SceneObject* Find(const std::string& path) { return eng->Scenes().ActiveScene().Find(path); }
    void ForEachObject(const std::function<void(engine::SceneObject&)>& fn) {
        std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
            fn(o);
            for (const auto& c : o.Children()) walk(*c);
        };
        for (auto* scene : {&eng->Scenes().PersistentScene(), &eng->Scenes().ActiveScene()})
            for (const auto& root : scene->Roots()) walk(*root);
    }
    // Taps an interface object and runs the two frames the press and the release take.
    void Tap(const std::string& path) {
        std::string error;
        ASSERT_TRUE(engine::EventSystem::Tap(path, &error)) << error;
        RunFrames(3);
    }
};

TEST_F(InterfaceContent, OnANotchedPhoneEveryPanelLiesInTheSafeArea) {
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 90, 1080, 2160});
    ToGameScene();
    int panels = 0;
    ForEachObject([&](engine::SceneObject& o) {
        if (!o.GetComponent<PanelTypeHolder>()) return;
        ++panels;
        const auto r = o.GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_NEAR(r.x, 0, 0.01f) << o.name;
        EXPECT_NEAR(r.y, 90, 0.01f) << o.name;
        EXPECT_NEAR(r.width, 1080, 0.01f) << o.name;
        EXPECT_NEAR(r.height, 2160, 0.01f) << o.name;
    });
    EXPECT_EQ(panels, 8);
    // The controls of a panel follow it: the corner button sits below the notch.
    const auto dev = Find("Canvas/Game/Dev Button")->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_LE(dev.y + dev.height, 2250.01f);
    // The fade still covers the whole screen, notch included.
    const auto fade = Find("Canvas/Fade")->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(fade.height, 2340, 0.01f);
}

TEST_F(InterfaceContent, EveryTextCarriesAStyleAndEveryControlSquashes) {
    ToGameScene();
    ASSERT_TRUE(SA::TextSettingsData);
    int texts = 0;
    ForEachObject([&](engine::SceneObject& o) {
        const std::string path = engine::HierarchyPath(o);
        if (auto* text = o.GetComponent<engine::Text>()) {
            ++texts;
            auto* style = o.GetComponent<TextScript>();
            ASSERT_TRUE(style) << path;
            EXPECT_NE(style->textType, TextType::none) << path;
            EXPECT_EQ(style->realFontSize, text->fontSize == 0 ? 0 : style->realFontSize) << path;
            // Texts already shown wear their style's font.
            if (o.ActiveInHierarchy()) {
                const auto* settings = SA::TextSettingsData->ForType(style->textType);
                ASSERT_TRUE(settings && settings->fontSettings) << path;
                EXPECT_EQ(text->font, settings->fontSettings->font) << path;
            }
        }
        EXPECT_EQ(o.GetComponent<engine::Button>(), nullptr) << path << " uses the plain button";
    });
    EXPECT_GT(texts, 20);
}

TEST_F(InterfaceContent, TheWinScreenShowsItsCaptionFirstAndItsButtonAnEighthSecondLater) {
    ToGameScene();
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    for (int i = 0; i < 120 && !Find("Canvas/Win")->ActiveSelf(); ++i) RunFrames(1);
    ASSERT_TRUE(Find("Canvas/Win")->ActiveSelf());
    auto* caption = Find("Canvas/Win/Caption");
    auto* next = Find("Canvas/Win/Next Button");
    EXPECT_TRUE(caption->ActiveSelf());
    EXPECT_FALSE(next->ActiveSelf());
    RunFrames(1);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "LEVEL 1 COMPLETED!");
    RunFrames(8);
    EXPECT_TRUE(next->ActiveSelf());
    RunFrames(20);
    EXPECT_EQ(next->transform().localScale, glm::vec3(1, 1, 1));
}

TEST_F(InterfaceContent, TheDeveloperScreenSetsTheLevelOfTheNextLoad) {
    WriteFile(SavePath(), [] {
        SaveData saved;
        saved.level = 2; // the menu waits for the start button
        const auto bytes = saved.ToBytes();
        return std::string(bytes.begin(), bytes.end());
    }());
    ToGameScene();
    RunFrames(30); // the fade from black lets touches through
    Tap("Canvas/Menu/Settings Button");
    Tap("Canvas/Settings/Developer Button");
    ASSERT_TRUE(Find("Canvas/Dev")->ActiveSelf());
    Find("Canvas/Dev/Level Field")->GetComponent<engine::InputField>()->SetText("4");
    Tap("Canvas/Dev/Set Level Button");
    EXPECT_EQ(SA::SaveData->level, 4);
    SA::ReloadScene(1);
    RunFrames(60);
    ASSERT_TRUE(LevelSpawnManager::scr);
    EXPECT_EQ(LevelSpawnManager::scr->levelNumber, 5);

    RunFrames(30);
    PanelManager::manager->DevPanel();
    Tap("Canvas/Dev/Reset Progress Button");
    EXPECT_EQ(SA::SaveData->level, 0);
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    EXPECT_EQ(SA::SaveData->level, 1);
}

TEST_F(InterfaceContent, AReleaseBuildHidesTheDeveloperButtons) {
    WriteSettings(R"({"releaseSettings": {"buildType": "release"}, "uiSettings": {"textStyles": "TextSettingsData"}})");
    ToGameScene();
    EXPECT_FALSE(Find("Canvas/Game/Dev Button")->ActiveSelf());
    EXPECT_FALSE(Find("Canvas/Settings/Developer Button")->ActiveSelf());
}

} // namespace
