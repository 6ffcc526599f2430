// The shipped scenes' interface: styled texts, squash buttons, one coin look, the safe area on a notched
// phone, the end screens' sequences and the developer screen.
#include "tests/support/GameFixture.h"

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/canvas/BoundEvent.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Template.h"
#include "engine/platform/Input.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "game/core/LevelSpawnManager.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/ConnectionChecker.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelSafeArea.h"
#include "game/ui/PanelTypeHolder.h"
#include "game/ui/TextScript.h"

using namespace StandardAssets;

namespace {

// Boots the shipped game, moves on to the game scene and checks its live objects by hierarchy
// path; the style test also reads the scene files as JSON. Screen size, safe area, build type,
// save file and reachability are set before ToGameScene where a test needs them, because the boot
// and the first frames already act on them. Tests then drive the game with SA calls or Tap and run
// frames until the effect shows. Screen, input and reachability are static state, which TearDown
// puts back.
class InterfaceContent : public GameFixture {
protected:
    // These values live outside the fixture's engine, so without the reset a notched screen or a
    // forced offline state would carry over into the next test of the same process.
    void TearDown() override {
        engine::Screen::SetSize(720, 1280);
        engine::Screen::ClearSafeArea();
        engine::Input::Reset();
        engine::Reachability::ClearOverride();
        GameFixture::TearDown();
    }
    // A failed ASSERT leaves just this helper, not the calling test. The extra frame after the
    // scene change gives the loaded objects a first update before a test looks at them.
    void ToGameScene() {
        Boot();
        ASSERT_GT(RunUntilScene(1), 0);
        RunFrames(1);
    }
    // Asks the active scene alone, whereas ForEachObject also walks the persistent one.
    engine::SceneObject* Find(const std::string& path) { return eng->Scenes().ActiveScene().Find(path); }
    void ForEachObject(const std::function<void(engine::SceneObject&)>& fn) {
        // Held in a std::function because a lambda cannot name itself to recurse. A parent is
        // handed over before its children and inactive objects are included, so a callback that
        // wants visible ones has to filter. The callback must not add or remove objects, as the
        // loops are still iterating.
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
        // The reason a tap could not be made comes back in error and is printed with the failure.
        ASSERT_TRUE(engine::EventSystem::Tap(path, &error)) << error;
        RunFrames(3);
    }
};

// The 1080 x 2340 screen has a safe area from y 90 to 90 + 2160 = 2250, which leaves a strip of 90
// pixels at the bottom and another at the top. Both are set before the boot because PanelSafeArea
// fits a panel when it is set up and does not follow later changes.
TEST_F(InterfaceContent, OnANotchedPhoneEveryPanelCoversTheScreenAndHoldsItsControlsInTheSafeArea) {
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 90, 1080, 2160});
    ToGameScene();
    // Compares in pixels with a small tolerance, since the rectangles come out of float anchors
    // and a canvas scale.
    const auto expectRect = [](const engine::SceneObject& o, engine::ScreenRect want) {
        const auto r = o.GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_NEAR(r.x, want.x, 0.01f) << engine::HierarchyPath(o);
        EXPECT_NEAR(r.y, want.y, 0.01f) << engine::HierarchyPath(o);
        EXPECT_NEAR(r.width, want.width, 0.01f) << engine::HierarchyPath(o);
        EXPECT_NEAR(r.height, want.height, 0.01f) << engine::HierarchyPath(o);
    };
    int panels = 0;
    ForEachObject([&](engine::SceneObject& o) {
        // A PanelTypeHolder marks an object as the root of a panel; the rest of the tree is
        // skipped.
        if (!o.GetComponent<PanelTypeHolder>()) return;
        ++panels;
        EXPECT_EQ(o.GetComponent<PanelSafeArea>(), nullptr) << o.name << ": the root is not fitted";
        expectRect(o, {0, 0, 1080, 2340});
        // Must hold before Children()[0] is read. Inside the lambda a failure ends the check of
        // this one panel and the walk goes on with the others.
        ASSERT_EQ(o.Children().size(), 1u) << o.name;
        const engine::SceneObject& safe = *o.Children()[0];
        EXPECT_EQ(safe.name, "pan_safeArea") << o.name;
        EXPECT_NE(safe.GetComponent<PanelSafeArea>(), nullptr) << o.name;
        expectRect(safe, {0, 90, 1080, 2160});
    });
    // Without the count the test would pass on a scene where the walk met no panel at all.
    EXPECT_EQ(panels, 8);
    // The controls of a panel follow its safe area: the corner button sits below the notch.
    const auto dev =
        Find("Canvas/Game/pan_safeArea/Dev Button")->GetComponent<engine::RectTransform>()->ScreenRect();
    // Y grows upwards, so the button's top edge is y + height, and it may reach at most the safe
    // area's upper edge at 90 + 2160 = 2250.
    EXPECT_LE(dev.y + dev.height, 2250.01f);
    // The fade still covers the whole screen, notch included.
    const auto fade = Find("Canvas/Fade")->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(fade.height, 2340, 0.01f);

    // The win screen's dim backdrop reaches over both strips outside the safe area, and its button
    // still answers a tap: the game scene loads afresh.
    RunFrames(30); // the fade from black lets touches through
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    auto* win = Find("Canvas/Win");
    // The win panel appears some frames after the end of the game; the loop gives it up to 120
    // frames and stops on the first one that shows it.
    for (int i = 0; i < 120 && !win->ActiveSelf(); ++i) RunFrames(1);
    ASSERT_TRUE(win->ActiveSelf());
    auto* backdrop = win->GetComponent<engine::Image>();
    ASSERT_TRUE(backdrop);
    expectRect(*win, {0, 0, 1080, 2340});
    // Heights 10 and 45 lie in the strip below the safe area, 1170 is the middle of the screen,
    // and 2295 and 2330 lie in the strip above 2250. The ray must meet the backdrop itself, so
    // nothing else may take the touch at these points.
    for (const float y : {10.0f, 45.0f, 1170.0f, 2295.0f, 2330.0f})
        EXPECT_EQ(engine::EventSystem::Get().Raycast({540, y}), backdrop) << "y " << y;
    RunFrames(30); // the button pops in
    // Kept just to compare addresses. The reload replaces the manager, so this pointer must not be
    // dereferenced after the tap.
    GameManager* old = GameManager::instance.Get();
    Tap("Canvas/Win/pan_safeArea/Next Button");
    // Loading takes a varying number of frames, so the loop polls for a different manager and
    // gives up after 600.
    for (int i = 0; i < 600 && GameManager::instance.Get() == old; ++i) RunFrames(1);
    EXPECT_NE(GameManager::instance.Get(), old) << "the game scene was not loaded again";
}

