// The game photographed in its window under a virtual display: a level in play shows its road, the
// car, zombies and a bought tower where the camera puts them, and the win panel its buttons; a mouse
// drag in the real window drives the car.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/VectorMath.h"
#include "engine/platform/GLDialect.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "game/core/SaveData.h"
#include "tests/engine/render/VirtualDisplay.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SceneDump.h"
#include "tests/support/TestGL.h"

using namespace engine;
using namespace scene_dump;
namespace fs = std::filesystem;

namespace {

// Flat shading scales a material's colour by how much light its face gets: a drawn pixel is a shade
// of the material when it points the same way in colour space, at a brightness the light can give.
bool IsShadeOf(const glm::vec4& drawn, const glm::vec4& material) {
    const glm::vec3 d(drawn), m(material);
    const float k = glm::length(d) / glm::length(m);
    if (k < 0.3f || k > 1.5f) return false;
    return glm::length(glm::normalize(d) - glm::normalize(m)) < 0.07f;
}

// Pixels of a picture around a screen point (origin lower left) that are shades of a colour.
int ShadesAround(const PixelImage& picture, glm::vec2 at, int radius, const glm::vec4& material) {
    int count = 0;
    for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
        for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x)
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                IsShadeOf(picture.At(x, picture.height - 1 - y), material))
                ++count;
    return count;
}

// Where an interface image is drawn, its own colour shows (beside any label, halfway up).
void ExpectImageColorAt(const nlohmann::json& dump, const PixelImage& picture, const std::string& path) {
    const auto rect = LayoutRect(dump, path);
    const auto* object = DumpedObject(dump, path);
    ASSERT_TRUE(rect && object) << path << " is not in the dump";
    const auto* image = ComponentOf(*object, "Image");
    ASSERT_TRUE(image) << path;
    const glm::vec4 color = Vec4((*image)["fields"]["color"]);
    ASSERT_GT(color.a, 0.99f) << path;
    const int x = static_cast<int>(rect->x + rect->width * 0.05f);
    const int y = static_cast<int>(rect->y + rect->height * 0.5f);
    const glm::vec4 drawn = picture.At(x, picture.height - 1 - y);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(drawn[i], color[i], 0.02f) << path << " at " << x << "," << y << " channel " << i;
}

