// What a new player meets in the real program: a shipped (release) game without developer controls, a
// first level whose car stands clear of the base, whose swipe hint moves along the road it may drive,
// and whose wave label never counts waves it does not know yet.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/core/SaveData.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SceneDump.h"

using namespace scene_dump;
namespace fs = std::filesystem;

namespace {

// A screen rectangle of projected points (pixels, origin lower left).
struct Box2 {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    void Add(glm::vec3 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Overlaps(const Box2& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
// The screen rectangle of a world box given by its centre and size.
Box2 ScreenBox(const DumpedCamera& camera, glm::vec3 centre, glm::vec3 size) {
    Box2 b;
    for (int i = 0; i < 8; ++i)
        b.Add(camera.ToScreen(centre +
                              0.5f * size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
    return b;
}

// The car's screen rectangle: its body and cabin, about 1.1 wide, 1 high and 1.9 long above its
// position, turned as the car is (it only ever faces along the grid).
Box2 CarBox(const nlohmann::json& dump, const DumpedCamera& camera) {
    const auto* player = DumpedObject(dump, "Player");
    if (!player) return {};
    const float yaw = Vec3((*player)["rotation"]).y;
    const bool across = std::abs(std::remainder(yaw, 180.0f)) > 45.0f;
    return ScreenBox(camera, Vec3((*player)["position"]) + glm::vec3(0, 0.5f, 0),
                     across ? glm::vec3(1.9f, 1.0f, 1.1f) : glm::vec3(1.1f, 1.0f, 1.9f));
}

// Which parts of the base's look (as the game scene builds it) and its health bar cover a screen
// rectangle: their paths.
std::vector<std::string> BaseCovering(const nlohmann::json& dump, const DumpedCamera& camera,
                                      const Box2& car) {
    std::vector<std::string> covering;
    const auto scene =
        nlohmann::json::parse(std::ifstream(fs::path(VANTRO_CONTENT_DIR) / "scenes/game.json"));
    const nlohmann::json* base = nullptr;
    for (const auto& o : scene["objects"])
        if (o["name"] == "Player Base") base = &o;
    const auto* dumped = DumpedObject(dump, "Player Base");
    if (!base || !dumped) return {"the base (missing)"};
    const glm::vec3 origin = Vec3((*dumped)["position"]);
    int parts = 0;
    for (const auto& group : (*base)["children"]) {
        if (!group.contains("children")) continue;
        for (const auto& part : group["children"]) {
            if (!part.contains("transform") || !part["transform"].contains("scale")) continue;
            const std::string path =
                "Player Base/" + group["name"].get<std::string>() + "/" + part["name"].get<std::string>();
            const auto* shown = DumpedObject(dump, path);
            if (!shown || !(*shown)["activeInHierarchy"].get<bool>()) continue;
            ++parts;
            const Box2 box = ScreenBox(camera, origin + Vec3(part["transform"]["position"]),
                                       Vec3(part["transform"]["scale"]));
            if (box.Overlaps(car)) covering.push_back(path);
        }
    }
    if (parts < 10) covering.push_back("the base (only " + std::to_string(parts) + " parts shown)");
    // The bar: 240 x 40 at a hundredth of a unit each, facing the camera.
    if (const auto* bar = DumpedObject(dump, "Player Base/Health Bar");
        !bar || ScreenBox(camera, Vec3((*bar)["position"]), {2.4f, 0.4f, 0.4f}).Overlaps(car))
        covering.push_back("Player Base/Health Bar");
    return covering;
}

class NewPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-newplayer-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directory_symlink(VANTRO_CONTENT_DIR, dir / "content");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Save(const StandardAssets::SaveData& saved) const {
        const auto bytes = saved.ToBytes();
        std::ofstream(dir / "data/save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void SaveReturningPlayer() const {
        StandardAssets::SaveData saved;
        saved.level = 3;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        Save(saved);
    }
    // Before level 3, tutorials done, with the coins for its plot's tower many times over.
    void SaveRichPlayerBeforeLevel3() const {
        StandardAssets::SaveData saved;
        saved.level = 2;
        saved.coins = 5000;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        Save(saved);
    }
    // Plays headless for `seconds` and reads the scenes as they were at the end.
    nlohmann::json DumpAfter(const std::string& input, double seconds, const std::string& more = "") {
        const fs::path file = dir / "dump.json";
        fs::remove(file);
        const ProgramOutput out = PlayHeadless(dir, input, seconds, "--dump '" + file.string() + "' " + more);
        EXPECT_EQ(out.code, 0) << out.text;
        log = out.text;
        std::ifstream in(file);
        if (!in) return nlohmann::json::object();
        return nlohmann::json::parse(in);
    }
    static bool ActiveInHierarchy(const nlohmann::json& dump, const std::string& path) {
        const auto* o = DumpedObject(dump, path);
        EXPECT_TRUE(o) << path << " is not in the dump";
        return o && (*o)["activeInHierarchy"].get<bool>();
    }

    fs::path dir;
    std::string log; // the output of the last DumpAfter
};

TEST_F(NewPlayer, TheShippedGameShowsNoDeveloperButtonAndTheDevelopmentSwitchBringsThemBack) {
    SaveReturningPlayer();
    // In play, and in the settings panel of the menu.
    const std::string input = "1.5 tap Canvas/Menu/pan_safeArea/Settings Button\n";
    struct Case {
        const char* options;
        bool shown;
    };
    for (const Case c : {Case{"", false}, Case{"--development", true}}) {
        const auto dump = DumpAfter(input, 2.0, c.options);
        EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/Settings")) << c.options;
        EXPECT_EQ(ActiveInHierarchy(dump, "Canvas/Settings/pan_safeArea/Developer Button"), c.shown)
            << c.options;
        const auto* devButton = DumpedObject(dump, "Canvas/Game/pan_safeArea/Dev Button");
        ASSERT_TRUE(devButton);
        EXPECT_EQ((*devButton)["active"].get<bool>(), c.shown) << c.options;
    }
    // A tap where the developer button would be opens nothing in the shipped game.
    const auto dump = DumpAfter(
        "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n2.5 tap Canvas/Game/pan_safeArea/Dev Button\n", 3);
    EXPECT_NE(log.find("'Canvas/Game/pan_safeArea/Dev Button' is not on screen; the tap is skipped"),
              std::string::npos)
        << log;
    EXPECT_FALSE(ActiveInHierarchy(dump, "Canvas/Dev"));
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/Game"));
}

TEST_F(NewPlayer, TheFirstFrameOfTheFirstLevelShowsTheCarClearOfTheBaseAndItsBar) {
    // A new player's first level starts with the game scene (0.633 s); this is its first frame.
    const auto dump = DumpAfter("", 0.64);
    ASSERT_TRUE(ActiveInHierarchy(dump, "Level 1"));
    const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());
    const Box2 car = CarBox(dump, camera);
    EXPECT_GT(car.x0, 0);
    EXPECT_LT(car.x1, 720);
    EXPECT_GT(car.y0, 0);
    EXPECT_LT(car.y1, 1280);

    for (const std::string& cover : BaseCovering(dump, camera, car))
        ADD_FAILURE() << cover << " covers the car";
    // And the wave label does not count waves before the level has counted them.
    const auto* label = DumpedObject(dump, "Canvas/Level/pan_safeArea/Wave Progress/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ((*ComponentOf(*label, "Text"))["fields"]["text"], "WAVE 1");
}

TEST_F(NewPlayer, ACarBesideTheBaseStaysInSightWithTheRoadAheadOnScreen) {
    // The sixth level's road runs three cells wide past the base: the car driven down to the base's row
    // and along it stands beside the base, where the base's look must not hide it.
    StandardAssets::SaveData saved;
    saved.level = 5;
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    struct Case {
        const char* swipe;
        float x; // where the car ends up beside the base
    };
    for (const Case c : {Case{"left", -2}, Case{"right", 2}}) {
        Save(saved);
        const auto dump = DumpAfter("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n2.5 swipe down\n"
                                    "3.5 swipe " +
                                        std::string(c.swipe) + "\n",
                                    6);
        ASSERT_TRUE(ActiveInHierarchy(dump, "Level 6"));
        const glm::vec3 at = Vec3((*DumpedObject(dump, "Player"))["position"]);
        ASSERT_NEAR(at.x, c.x, 0.01f) << c.swipe;
        ASSERT_NEAR(at.z, 0, 0.01f) << c.swipe;
        const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
        ASSERT_TRUE(camera.Found());
        for (const std::string& cover : BaseCovering(dump, camera, CarBox(dump, camera)))
            ADD_FAILURE() << cover << " covers the car, " << c.swipe << " of the base";
        // The camera stops short of following the car down to the base's row: what it shows is the road
        // the zombies come down, with the base low on the screen, not the hedges behind the base.
        const glm::vec3 base = camera.ToScreen(Vec3((*DumpedObject(dump, "Player Base"))["position"]));
        EXPECT_LT(base.y, 0.4f * 1280) << c.swipe;
    }
}

TEST_F(NewPlayer, TheGaragesCarStandsClearOfTheMenusWordsAndTheUpgradeHint) {
    // The second level's menu, where the upgrade hint points at the upgrade buttons under the car.
    StandardAssets::SaveData saved;
    saved.level = 1;
    saved.tutorial1Learned = true;
    Save(saved);
    const auto dump = DumpAfter("", 1.5);
    ASSERT_TRUE(ActiveInHierarchy(dump, "Canvas/HUD/In Menu/Upgrade Hint"));
    const DumpedCamera camera(dump, "Garage Camera");
    ASSERT_TRUE(camera.Found());
    const Box2 car = CarBox(dump, camera);
    for (const char* path :
         {"Canvas/Menu/pan_safeArea/Title", "Canvas/Menu/pan_safeArea/Level Caption",
          "Canvas/Menu/pan_safeArea/Upgrades/Damage Button/Frame", "Canvas/HUD/In Menu/Upgrade Hint/Label",
          "Canvas/HUD/In Menu/Upgrade Hint/Arrow"}) {
        const auto rect = LayoutRect(dump, path);
        ASSERT_TRUE(rect) << path;
        Box2 words;
        words.Add({rect->x, rect->y, 0});
        words.Add({rect->x + rect->width, rect->y + rect->height, 0});
        EXPECT_FALSE(words.Overlaps(car)) << path << " lies over the car: car " << car.x0 << ".." << car.x1
                                          << " x " << car.y0 << ".." << car.y1;
    }
}

TEST_F(NewPlayer, TheFirstLevelsSwipeHintMovesAlongItsRoadAndItsGoalIsSaid) {
    // The first level only takes forward and back swipes, along its one road: the hint's hand moves up
    // and down the screen over that road.
    std::vector<Rect> hands;
    nlohmann::json last;
    for (const double at : {1.0, 1.3, 1.6}) {
        last = DumpAfter("", at);
        ASSERT_TRUE(ActiveInHierarchy(last, "Canvas/HUD/In Play/Swipe Hint")) << at;
        const auto rect = LayoutRect(last, "Canvas/HUD/In Play/Swipe Hint/Hand");
        ASSERT_TRUE(rect) << at;
        hands.push_back(*rect);
    }
    const DumpedCamera camera(last, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());
    // The road's screen columns: the sides of every road tile (2 units wide) where the camera shows them.
    float roadLeft = 1e9f, roadRight = -1e9f;
    ForEachObject(last["scenes"], [&](const nlohmann::json& o) {
        const auto* renderer = ComponentOf(o, "MeshRenderer");
        if (!renderer || (*renderer)["fields"]["material"] != "Map/Asphalt") return;
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 p = camera.ToScreen(Vec3(o["position"]) + glm::vec3(side, 0, 0));
            roadLeft = std::min(roadLeft, p.x), roadRight = std::max(roadRight, p.x);
        }
    });
    ASSERT_LT(roadLeft, roadRight);
    float lowest = 1e9f, highest = -1e9f;
    for (const Rect& hand : hands) {
        const float x = hand.x + hand.width / 2, y = hand.y + hand.height / 2;
        EXPECT_NEAR(x, hands[0].x + hands[0].width / 2, 1.0f) << "the hand moves sideways";
        EXPECT_GE(x, roadLeft - 1);
        EXPECT_LE(x, roadRight + 1);
        lowest = std::min(lowest, y), highest = std::max(highest, y);
    }
    EXPECT_GT(highest - lowest, 60) << "the hand hardly moves up or down";
    const auto* label = DumpedObject(last, "Canvas/Level/pan_safeArea/Wave Progress/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ((*ComponentOf(*label, "Text"))["fields"]["text"], "WAVE 1/2");
    // The level says what it is about while the hint shows.
    EXPECT_TRUE(ActiveInHierarchy(last, "Level 1/Goal Caption/Panel"));
    const auto* goal = DumpedObject(last, "Level 1/Goal Caption/Panel/Goal");
    ASSERT_TRUE(goal);
    EXPECT_EQ((*ComponentOf(*goal, "Text"))["fields"]["text"], "PROTECT YOUR BASE!");
}

TEST_F(NewPlayer, AReturningPlayersMenuHasNoPlotButtonAndATapWhereItIsInPlayBuysNothing) {
    // Level 3 has one plot beside the start; the coins would buy its tower at once.
    SaveRichPlayerBeforeLevel3();
    const std::string plot = "Level 3/Map/Tower 3 5";

    // In the menu the plot's button is not shown; where the game camera puts it in play (on the point
    // of the plot that it follows), a tap and a tap on the market's buy button do nothing.
    auto dump = DumpAfter("", 1.2);
    ASSERT_TRUE(ActiveInHierarchy(dump, plot));
    EXPECT_FALSE(ActiveInHierarchy(dump, plot + "/Market"));
    const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());
    const auto* button = DumpedObject(dump, plot + "/Market/Button");
    ASSERT_TRUE(button && ComponentOf(*button, "FollowOnScreen"));
    const glm::vec3 at = camera.ToScreen(Vec3((*DumpedObject(dump, plot))["position"]) +
                                         Vec3((*ComponentOf(*button, "FollowOnScreen"))["fields"]["offset"]));
    const std::string tap =
        std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
    struct Case {
        const char* before; // what the player does first
        bool opens;
    };
    for (const Case c : {Case{"", false}, Case{"1.5 tap Canvas/Menu/pan_safeArea/Start Button\n", true}}) {
        SaveRichPlayerBeforeLevel3(); // a menu tap may have bought an upgrade
        dump = DumpAfter(std::string(c.before) + "2.5 tap " + tap + "\n" +
                             "3.0 tap Canvas/Tower Market/Dialog/Window/Buy Button\n",
                         3.5);
        EXPECT_EQ(ActiveInHierarchy(dump, "Canvas/Tower Market/Dialog"), c.opens) << c.before;
        EXPECT_EQ(ActiveInHierarchy(dump, plot + "/Tower"), c.opens) << "bought: " << c.before;
        // (In the menu the spot may be one of the menu's own buttons; only the plot's is gone.)
        if (c.opens) {
            EXPECT_NE(log.find("coins=4900"), std::string::npos) << "the rifleman costs 100\n" << log;
        }
        EXPECT_EQ(ActiveInHierarchy(dump, "Canvas/Menu"), !c.opens);
    }
}

TEST_F(NewPlayer, APlotsButtonShowsOnlyInPlayAndATapWhereItWasOverAPanelBuysNothing) {
    // Level 3's plot beside the start, with the coins for its tower, in the development build, whose
    // developer panel ends a level at a tap.
    const std::string plot = "Level 3/Map/Tower 3 5";
    const std::string start = "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n";
    SaveRichPlayerBeforeLevel3();
    auto dump = DumpAfter(start, 2.5, "--development");
    ASSERT_TRUE(ActiveInHierarchy(dump, "Canvas/Game"));
    ASSERT_TRUE(ActiveInHierarchy(dump, plot + "/Market/Button"));
    const auto rect = LayoutRect(dump, plot + "/Market/Button");
    ASSERT_TRUE(rect);
    const std::string tap = std::to_string(static_cast<int>(rect->x + rect->width / 2)) + " " +
                            std::to_string(static_cast<int>(rect->y + rect->height / 2));

    struct Case {
        const char* panel; // the panel that shows over the level
        const char* reach; // the taps that bring it up
    };
    const Case cases[] = {
        {"Canvas/Settings", "1.2 tap Canvas/Menu/pan_safeArea/Settings Button\n"},
        {"Canvas/Dev", "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n"},
        {"Canvas/Win",
         "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n3.0 tap Canvas/Dev/pan_safeArea/Win Button\n"},
        {"Canvas/Lose",
         "2.5 tap Canvas/Game/pan_safeArea/Dev Button\n3.0 tap Canvas/Dev/pan_safeArea/Lose Button\n"},
    };
    for (const Case& c : cases) {
        SaveRichPlayerBeforeLevel3(); // a win saves
        const std::string reach = std::string(c.panel) == "Canvas/Settings" ? c.reach : start + c.reach;
        dump = DumpAfter(reach, 4.8, "--development");
        ASSERT_TRUE(ActiveInHierarchy(dump, c.panel)) << log;
        EXPECT_FALSE(ActiveInHierarchy(dump, plot + "/Market")) << "the plot's button shows over " << c.panel;
        // A tap where the button stands in play, then on the market's buy button: no market, no tower.
        SaveRichPlayerBeforeLevel3();
        dump =
            DumpAfter(reach + "5.0 tap " + tap + "\n5.5 tap Canvas/Tower Market/Dialog/Window/Buy Button\n",
                      6.0, "--development");
        EXPECT_FALSE(ActiveInHierarchy(dump, "Canvas/Tower Market/Dialog")) << c.panel;
        EXPECT_FALSE(ActiveInHierarchy(dump, plot + "/Tower")) << "bought over " << c.panel;
    }
}

TEST_F(NewPlayer, TheLosePanelCountsUpTheCoinsAndZombiesOfTheLostLevel) {
    // A new player rams the first level's zombies for a while, then leaves the car standing: the rest of
    // the zombies take the base. When, a headless run of the same input says.
    std::string input;
    for (int i = 0; i < 9; ++i)
        input += std::to_string(1.5 + 2 * i) + " swipe up\n" + std::to_string(2.5 + 2 * i) + " swipe down\n";
    const ProgramOutput first = PlayHeadless(dir, input, 200, "--levels 1 --log-time");
    const auto finish = first.text.find(" [info] level_finish");
    ASSERT_NE(finish, std::string::npos) << first.text;
    ASSERT_NE(first.text.find("summary: levels=1 wins=0 losses=1"), std::string::npos) << first.text;
    const double lostAt = std::stod(first.text.substr(first.text.rfind('\n', finish) + 1));
    const auto coinsAt = first.text.find("coins=", first.text.find("summary: "));
    const int coins = std::stoi(first.text.substr(coinsAt + 6));
    ASSERT_GT(coins, 100) << "the rammed zombies paid";
    const auto textOf = [](const nlohmann::json& dump, const std::string& path) -> std::string {
        const auto* o = DumpedObject(dump, path);
        const auto* text = o ? ComponentOf(*o, "Text") : nullptr;
        return text ? (*text)["fields"]["text"].get<std::string>() : "(no text at " + path + ")";
    };
    const std::string value = "Canvas/Lose/pan_safeArea/Rewards/";

    // The panel shows at once and counts for 1.2 s of real time: on its way after half a second, ...
    fs::remove(dir / "data/save.data");
    auto dump = DumpAfter(input, lostAt + 0.5);
    ASSERT_TRUE(ActiveInHierarchy(dump, "Canvas/Lose"));
    const std::string counting = textOf(dump, value + "Coins/Value");
    ASSERT_EQ(counting.rfind('+', 0), 0u) << counting;
    EXPECT_GT(std::stoi(counting.substr(1)), 0) << counting;
    EXPECT_LT(std::stoi(counting.substr(1)), coins) << counting;
    // ... and at what the level paid once it is done.
    fs::remove(dir / "data/save.data");
    dump = DumpAfter(input, lostAt + 2.0);
    ASSERT_TRUE(ActiveInHierarchy(dump, "Canvas/Lose"));
    EXPECT_EQ(textOf(dump, value + "Coins/Value"), "+" + std::to_string(coins));
    const std::string kills = textOf(dump, value + "Kills/Value");
    ASSERT_EQ(kills.rfind("ZOMBIES ", 0), 0u) << kills;
    EXPECT_GT(std::stoi(kills.substr(8)), 0) << kills;
    EXPECT_LT(std::stoi(kills.substr(8)), 7) << "the first level has seven zombies, and some got through";
}

TEST_F(NewPlayer, AHitOnTheBaseOutOfSightIsMarkedAtTheScreensEdgeTowardTheBase) {
    // The eighth level's three crypts: the player drives up the road and away to the left, and leaves the
    // car there while the zombies walk past it to the base, far below the screen.
    StandardAssets::SaveData saved;
    saved.level = 7;
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    const std::string input =
        "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n2.5 swipe up\n4.5 swipe up\n6.5 swipe left\n";
    int marked = 0;
    for (int at = 12; at <= 30; at += 2) {
        Save(saved);
        const auto dump = DumpAfter(input, at);
        ASSERT_TRUE(ActiveInHierarchy(dump, "Level 8")) << at;
        if (!ActiveInHierarchy(dump, "Canvas/Level")) break; // lost: the end panel shows
        const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
        ASSERT_TRUE(camera.Found());
        const glm::vec3 base = camera.ToScreen(Vec3((*DumpedObject(dump, "Player Base"))["position"]));
        const bool inSight = base.z > 0 && base.x > 0 && base.x < 720 && base.y > 0 && base.y < 1280;
        if (!ActiveInHierarchy(dump, "Canvas/Level/pan_safeArea/Base Hit Marker")) continue;
        ++marked;
        EXPECT_FALSE(inSight) << "a marker for a base in plain view at " << at << " s";
        const auto rect = LayoutRect(dump, "Canvas/Level/pan_safeArea/Base Hit Marker");
        ASSERT_TRUE(rect);
        EXPECT_TRUE(rect->x >= 0 && rect->y >= 0 && rect->x + rect->width <= 720 &&
                    rect->y + rect->height <= 1280)
            << "the marker leaves the screen at " << at << " s";
        const glm::vec2 centre(360, 640);
        const glm::vec2 marker(rect->x + rect->width / 2, rect->y + rect->height / 2);
        EXPECT_GT(glm::dot(glm::normalize(marker - centre), glm::normalize(glm::vec2(base) - centre)), 0.9f)
            << "the marker at " << marker.x << "," << marker.y << " does not point at the base at " << base.x
            << "," << base.y << ", " << at << " s";
        EXPECT_GT(std::min({marker.x, marker.y, 720 - marker.x, 1280 - marker.y}), 0.0f);
        EXPECT_LT(std::min({marker.x, marker.y, 720 - marker.x, 1280 - marker.y}), 120.0f)
            << "the marker is not at the edge, " << at << " s";
    }
    EXPECT_GT(marked, 0) << "no hit on the base was marked";
}

TEST_F(NewPlayer, TheTowerStepPointsAtThePlotsButtonWhichLeavesTheBoughtSoldierInSight) {
    // The third level teaches buying a tower: its pointer stands on the plot, so the plot's button sits
    // on the plot under the pointer's tip, and not above it, where it would hide the soldier once bought.
    StandardAssets::SaveData saved;
    saved.level = 2;
    saved.coins = 500;
    saved.tutorial1Learned = saved.tutorial2Learned = true;
    Save(saved);
    const std::string plot = "Level 3/Map/Tower 3 5";
    const auto rectOf = [](const nlohmann::json& dump, const std::string& path) {
        Box2 b;
        if (const auto r = LayoutRect(dump, path)) {
            b.Add({r->x, r->y, 0});
            b.Add({r->x + r->width, r->y + r->height, 0});
        }
        return b;
    };
    auto dump = DumpAfter("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n", 2.5);
    ASSERT_TRUE(ActiveInHierarchy(dump, "Canvas/HUD/In Play/Tower Hint"));
    const Box2 arrow = rectOf(dump, "Canvas/HUD/In Play/Tower Hint/Arrow");
    const Box2 button = rectOf(dump, plot + "/Market/Button");
    ASSERT_LT(button.x0, button.x1);
    // The arrow points down: its tip, the middle of its lower edge, is on the button or just above it.
    const float tipX = (arrow.x0 + arrow.x1) / 2;
    EXPECT_GT(tipX, button.x0);
    EXPECT_LT(tipX, button.x1);
    EXPECT_GT(arrow.y0, button.y0);
    EXPECT_LT(arrow.y0, button.y1 + 20) << "the pointer's tip is far above the plot's button";

    dump = DumpAfter("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n2.5 tap " + plot +
                         "/Market/Button\n3.0 tap Canvas/Tower Market/Dialog/Window/Buy Button\n"
                         "3.4 tap Canvas/Tower Market/Dialog/Window/Close Button\n",
                     4);
    ASSERT_TRUE(ActiveInHierarchy(dump, plot + "/Tower"));
    ASSERT_TRUE(ActiveInHierarchy(dump, plot + "/Market/Button"));
    const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());
    // The rifleman: about 0.6 wide and 1.65 tall, standing on the tower's top.
    const auto* soldier = DumpedObject(dump, plot + "/Soldier Point/Soldier1");
    ASSERT_TRUE(soldier);
    const Box2 body =
        ScreenBox(camera, Vec3((*soldier)["position"]) + glm::vec3(0, 0.82f, 0), {0.62f, 1.65f, 0.62f});
    EXPECT_FALSE(body.Overlaps(rectOf(dump, plot + "/Market/Button"))) << "the button hides the soldier";
}

TEST_F(NewPlayer, APlayerWhoOnlyStartsTheLevelLosesEveryShippedLevel) {
    // Nobody drives, nobody buys: the zombies reach the base and win, on every level of the first pass.
    for (int level = 1; level <= 10; ++level) {
        SetUp();
        StandardAssets::SaveData saved;
        saved.level = level - 1; // a new player's first level starts by itself; the others from the menu
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = level > 1;
        Save(saved);
        const ProgramOutput out = PlayHeadless(
            dir, level > 1 ? "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n" : "", 600, "--levels 1");
        EXPECT_NE(out.text.find("summary: levels=1 wins=0 losses=1"), std::string::npos)
            << "level " << level << "\n"
            << out.text;
        TearDown();
    }
}

TEST_F(NewPlayer, TheTutorialsHintsShowWhereTheirStepIsAndNeverOverTheEndPanels) {
    // The second level teaches upgrading: its hint points at the menu's upgrade buttons, and goes with
    // the menu when play starts (it would cover the heads-up display).
    StandardAssets::SaveData saved;
    saved.level = 1;
    saved.tutorial1Learned = true;
    Save(saved);
    auto dump = DumpAfter("", 1.5);
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/Menu"));
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/HUD/In Menu/Upgrade Hint"));
    dump = DumpAfter("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n", 2.5);
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/Game"));
    EXPECT_FALSE(ActiveInHierarchy(dump, "Canvas/HUD/In Menu/Upgrade Hint"));

    // A new player's swipe hint shows over play, and not over the end panel of that level.
    fs::remove(dir / "data/save.data");
    dump = DumpAfter("", 1.5);
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/HUD/In Play/Swipe Hint"));
    dump = DumpAfter(
        "1.5 tap Canvas/Game/pan_safeArea/Dev Button\n2.0 tap Canvas/Dev/pan_safeArea/Lose Button\n", 3,
        "--development");
    EXPECT_TRUE(ActiveInHierarchy(dump, "Canvas/Lose"));
    EXPECT_FALSE(ActiveInHierarchy(dump, "Canvas/HUD/In Play"));
}

} // namespace