// Walks the objects of a scene file with their hierarchy paths.
void ForEachSceneObject(const nlohmann::json& list, const std::string& parent,
                        const std::function<void(const nlohmann::json&, const std::string&)>& fn) {
    // Goes depth first, each object before its children, and joins names with slashes without a
    // leading one: a root Canvas with a child Win yields "Canvas" and "Canvas/Win", the form Find
    // takes. An object without a name adds an empty part.
    for (const auto& o : list) {
        const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
        fn(o, path);
        if (o.contains("children")) ForEachSceneObject(o["children"], path, fn);
    }
}

// Gives the first component of the type, or null if there is none. The pointer leads into the
// caller's JSON and is good as long as that document lives, so it must not be kept beyond it.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const auto& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Works in two halves: the scene files are checked as data, hidden objects included, then the
// running game is checked for the fonts that the styles really put on the visible texts.
TEST_F(InterfaceContent, EveryTextOfTheScenesCarriesAStyleAndEveryButtonSquashes) {
    int texts = 0, buttons = 0;
    for (const char* scene : {"scenes/boot.json", "scenes/game.json"}) {
        // A file that cannot be opened gives an empty stream, on which json::parse throws, and the
        // test fails instead of skipping the scene.
        std::ifstream in(content / scene);
        const auto doc = nlohmann::json::parse(in);
        ForEachSceneObject(doc["objects"], "", [&](const nlohmann::json& o, const std::string& path) {
            if (const auto* text = ComponentOf(o, "Text")) {
                ++texts;
                const auto* style = ComponentOf(o, "TextScript");
                // Needed before style is read below; it leaves the lambda for this object while
                // the walk continues.
                ASSERT_TRUE(style) << scene << ": " << path << " has a text without a style";
                const auto fields = style->value("fields", nlohmann::json::object());
                // A missing textType reads as "none", so leaving the field out fails just like
                // setting it to none.
                EXPECT_NE(fields.value("textType", "none"), "none") << path;
                // The defaults differ on purpose of the check: a text without fontSize counts as
                // 14, while a style without realFontSize counts as -1, so a forgotten design size
                // cannot match by accident.
                EXPECT_EQ(fields.value("realFontSize", -1),
                          text->value("fields", nlohmann::json::object()).value("fontSize", 14))
                    << path << ": the design size is the size the text was laid out for";
            }
            // rfind with position 0 tests for a prefix, so this covers what lies below the Canvas
            // root and not objects elsewhere in the scene.
            if (path.rfind("Canvas/", 0) == 0) {
                EXPECT_EQ(ComponentOf(o, "Button"), nullptr) << path << " uses the plain button";
                if (ComponentOf(o, "ButtonClick")) ++buttons;
            }
        });
    }
    // Lower bounds that keep the loops above from passing on scenes in which they found nothing to
    // check.
    EXPECT_GT(texts, 20);
    EXPECT_GT(buttons, 10);

    // In the running game the texts on show wear their style's font.
    ToGameScene();
    ASSERT_TRUE(SA::TextSettingsData);
    ForEachObject([&](engine::SceneObject& o) {
        auto* text = o.GetComponent<engine::Text>();
        auto* style = o.GetComponent<TextScript>();
        // Hidden texts are left out; the font is required just of those whose whole chain of
        // parents is active.
        if (!text || !style || !o.ActiveInHierarchy()) return;
        const auto* settings = SA::TextSettingsData->ForType(style->textType);
        // Both pointers are followed on the next line, so a style type without settings or without
        // font settings has to stop here.
        ASSERT_TRUE(settings && settings->fontSettings) << engine::HierarchyPath(o);
        EXPECT_EQ(text->font, settings->fontSettings->font) << engine::HierarchyPath(o);
    });
}