class GameScreenshots : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart runs of the suite from other checkouts at the same time.
        dir = fs::path(testing::TempDir()) / ("vantro-screenshots-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    // VANTRO_KEEP_SCREENSHOTS=DIR keeps each test's picture and dump there, to look at them.
    void TearDown() override {
        if (const char* keep = std::getenv("VANTRO_KEEP_SCREENSHOTS"); keep && *keep) {
            const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
            std::error_code ignored;
            fs::create_directories(keep, ignored);
            fs::copy_file(dir / "shot.png", fs::path(keep) / (name + ".png"),
                          fs::copy_options::overwrite_existing, ignored);
            fs::copy_file(dir / "dump.json", fs::path(keep) / (name + ".json"),
                          fs::copy_options::overwrite_existing, ignored);
        }
        fs::remove_all(dir);
    }

    bool CanRun(std::string& why) const {
        if (!fs::exists(VANTRO_BINARY))
            why = std::string("the game is not built: ") + VANTRO_BINARY;
        else if (!display_test::HasDisplay() && !display_test::HaveXvfbRun())
            why = "no display, and no xvfb-run to make one";
        return why.empty();
    }

    // A returning player about to play the third level (the first with a tower plot), tutorials done.
    void SaveBeforeLevel3(int coins) const {
        StandardAssets::SaveData saved;
        saved.privacyPolicyAccepted = true;
        saved.level = 2;
        saved.coins = coins;
        saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
        const auto bytes = saved.ToBytes();
        std::ofstream(dir / "data/save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void WriteSave(const StandardAssets::SaveData& saved) const {
        const auto bytes = saved.ToBytes();
        std::ofstream(dir / "data/save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Letters of a text object drawn in the text's colour inside its rectangle.
    int LettersOf(const std::string& path) const {
        const auto rect = LayoutRect(dump, path);
        const auto* object = DumpedObject(dump, path);
        EXPECT_TRUE(rect && object) << path;
        if (!rect || !object) return 0;
        const glm::vec4 color = Vec4((*ComponentOf(*object, "Text"))["fields"]["color"]);
        int letters = 0;
        for (int y = std::max(0, static_cast<int>(rect->y));
             y < std::min(picture->height, static_cast<int>(rect->y + rect->height)); ++y)
            for (int x = std::max(0, static_cast<int>(rect->x));
                 x < std::min(picture->width, static_cast<int>(rect->x + rect->width)); ++x) {
                const glm::vec4 d = picture->At(x, picture->height - 1 - y);
                if (glm::length(glm::vec3(d) - glm::vec3(color)) < 0.05f) ++letters;
            }
        return letters;
    }
    std::string TextOf(const std::string& path) const {
        const auto* object = DumpedObject(dump, path);
        EXPECT_TRUE(object) << path;
        return object ? (*ComponentOf(*object, "Text"))["fields"]["text"].get<std::string>() : "";
    }
    bool Active(const std::string& path) const {
        const auto* object = DumpedObject(dump, path);
        EXPECT_TRUE(object) << path;
        return object && (*object)["activeInHierarchy"].get<bool>();
    }

    // The window steps its clocks by whole frames of 1/60 s (--dt), so the taps and the photograph fall
    // on the same frames however busy the machine is.
    std::string Program(const std::string& input) const {
        std::ofstream(dir / "input.txt") << input;
        return std::string("'") + VANTRO_BINARY + "' --dt 0.016666666666666666 --content '" +
               VANTRO_CONTENT_DIR + "' --data-dir '" + (dir / "data").string() + "' --input '" +
               (dir / "input.txt").string() + "' --dump '" + (dir / "dump.json").string() + "'" +
               test_gl::Option();
    }
    // The program in its window (a virtual one when there is no display).
    int Windowed(const std::string& command, std::string& output) const {
        return display_test::HasDisplay() ? display_test::Shell(command, output)
                                          : display_test::ShellInXvfb(command, output);
    }
    // A run photographed at `at` seconds; it ends with that frame, so the dump shows the frame's world.
    // `more` adds options ("--development"; "--headless" for a run on the fixed frame time, photographed
    // the same way).
    void Photograph(const std::string& input, double at, const std::string& more = "") {
        std::string& output = log;
        output.clear();
        const std::string shot =
            " --screenshot '" + (dir / "shot.png").string() + "' --at " + std::to_string(at) + " " + more;
        ASSERT_EQ(Windowed(Program(input) + shot, output), 0) << output;
        std::string error;
        picture = ReadPng(dir / "shot.png", error);
        ASSERT_TRUE(picture) << error << "\n" << output;
        ASSERT_EQ(picture->width, 720);
        ASSERT_EQ(picture->height, 1280);
        dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    }

    fs::path dir;
    std::string log; // the last photographed run's
    std::optional<PixelImage> picture;
    nlohmann::json dump;
};

} // namespace

TEST_F(GameScreenshots, ALevelInPlayShowsRoadCarZombiesAndTheBoughtTower) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    SaveBeforeLevel3(5000);
    // Start, buy the plot's tower through its market, close the market, drive out of the base.
    Photograph("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
               "3.0 tap Level 3/Map/Tower 3 5/Market/Button\n"
               "3.6 tap Canvas/Tower Market/Dialog/Window/Buy Button\n"
               "4.2 tap Canvas/Tower Market/Dialog/Window/Close Button\n"
               "4.6 swipe up 300 0.1\n",
               11.0);

    // Not a blank frame: many colours, none filling most of it.
    std::map<int, int> colors;
    for (int y = 0; y < picture->height; y += 4)
        for (int x = 0; x < picture->width; x += 4) {
            const glm::vec4 c = picture->At(x, y);
            ++colors[static_cast<int>(c.r * 15) * 256 + static_cast<int>(c.g * 15) * 16 +
                     static_cast<int>(c.b * 15)];
        }
    int most = 0;
    for (const auto& [color, n] : colors) most = std::max(most, n);
    EXPECT_GT(colors.size(), 40u);
    EXPECT_LT(most, (picture->width / 4) * (picture->height / 4) / 2);

    // The interface over the world: the coin counter's coin in its colour.
    ExpectImageColorAt(dump, *picture, "Canvas/Coins/pan_safeArea/Coin Counter/Icon");

    const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());

    // The road: most asphalt tiles in view are drawn in asphalt shades where they are.
    const glm::vec4 asphalt = MaterialColor("Map/Asphalt");
    int roadInView = 0, roadDrawn = 0;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        const auto* renderer = ComponentOf(o, "MeshRenderer");
        if (!renderer || !o["activeInHierarchy"].get<bool>() ||
            (*renderer)["fields"]["material"] != "Map/Asphalt")
            return;
        const glm::vec3 p = camera.ToScreen(Vec3(o["position"]));
        if (p.z <= 0 || p.x < 20 || p.y < 20 || p.x > 700 || p.y > 1260) return;
        ++roadInView;
        if (ShadesAround(*picture, p, 3, asphalt) > 0) ++roadDrawn;
    });
    EXPECT_GT(roadInView, 5);
    EXPECT_GT(roadDrawn, roadInView * 2 / 3) << roadDrawn << " of " << roadInView << " road tiles seen";

    // The car: out of the base, its red body where the camera sees it.
    const auto* player = DumpedObject(dump, "Player");
    ASSERT_TRUE(player);
    EXPECT_GT((*player)["position"][2].get<float>(), 5.0f) << "the swipe drove the car forward";
    const glm::vec3 car = camera.ToScreen(Vec3((*player)["position"]) + glm::vec3(0, 0.5f, 0));
    EXPECT_GT(ShadesAround(*picture, car, 50, MaterialColor("Player/Body Red")), 300)
        << "no car body near " << car.x << "," << car.y;

    // The bought tower stands on its plot, its stone keep drawn where it stands.
    const auto* tower = DumpedObject(dump, "Level 3/Map/Tower 3 5/Tower");
    ASSERT_TRUE(tower);
    EXPECT_TRUE((*tower)["activeInHierarchy"].get<bool>()) << "the tower was not bought";
    int stones = 0, stonesDrawn = 0;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        const auto* renderer = ComponentOf(o, "MeshRenderer");
        if (!renderer || o["path"].get<std::string>().rfind("Level 3/Map/Tower 3 5/Tower/", 0) != 0 ||
            (*renderer)["fields"]["material"] != "Towers/Tower Stone")
            return;
        ++stones;
        const glm::vec3 stone = camera.ToScreen(Vec3(o["position"]));
        if (ShadesAround(*picture, stone, 6, MaterialColor("Towers/Tower Stone")) > 10) ++stonesDrawn;
    });
    EXPECT_GT(stones, 0) << "the tower has no stone to look for";
    EXPECT_GT(stonesDrawn, 0) << "the soldier on top may hide one part, not all";

    // Zombies on the way: those on screen are drawn where they walk, in their skin or clothes.
    std::vector<glm::vec4> zombieColors;
    for (const char* m : {"Skin Green", "Skin Olive", "Skin Violet", "Shirt Blue", "Shirt Orange",
                          "Shirt Red", "Pants Black", "Pants Brown", "Pants Grey"})
        zombieColors.push_back(MaterialColor(std::string("Zombie/") + m));
    int zombiesInView = 0, zombiesDrawn = 0;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        if (!ComponentOf(o, "Zombie") || !o["activeInHierarchy"].get<bool>()) return;
        const glm::vec3 p = camera.ToScreen(Vec3(o["position"]) + glm::vec3(0, 0.8f, 0));
        if (p.z <= 0 || p.x < 30 || p.y < 30 || p.x > 690 || p.y > 1250) return;
        ++zombiesInView;
        int shades = 0;
        for (const auto& c : zombieColors) shades += ShadesAround(*picture, p, 15, c);
        if (shades > 15) ++zombiesDrawn;
    });
    EXPECT_GT(zombiesInView, 0) << "no zombie on screen at 11 s";
    EXPECT_GT(zombiesDrawn, zombiesInView / 2) << zombiesDrawn << " of " << zombiesInView << " zombies seen";
}