// Follows the popup of the win panel frame by frame: caption with the panel, button after the
// pause of 0.125 s, then the end of the button's scaling.
TEST_F(InterfaceContent, TheWinScreenShowsItsCaptionFirstAndItsButtonAnEighthSecondLater) {
    ToGameScene();
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    // Leaves the loop on the very frame the panel comes up. Waiting any longer would let the pause
    // run on and the check that the button is still hidden could fail.
    for (int i = 0; i < 120 && !Find("Canvas/Win")->ActiveSelf(); ++i) RunFrames(1);
    ASSERT_TRUE(Find("Canvas/Win")->ActiveSelf());
    auto* caption = Find("Canvas/Win/pan_safeArea/Caption");
    auto* next = Find("Canvas/Win/pan_safeArea/Next Button");
    EXPECT_TRUE(caption->ActiveSelf());
    EXPECT_FALSE(next->ActiveSelf());
    RunFrames(1);
    // Read one frame after the panel came up, when the text has been filled with the level number.
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "LEVEL 1 COMPLETED!");
    // With the frame before, nine frames have passed since the panel appeared: 9/60 = 0.15 s, just
    // over the pause of 0.125 s.
    RunFrames(8);
    EXPECT_TRUE(next->ActiveSelf());
    RunFrames(20);
    // An exact comparison: the scaling must end on 1 itself and not merely close to it.
    EXPECT_EQ(next->transform().LocalScale(), glm::vec3(1, 1, 1));
}

// Goes through the developer screen by real taps, reloads to see the level take effect, then
// resets the progress and wins once to see counting begin again from zero.
TEST_F(InterfaceContent, TheDeveloperScreenSetsTheLevelOfTheNextLoad) {
    UseDevelopmentBuild();
    // The save has to be on disk before the game boots. The lambda runs at once and packs the raw
    // bytes into a string, built from a range so that zero bytes do not cut it short.
    WriteFile(SavePath(), [] {
        SaveData saved;
        saved.level = 2; // the menu waits for the start button
        const auto bytes = saved.ToBytes();
        return std::string(bytes.begin(), bytes.end());
    }());
    ToGameScene();
    RunFrames(30); // the fade from black lets touches through
    Tap("Canvas/Menu/pan_safeArea/Settings Button");
    Tap("Canvas/Settings/pan_safeArea/Developer Button");
    ASSERT_TRUE(Find("Canvas/Dev")->ActiveSelf());
    Find("Canvas/Dev/pan_safeArea/Level Field")->GetComponent<engine::InputField>()->SetText("4");
    Tap("Canvas/Dev/pan_safeArea/Set Level Button");
    // The tap changes the saved level at once; the level being played changes with the next load.
    EXPECT_EQ(SA::SaveData->level, 4);
    SA::ReloadScene(1);
    RunFrames(60);
    ASSERT_TRUE(LevelSpawnManager::scr);
    // The level number is one above the saved level, so 4 gives level 5.
    EXPECT_EQ(LevelSpawnManager::scr->levelNumber, 5);

    RunFrames(30);
    // Opened through the manager here, since the route by the menu was tested above.
    // PanelManager::manager is read afresh because the reload replaced the scene's objects.
    PanelManager::manager->DevPanel();
    Tap("Canvas/Dev/pan_safeArea/Reset Progress Button");
    EXPECT_EQ(SA::SaveData->level, 0);
    // After the reset to 0 a win must raise the saved level to 1, which shows that the counting
    // starts over and does not go on from 4.
    SA::StartGame(true);
    SA::EndGame(true, 1, false, true);
    EXPECT_EQ(SA::SaveData->level, 1);
}