TEST_F(GameScreenshots, TheWinPanelShowsItsCaptionAndNextButton) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    SaveBeforeLevel3(0);
    // The developer's win; the developer screen closed; the panel opens a second later and pops in.
    Photograph("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n"
               "3.0 tap Canvas/Game/pan_safeArea/Dev Button\n"
               "3.5 tap Canvas/Dev/pan_safeArea/Win Button\n"
               "3.8 tap Canvas/Dev/pan_safeArea/Back Button\n",
               6.0, "--development");
    const auto* win = DumpedObject(dump, "Canvas/Win");
    ASSERT_TRUE(win);
    EXPECT_TRUE((*win)["activeInHierarchy"].get<bool>());
    ExpectImageColorAt(dump, *picture, "Canvas/Win/pan_safeArea/Next Button");

    // The caption's letters in the caption's colour inside its rectangle.
    const auto rect = LayoutRect(dump, "Canvas/Win/pan_safeArea/Caption");
    const auto* caption = DumpedObject(dump, "Canvas/Win/pan_safeArea/Caption");
    ASSERT_TRUE(rect && caption);
    const auto* text = ComponentOf(*caption, "Text");
    ASSERT_TRUE(text);
    const glm::vec4 color = Vec4((*text)["fields"]["color"]);
    int letters = 0;
    for (int y = static_cast<int>(rect->y); y < static_cast<int>(rect->y + rect->height); ++y)
        for (int x = static_cast<int>(rect->x); x < static_cast<int>(rect->x + rect->width); ++x) {
            const glm::vec4 d = picture->At(x, picture->height - 1 - y);
            if (glm::length(glm::vec3(d) - glm::vec3(color)) < 0.03f) ++letters;
        }
    EXPECT_GT(letters, 3000) << (*text)["fields"]["text"];
}

TEST_F(GameScreenshots, TheFirstLevelShowsTheCarTheSwipeHintAndItsGoal) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    // A new player: the first level plays at once; the fade from black is over at 1 s.
    Photograph("", 1.2, "--headless");
    ASSERT_TRUE(Active("Level 1"));
    const DumpedCamera camera(dump, "Game Camera Rig/Game Camera");
    ASSERT_TRUE(camera.Found());
    const auto* player = DumpedObject(dump, "Player");
    ASSERT_TRUE(player);
    const glm::vec3 car = camera.ToScreen(Vec3((*player)["position"]) + glm::vec3(0, 0.5f, 0));
    EXPECT_GT(ShadesAround(*picture, car, 50, MaterialColor("Player/Body Red")), 1500)
        << "the car's body is hidden near " << car.x << "," << car.y;
    // The swipe hint's white arrow where its hand is, and the goal in its words.
    ASSERT_TRUE(Active("Canvas/HUD/In Play/Swipe Hint/Hand"));
    const auto hand = LayoutRect(dump, "Canvas/HUD/In Play/Swipe Hint/Hand");
    ASSERT_TRUE(hand);
    EXPECT_GT(ShadesAround(*picture, {hand->x + hand->width / 2, hand->y + hand->height / 2}, 40,
                           glm::vec4(1, 1, 1, 1)),
              800);
    EXPECT_GT(LettersOf("Canvas/HUD/In Play/Swipe Hint/Label"), 1500);
    EXPECT_GT(LettersOf("Level 1/Goal Caption/Panel/Goal"), 1500);
    EXPECT_GT(LettersOf("Level 1/Goal Caption/Panel/How"), 1500);
}