// Connection is forced off before the boot, so the thirty seconds are counted from the start of
// the game scene at the latest.
TEST_F(InterfaceContent, TheOfflineNoticeShowsAfterThirtySecondsWithoutConnectionAndGoesWithIt) {
    engine::Reachability::Override(engine::NetworkReachability::NotReachable);
    ToGameScene();
    auto* notice = Find("Canvas/Coins/pan_safeArea/Offline");
    ASSERT_TRUE(notice);
    ASSERT_TRUE(ConnectionChecker::instance);
    // One resolved binding on each event shows that the scene's targets and methods were really
    // found; an unbound event would leave the notice hidden without any error.
    EXPECT_EQ(ConnectionChecker::instance->onConnection.ResolvedCount(), 1u);
    EXPECT_EQ(ConnectionChecker::instance->onNoConnection.ResolvedCount(), 1u);
    // 29 * 60 = 1740 frames are 29 s at 60 frames a second, one second short of the limit even
    // with the few frames of ToGameScene.
    RunFrames(29 * 60);
    EXPECT_FALSE(notice->ActiveSelf());
    // 1740 + 61 = 1801 frames, just past the 1800 that make thirty seconds.
    RunFrames(61);
    EXPECT_TRUE(notice->ActiveSelf());
    engine::Reachability::Override(engine::NetworkReachability::ViaLocalNetwork);
    RunFrames(1);
    EXPECT_FALSE(notice->ActiveSelf());
}

// Builds by hand the kind of binding a scene file holds and follows it to the log that both
// services write to.
TEST_F(InterfaceContent, AnInterfaceEventBoundToTheTutorialReportReachesBothServices) {
    ToGameScene();
    ASSERT_TRUE(GameManager::instance);
    engine::SceneObject& manager = GameManager::instance->sceneObject();
    engine::BoundEvent onClick;
    onClick.bindings.push_back(
        {engine::Ref<engine::SceneObject>(manager), "GameManager", "EventTutorial", "Swipe"});
    // Turns the component and method names of the binding into a call and returns how many it
    // could bind. It has to come before Invoke.
    ASSERT_EQ(onClick.Resolve(*GameManager::instance, "onClick"), 1);
    // Drops what the boot has already logged, so the file read below holds just the lines of this
    // one event.
    std::filesystem::remove(data / "analytics.jsonl");
    onClick.Invoke();
    std::ifstream in(data / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Compares whole lines, so the order of the keys and of the two services counts too. The same
    // step goes out as "fields" for analytics and as "params" for social.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"service":"analytics","kind":"design","name":"tutorial","fields":{"level_number":1,"step_name":"Swipe"},"mergeFields":false})",
            R"({"service":"social","kind":"app_event","name":"tutorial","params":{"level_number":1,"step_name":"Swipe"}})"}));
}

// Collects the coins by their structure and not by a list of paths, so a coin added to the scene
// later is held to the same look.
TEST_F(InterfaceContent, EveryCoinLooksTheSameAndStandsClearOfItsNumberOnEveryScreenShape) {
    ToGameScene();
    // A coin is an image with a face image on it: the counter's, the upgrade cards', the market's buy
    // button's, the end panels' and the flying ones the kills send to the counter.
    std::vector<engine::SceneObject*> coins;
    // Counted apart, as the number of flying coins may vary while the fixed ones have a known
    // minimum.
    int flying = 0;
    ForEachObject([&](engine::SceneObject& o) {
        if (!o.GetComponent<engine::Image>()) return;
        for (const auto& c : o.Children())
            if (c->name == "Face" && c->GetComponent<engine::Image>()) {
                coins.push_back(&o);
                if (engine::HierarchyPath(o).rfind("Canvas/Coins/pan_safeArea/Coin Flights/", 0) == 0)
                    ++flying;
            }
    });
    // Each flying coin is also in the list, so the subtraction cannot drop below zero.
    ASSERT_GE(coins.size() - flying, 7u) << "the counter, three cards, the buy button and two end panels";
    EXPECT_GT(flying, 0) << "no flying coin made";
    // Returns a reference and therefore throws when there is no face. Objects in the coin list
    // passed that same test and cannot get there; the counter's icon is looked up by path and
    // could.
    const auto faceOf = [](engine::SceneObject& coin) -> engine::Image& {
        for (const auto& c : coin.Children())
            if (c->name == "Face") return *c->GetComponent<engine::Image>();
        throw std::logic_error("no face");
    };
    // The counter's coin is the measure for the others: same sprite and colour for the rim, same
    // for the face.
    engine::SceneObject& counter = *Find("Canvas/Coins/pan_safeArea/Coin Counter/Icon");
    const engine::Image& rim = *counter.GetComponent<engine::Image>();
    const engine::Image& face = faceOf(counter);
    for (engine::SceneObject* coin : coins) {
        const std::string path = engine::HierarchyPath(*coin);
        EXPECT_EQ(coin->GetComponent<engine::Image>()->sprite, rim.sprite) << path;
        EXPECT_EQ(coin->GetComponent<engine::Image>()->color, rim.color) << path;
        EXPECT_EQ(faceOf(*coin).sprite, face.sprite) << path;
        EXPECT_EQ(faceOf(*coin).color, face.color) << path;
    }

    // The number beside a coin (a text of the same parent) never lies under it, on a tall phone, the
    // reference shape and a tablet.
    const auto overlap = [](const engine::ScreenRect& a, const engine::ScreenRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    // Tries the shapes in one running scene. No scene is loaded in between, so the collected coin
    // pointers stay usable.
    for (const glm::ivec2 screen : {glm::ivec2{720, 1280}, glm::ivec2{1080, 2340}, glm::ivec2{768, 1024}}) {
        engine::Screen::SetSize(screen.x, screen.y);
        RunFrames(1);
        int numbers = 0;
        for (engine::SceneObject* coin : coins) {
            const engine::ScreenRect c = coin->GetComponent<engine::RectTransform>()->ScreenRect();
            for (const auto& sibling : coin->transform().Parent()->Owner().Children()) {
                if (!sibling->GetComponent<engine::Text>()) continue;
                ++numbers;
                const engine::ScreenRect t = sibling->GetComponent<engine::RectTransform>()->ScreenRect();
                // The product is zero as soon as either width is, which catches a text or coin
                // that was never laid out and would make the overlap check meaningless.
                EXPECT_GT(t.width * c.width, 0) << engine::HierarchyPath(*sibling);
                EXPECT_FALSE(overlap(c, t))
                    << engine::HierarchyPath(*coin) << " covers " << engine::HierarchyPath(*sibling) << " at "
                    << screen.x << "x" << screen.y;
            }
        }
        // Makes sure the inner loop really compared numbers at this size, at least one for each of
        // the seven fixed coins.
        EXPECT_GE(numbers, 7) << screen.x << "x" << screen.y;
    }
}

// The build type has to be in the settings before the boot, so the file is written before
// ToGameScene.
TEST_F(InterfaceContent, AReleaseBuildHidesTheDeveloperButtons) {
    WriteSettings(
        R"({"releaseSettings": {"buildType": "release"}, "uiSettings": {"textStyles": "TextSettingsData"}})");
    ToGameScene();
    // ActiveSelf looks at the button's own switch. ActiveInHierarchy would be false as well for a
    // button on a hidden panel, and the check would prove nothing.
    EXPECT_FALSE(Find("Canvas/Game/pan_safeArea/Dev Button")->ActiveSelf());
    EXPECT_FALSE(Find("Canvas/Settings/pan_safeArea/Developer Button")->ActiveSelf());
}

} // namespace