TEST_F(GameScreenshots, TheMenuGarageShowsTheCarWithItsUpgradedParts) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    StandardAssets::SaveData saved;
    saved.level = 3;
    saved.coins = 300;
    saved.healthLevel = 3; // three armour plates
    saved.damageLevel = 2; // a ram
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    WriteSave(saved);
    Photograph("", 1.5, "--headless");
    ASSERT_TRUE(Active("Canvas/Menu"));
    const DumpedCamera camera(dump, "Garage Camera");
    ASSERT_TRUE(camera.Found());
    const auto* player = DumpedObject(dump, "Player");
    ASSERT_TRUE(player);
    const glm::vec3 car = camera.ToScreen(Vec3((*player)["position"]) + glm::vec3(0, 0.5f, 0));
    // Between the menu's caption and its buttons, the body drawn in its colour.
    EXPECT_GT(ShadesAround(*picture, car, 60, MaterialColor("Player/Body Red")), 2000)
        << "no car body near " << car.x << "," << car.y;
    // Every part the upgrades put on the car that the camera faces shows in its own colour.
    int parts = 0, partsSeen = 0;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        const std::string path = o["path"];
        if (path.rfind("Player/Model/Car 1/Armor", 0) != 0 && path.rfind("Player/Model/Car 1/Ram", 0) != 0)
            return;
        const auto* renderer = ComponentOf(o, "MeshRenderer");
        if (!renderer || !o["activeInHierarchy"].get<bool>()) return;
        ++parts;
        const glm::vec3 p = camera.ToScreen(Vec3(o["position"]));
        if (ShadesAround(*picture, p, 12, MaterialColor((*renderer)["fields"]["material"])) > 20) ++partsSeen;
    });
    EXPECT_GE(parts, 4) << "three plates and a ram";
    EXPECT_GE(partsSeen, 2) << partsSeen << " of " << parts << " parts seen";
}

TEST_F(GameScreenshots, TheWinPanelCountsUpTheCoinsAndZombiesOfTheLevel) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    // A new player rams the first level's zombies, up and down its road; when the level is won, a
    // headless run of the same input says.
    std::string input;
    for (int i = 0; i < 30; ++i)
        input += std::to_string(1.5 + 2 * i) + " swipe up\n" + std::to_string(2.5 + 2 * i) + " swipe down\n";
    const fs::path headless = dir / "headless";
    fs::create_directories(headless / "data");
    const ProgramOutput first = PlayHeadless(
        headless, input, 60, "--levels 1 --log-time --content '" + std::string(VANTRO_CONTENT_DIR) + "'");
    const auto finish = first.text.find(" [info] level_finish");
    ASSERT_NE(finish, std::string::npos) << first.text;
    ASSERT_NE(first.text.find("wins=1"), std::string::npos) << first.text;
    const double wonAt = std::stod(first.text.substr(first.text.rfind('\n', finish) + 1));

    // The panel opens a second after the win and counts for 1.2 s of real time.
    Photograph(input, wonAt + 3.0, "--headless");
    ASSERT_TRUE(Active("Canvas/Win")) << "won at " << wonAt;
    const std::string balance = TextOf("Canvas/Coins/pan_safeArea/Coin Counter/Value");
    EXPECT_EQ(TextOf("Canvas/Win/pan_safeArea/Rewards/Coins/Value"), "+" + balance)
        << "all a new player's coins";
    EXPECT_EQ(TextOf("Canvas/Win/pan_safeArea/Rewards/Kills/Value"), "ZOMBIES 7")
        << "the first level's seven";
    EXPECT_GT(LettersOf("Canvas/Win/pan_safeArea/Rewards/Coins/Value"), 800);
    EXPECT_GT(LettersOf("Canvas/Win/pan_safeArea/Rewards/Kills/Value"), 1500);
    ExpectImageColorAt(dump, *picture, "Canvas/Win/pan_safeArea/Rewards/Coins/Coin");

    // Half a second after opening, the count is on its way (a new player again: the win was saved).
    fs::remove(dir / "data/save.data");
    Photograph(input, wonAt + 1.5, "--headless");
    ASSERT_TRUE(Active("Canvas/Win"));
    const std::string kills = TextOf("Canvas/Win/pan_safeArea/Rewards/Kills/Value");
    EXPECT_NE(kills, "ZOMBIES 7");
    EXPECT_NE(kills, "ZOMBIES 0");
}

TEST_F(GameScreenshots, ALevelWithThreeBasesUnderAttackShowsTheBasesHealthOnTheHud) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    // Level 8: three zombie bases; nobody defends, so the zombies are at the base by 20 s.
    StandardAssets::SaveData saved;
    saved.level = 7;
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    WriteSave(saved);
    Photograph("1.5 tap Canvas/Menu/pan_safeArea/Start Button\n", 20.0, "--headless");
    int bases = 0;
    ForEachObject(dump["scenes"], [&](const nlohmann::json& o) {
        if (ComponentOf(o, "ZombieBase") && o["activeInHierarchy"].get<bool>()) ++bases;
    });
    EXPECT_EQ(bases, 3);
    // The base has been hit, and the heads-up display says so in its own bar, readable wherever the
    // camera is.
    const std::string left = TextOf("Player Base/Health Bar/Value");
    EXPECT_LT(std::stoi(left), 100);
    EXPECT_EQ(TextOf("Canvas/Level/pan_safeArea/Base Health/Bar/Value"), left);
    // Two digits drawn in the value's colour ("76" is about 280 pixels of it).
    EXPECT_GT(LettersOf("Canvas/Level/pan_safeArea/Base Health/Bar/Value"), 200);
    EXPECT_GT(LettersOf("Canvas/Level/pan_safeArea/Base Health/Label"), 300);
    ExpectImageColorAt(dump, *picture, "Canvas/Level/pan_safeArea/Base Health/Bar/Fill");
    // The base is in view here, so its own bar tells of the hits: no marker at the edge.
    EXPECT_FALSE(Active("Canvas/Level/pan_safeArea/Base Hit Marker"));
}

TEST_F(GameScreenshots, AMaxedUpgradeCardKeepsItsNameAndBuysNothing) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    StandardAssets::SaveData saved;
    saved.level = 3;
    saved.coins = 5000;
    saved.healthLevel = 10; // the last key of the health curve
    saved.damageLevel = 5;  // and of the damage curve
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    WriteSave(saved);
    // A tap on the name of each card: the two maxed ones must buy nothing, the speed card its level.
    const std::string cards = "Canvas/Menu/pan_safeArea/Upgrades/";
    Photograph("2.0 tap " + cards + "Health Button/Frame/Title\n" + "2.3 tap " + cards +
                   "Damage Button/Frame/Title\n" + "2.6 tap " + cards + "Speed Button/Frame/Title\n",
               4.0, "--headless");
    ASSERT_TRUE(Active("Canvas/Menu"));
    for (const char* card : {"Health Button", "Damage Button"}) {
        SCOPED_TRACE(card);
        EXPECT_TRUE(Active(cards + card + "/Max"));
        EXPECT_GT(LettersOf(cards + card + "/Max/Label"), 300) << "MAX is drawn";
        EXPECT_GT(LettersOf(cards + card + "/Frame/Title"), 300) << "the upgrade's name still shows";
    }
    EXPECT_FALSE(Active(cards + "Speed Button/Max"));
    EXPECT_EQ(TextOf(cards + "Speed Button/Frame/Level"), "LEVEL 2");
    EXPECT_EQ(TextOf("Canvas/Coins/pan_safeArea/Coin Counter/Value"), "4960")
        << "only the speed level was paid";
}

TEST_F(GameScreenshots, MultisamplingIsOffOnSoftwareGLUnlessAskedForAndOnWhereAGPUDraws) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    // A new player's first level at the same frame: without the option, with 0 and with 4 samples.
    std::map<std::string, std::vector<std::uint8_t>> pictures;
    bool software = false;
    for (const std::string option : {"", "--msaa 0", "--msaa 4"}) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        Photograph("", 1.2, "--headless " + option);
        pictures[option] = picture->rgba;
        // The program names the renderer it draws with: "[info] OpenGL 4.5 ... (llvmpipe ...)".
        const auto named = log.find("[info] OpenGL");
        ASSERT_NE(named, std::string::npos) << log;
        software = IsSoftwareRenderer(log.substr(named, log.find('\n', named) - named));
    }
    EXPECT_NE(pictures["--msaa 0"], pictures["--msaa 4"]) << "4 samples smooth the edges";
    EXPECT_EQ(pictures[""], pictures[software ? "--msaa 0" : "--msaa 4"])
        << (software ? "software GL" : "a GPU");
}

// The tenth level's plots stand beside its outermost roads: with the car down in a corner the camera
// shows them at the screen's edge and under the top row of the heads-up display. Every plot button
// that shows is then wholly on the screen, clear of the coin counter and the base's bar and of the
// other buttons, and a tap on it opens the market for its own plot.
TEST_F(GameScreenshots, EveryPlotButtonInViewOnTheTenthLevelIsClearOfTheHudAndOpensItsMarket) {
    std::string why;
    if (!CanRun(why)) GTEST_SKIP() << why;
    StandardAssets::SaveData saved;
    saved.level = 9;
    saved.coins = 5000;
    saved.tutorial1Learned = saved.tutorial2Learned = saved.tutorial3Learned = true;
    const std::vector<std::string> plots = {"Tower 6 6", "Tower 12 6", "Tower 6 8", "Tower 12 8"};
    const std::string hud[] = {"Canvas/Coins/pan_safeArea/Coin Counter",
                               "Canvas/Level/pan_safeArea/Base Health"};
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const std::string corner : {"right", "left"}) {
        SCOPED_TRACE("the car down and to the " + corner);
        const std::string drive =
            "1.5 tap Canvas/Menu/pan_safeArea/Start Button\n2.5 swipe down\n4.0 swipe " + corner + "\n";
        WriteSave(saved);
        Photograph(drive, 6.5, "--headless");
        std::vector<std::string> shown;
        std::vector<Rect> rects;
        for (const std::string& plot : plots) {
            const std::string button = "Level 10/Map/" + plot + "/Market/Button";
            const auto r = LayoutRect(dump, button);
            ASSERT_TRUE(r) << button;
            const bool onScreen = r->x + r->width > 0 && r->x < 720 && r->y + r->height > 0 && r->y < 1280;
            if (!onScreen) continue;
            EXPECT_TRUE(r->x >= 0 && r->y >= 0 && r->x + r->width <= 720 && r->y + r->height <= 1280)
                << button << " is cut by the screen's edge at " << r->x << "," << r->y;
            for (const std::string& part : hud) {
                const auto h = LayoutRect(dump, part);
                ASSERT_TRUE(h) << part;
                EXPECT_FALSE(overlap(*r, *h)) << button << " lies under " << part;
            }
            for (const Rect& other : rects)
                EXPECT_FALSE(overlap(*r, other)) << button << " covers another button";
            shown.push_back(plot);
            rects.push_back(*r);
        }
        // Both plots beside the corner's road show, one of them with its look under the top row.
        EXPECT_EQ(shown.size(), 2u);
        for (const std::string& plot : shown) {
            SCOPED_TRACE(plot);
            WriteSave(saved);
            Photograph(drive + "6.5 tap Level 10/Map/" + plot + "/Market/Button\n", 7.0, "--headless");
            EXPECT_TRUE(Active("Canvas/Tower Market/Dialog"));
            // The tapped plot hides its own button while its market is open; the others keep theirs.
            for (const std::string& other : shown)
                EXPECT_EQ(Active("Level 10/Map/" + other + "/Market/Button"), other != plot) << other;
        }
    }
}
