// Level building: road map images read from files, and the map laid out from them or from a grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "game/player/Cell.h"
#include "game/player/GridManager.h"
#include "game/player/MapBuilder.h"
#include "game/player/TextureLevel.h"
#include "game/player/Wall.h"
#include "tests/game/player/FixtureLevels.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Turns small road images and grids into map JSON with MapBuilder and checks the counts, errors,
// warnings and placed objects. A test gets its own content folder on disk, holding tiny cell, wall
// and tower templates, then fills a TextureLevel or a GridManager that names those templates.
// FromTexture or FromGrid returns the map as JSON, and PutIntoLevel places it in a new or an
// existing level document. Two tests go on to build that document into live objects, because only
// there can the template paths and active states be seen. The last two tests work on hand-written
// JSON alone.
class MapBuilding : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests in one process share the path, so the folder is emptied first; that also clears
        // what a run that ended before TearDown left behind.
        dir = fs::temp_directory_path() / ("vantro-map-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The image tests write straight into Maps, and neither std::ofstream nor the PNG writer
        // creates a missing folder.
        fs::create_directories(dir / "resources/Maps");
        // Tiny templates: a cell with its four variants, a wall with its visible part, a tower plot.
        Write("T/Cell", R"({"objects": [{"name": "Cell", "components": [{"type": "Cell", "fields": {"roads":
            ["Cell/S", "Cell/C", "Cell/T", "Cell/F"]}}], "children": [{"name": "S"}, {"name": "C", "active": false},
            {"name": "T", "active": false}, {"name": "F", "active": false}]}]})");
        // The path in g1 starts at the template's own root name. The grid test follows it to see
        // whether a hidden wall has its visible part switched off.
        Write("T/Wall", R"({"objects": [{"name": "Wall", "layer": 9, "components": [{"type": "Wall", "fields":
            {"g1": "Wall/Visual"}}, {"type": "BoxCollider"}], "children": [{"name": "Visual"}]}]})");
        Write("T/Tower", R"({"objects": [{"name": "Tower"}]})");
        // The root is the folder above "resources", while resource names such as "T/Cell" or
        // "Maps/Small" are relative to "resources" and carry no extension.
        engine::Resources::SetContentRoot(dir);
        RegisterGameComponents();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Takes a resource name without its extension: "T/Cell" becomes resources/T/Cell.json, with
    // the folder T made on the way. The temporary stream closes at the end of its statement, so
    // the file is complete when the call returns.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / "resources" / (name + ".json")).parent_path());
        std::ofstream(dir / "resources" / (name + ".json")) << text;
    }
    // An image file, top row first: '#' white road, 'W' black wall, 'T' red tower, '.' green.
    void WritePng(const fs::path& file, const std::vector<std::string>& rows) {
        // The width comes from the first row, so there must be at least one row and all rows must
        // have the same length; otherwise the buffer would not match the size given to the writer.
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        std::vector<unsigned char> rgba;
        for (const auto& row : rows)
            for (char c : row) {
                // A character other than the three named ones falls through to green, so '.' is
                // only a convention.
                const std::array<unsigned char, 4> p =
                    c == '#'   ? std::array<unsigned char, 4>{255, 255, 255, 255}
                    : c == 'W' ? std::array<unsigned char, 4>{0, 0, 0, 255}
                    : c == 'T' ? std::array<unsigned char, 4>{255, 0, 0, 255}
                               : std::array<unsigned char, 4>{0, 200, 0, 255};
                rgba.insert(rgba.end(), p.begin(), p.end());
            }
        // The last argument is the distance between rows in bytes: four per pixel, with no
        // padding. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4));
    }
    // The offset differs on x and z and the cell size is not 1, so swapped axes or a forgotten
    // scale show up in positions. Pixel (1, 2) lands at x = 10 + 1 * 2 = 12 and z = 20 + 2 * 2 =
    // 24.
    void Settings(TextureLevel& s) {
        s.cell.name = "T/Cell";
        s.wall.name = "T/Wall";
        s.tower.name = "T/Tower";
        s.cellSize = 2;
        s.offset = {10, 0, 20};
    }
    // Returns the first child with that name, or null if there is none. The pointer leads into the
    // given document, so it is good only while that document lives unchanged. The object must have
    // a "children" key, since a const json cannot add a missing one.
    static const json* Child(const json& o, const std::string& name) {
        for (const auto& c : o["children"])
            if (c["name"] == name) return &c;
        return nullptr;
    }

    fs::path dir;
    engine::Engine engine;
};

// Rows are written top first but pixels are counted from the bottom, so in this image of height 2
// the file's first row is y = 1 and its second is y = 0.
TEST_F(MapBuilding, AnImageFileIsReadWithItsBottomRowAsRowZero) {
    WritePng(dir / "resources/Maps/Small.png", {"#W", "T."});
    std::string error;
    auto image = RoadTexture::LoadResource("Maps/Small", error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), 2);
    EXPECT_EQ(image->Height(), 2);
    EXPECT_EQ(image->GetPixel(0, 1), (engine::Color{1, 1, 1, 1})); // the image's top left
    EXPECT_EQ(image->GetPixel(1, 1), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(image->GetPixel(0, 0), (engine::Color{1, 0, 0, 1}));
}

TEST_F(MapBuilding, BadImagesAreRefusedWithTheReason) {
    std::ofstream(dir / "resources/Maps/Text.png") << "not a picture";
    // One pixel wider than the limit and a single row high, so the width alone breaks the rule.
    WritePng(dir / "resources/Maps/Wide.png", {std::string(RoadTexture::kMaxSide + 1, '#')});
    struct Case {
        const char* name;
        const char* reason;
    };
    // The last name climbs out of the resource folder. Its expected reason differs from that of a
    // missing file, so the test tells a refused name from a failed read.
    const Case cases[] = {
        {"Maps/Text", "not an image"},
        {"Maps/Wide", "a side must be 1 to 512"},
        {"Maps/Missing", "cannot read the file"},
        {"../Maps/Text", "refused"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a reason left by the case before cannot satisfy the
        // search below.
        std::string error;
        EXPECT_FALSE(RoadTexture::LoadResource(c.name, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// The drawing is 4 by 4: a border of 12 wall pixels around three road pixels and one that is
// turned into a tower, which accounts for all 16. Counted from the bottom, the roads are (1, 1),
// (1, 2) and (2, 2).
TEST_F(MapBuilding, EveryPixelBecomesItsCellWallOrTowerShapedByTheRoadRule) {
    TextureLevel settings;
    Settings(settings);
    settings.SetTexture(fixture_levels::Draw({"WWWW", "W##W", "W#.W", "WWWW"}));
    // A tower pixel too.
    RoadTexture image = settings.Texture();
    // This changes a copy of the texture, so it has to be handed back with SetTexture before the
    // build can see the tower.
    image.SetPixel(2, 1, settings.towerColor);
    settings.SetTexture(image);
    const MapBuilder::Result r = MapBuilder::FromTexture(settings, "Level 9");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.cells, 3);
    EXPECT_EQ(r.walls, 12);
    EXPECT_EQ(r.towers, 1);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.map["name"], "Map");

    // The written map builds back into cells that show the variant the rule chose.
    std::string error;
    // A null level asks for a new document. The level name matches the one given to FromTexture,
    // because component paths inside a map begin with the name of the level's root.
    const json doc = MapBuilder::PutIntoLevel(nullptr, "Level 9", r.map, error);
    auto built = engine::TemplateBuilder::Build(doc, "Level 9");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    engine::SceneObject& level = *built.roots.front();
    engine::Transform* corner = level.transform().Find("Map/Road 1 2"); // open down and right
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->LocalPosition(), glm::vec3(12, 0, 24));
    Cell* cell = corner->Owner().GetComponent<Cell>();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->roads.size(), 4u);
    // The variants are listed in the order S, C, T, F, and the template starts with S active. For
    // this corner the build must therefore switch S off as well as C on.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cell->roads[i]->ActiveSelf(), i == 1) << i;
    EXPECT_EQ(cell->roads[1]->name, "C");
    EXPECT_EQ(cell->roads[1]->transform().Parent(), corner); // the paths point into this very cell
    // The angle has been through a quaternion and back, so it is compared with a tolerance.
    EXPECT_NEAR(engine::EulerDegrees(corner->LocalRotation()).y, 270, 1e-3f);
    EXPECT_NE(level.transform().Find("Map/Wall 0 0"), nullptr);
    // Pixel (2, 1) gives x = 10 + 2 * 2 = 14 and z = 20 + 1 * 2 = 22.
    EXPECT_EQ(level.transform().Find("Map/Tower 2 1")->LocalPosition(), glm::vec3(14, 0, 22));
}

TEST_F(MapBuilding, RoadAtTheImageEdgeAndAMapWithoutRoadAreWorthAWarning) {
    TextureLevel settings;
    Settings(settings);
    // The image is 3 by 2, so the road in the upper drawn row is pixel (1, 1), on the top edge.
    settings.SetTexture(fixture_levels::Draw({"W#W", "WWW"}));
    const MapBuilder::Result open = MapBuilder::FromTexture(settings, "L");
    ASSERT_EQ(open.warnings.size(), 1u);
    EXPECT_NE(open.warnings[0].find("pixel (1, 1) reaches the edge"), std::string::npos) << open.warnings[0];
    settings.SetTexture(fixture_levels::Draw({"WW"}));
    const MapBuilder::Result none = MapBuilder::FromTexture(settings, "L");
    ASSERT_EQ(none.warnings.size(), 1u);
    EXPECT_NE(none.warnings[0].find("no road"), std::string::npos);
}

// Each case spoils one setting and leaves the others good, so the first error must be about that
// setting.
TEST_F(MapBuilding, MissingOrWrongTemplatesAndSizesStopTheBuild) {
    struct Case {
        const char* cell;
        float cellSize;
        const char* reason;
    };
    Write("T/Plain", R"({"objects": [{"name": "Plain"}]})");
    // Here the Cell component is present but lists a single variant, its own root, which gets past
    // the component check and fails on the count.
    Write(
        "T/Short",
        R"({"objects": [{"name": "Short", "components": [{"type": "Cell", "fields": {"roads": ["Short"]}}]}]})");
    const Case cases[] = {
        {"", 2, "no cell template is set"},
        {"T/Missing", 2, "T/Missing"},
        {"T/Plain", 2, "has no Cell on its root object"},
        {"T/Short", 2, "needs four road variants, it has 1"},
        {"T/Cell", 0, "the cell size must be a number above 0"},
    };
    for (const auto& c : cases) {
        TextureLevel settings;
        Settings(settings);
        // These two lines must follow Settings, which would otherwise put the good values back.
        settings.cell.name = c.cell;
        settings.cellSize = c.cellSize;
        settings.SetTexture(fixture_levels::Draw({"##"}));
        const MapBuilder::Result r = MapBuilder::FromTexture(settings, "L");
        ASSERT_FALSE(r.errors.empty()) << c.cell;
        EXPECT_NE(r.errors[0].find(c.reason), std::string::npos) << c.cell << ": " << r.errors[0];
        // A failed build leaves the map null, so there is no half-built map to put into a level.
        EXPECT_TRUE(r.map.is_null());
    }
}

// Cells run from 0 to 2 on x and 0 to 1 on z. Walls stand one step outside: back at z = -1, front
// at z = 2, left at x = -1, and the right side, at x = 3, is turned off. The expected total of 8
// leaves no room for walls on the outer corners.
TEST_F(MapBuilding, AGridGetsRoadEverywhereAndWallsOnTheSidesAskedForSomeHidden) {
    GridManager grid;
    grid.cell.name = "T/Cell";
    grid.wall.name = "T/Wall";
    grid.width = 3;
    grid.length = 2;
    grid.cellSize = 1;
    grid.surroundingWalls = true;
    grid.right = false;
    grid.hideFrontWalls = true;
    const MapBuilder::Result r = MapBuilder::FromGrid(grid, "L");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.cells, 6);
    EXPECT_EQ(r.walls, 3 + 3 + 2); // back, front, left
    std::string error;
    auto built = engine::TemplateBuilder::Build(MapBuilder::PutIntoLevel(nullptr, "L", r.map, error), "L");
    ASSERT_TRUE(built.errors.empty()) << built.errors.front();
    engine::Transform& level = built.roots.front()->transform();
    // A corner of the grid, an edge, and the front walls hidden but there.
    EXPECT_TRUE(level.Find("Map/Road 0 0")->Owner().GetComponent<Cell>()->roads[1]->ActiveSelf());
    // Road 1 0 has neighbours on three sides, left, right and front, so it shows variant 2, while
    // the corner above has two and shows variant 1.
    EXPECT_TRUE(level.Find("Map/Road 1 0")->Owner().GetComponent<Cell>()->roads[2]->ActiveSelf());
    Wall* front = level.Find("Map/Wall 1 2")->Owner().GetComponent<Wall>();
    ASSERT_NE(front, nullptr);
    // Hiding keeps the wall object in the map and turns off only its visible part. The back wall
    // checked next shows that the option stays with the front row.
    EXPECT_TRUE(front->hide);
    EXPECT_FALSE(front->g1->ActiveSelf());
    EXPECT_FALSE(level.Find("Map/Wall 0 -1")->Owner().GetComponent<Wall>()->hide);
    EXPECT_EQ(level.Find("Map/Wall 3 0"), nullptr); // no right side
    // A grid without width is an error, not an empty map.
    grid.width = 0;
    EXPECT_FALSE(MapBuilder::FromGrid(grid, "L").errors.empty());
}

TEST_F(MapBuilding, RebuildingReplacesTheMapOfALevelAndKeepsEverythingElse) {
    const json map = {{"name", "Map"}, {"children", json::array({{{"name", "New Road"}}})}};
    const json level = json::parse(R"({"objects": [{"name": "Level 2", "components": [{"type": "Level"}],
        "children": [{"name": "Base A"}, {"name": "Map", "children": [{"name": "Old Road"}]}]}]})");
    std::string error;
    const json out = MapBuilder::PutIntoLevel(&level, "Level 2", map, error);
    ASSERT_FALSE(out.is_null()) << error;
    const json& root = out["objects"][0];
    EXPECT_EQ(root["components"], level["objects"][0]["components"]);
    // The count stays at two and the map keeps its place after Base A, so the old map is replaced
    // and not joined by a second one.
    ASSERT_EQ(root["children"].size(), 2u);
    EXPECT_EQ(root["children"][0]["name"], "Base A");
    EXPECT_EQ(root["children"][1], map);
    // A level without a map gets one; a file that is no level, or another level's root, is refused.
    const json bare = json::parse(R"({"objects": [{"name": "Level 2"}]})");
    EXPECT_EQ(MapBuilder::PutIntoLevel(&bare, "Level 2", map, error)["objects"][0]["children"][0], map);
    // The root's name has to match the level asked for. On a mismatch the result is null and the
    // error names both.
    EXPECT_TRUE(MapBuilder::PutIntoLevel(&bare, "Level 3", map, error).is_null());
    EXPECT_NE(error.find("'Level 2', not 'Level 3'"), std::string::npos);
    const json notALevel = json::array();
    EXPECT_TRUE(MapBuilder::PutIntoLevel(&notALevel, "Level 2", map, error).is_null());
}

// Plots are matched by object name, which holds the pixel, so a plot that moves counts as one gone
// and one new.
TEST_F(MapBuilding, ARebuildKeepsTheSoldierChosenForAPlotThatStaysAndNamesTheOnesThatGo) {
    // The designer chose a soldier for two plots and none for a third; the new map keeps the first
    // plot's pixel, drops the second and moves the third.
    const json level =
        json::parse(R"({"objects": [{"name": "Level 5", "children": [{"name": "Map", "children": [
        {"name": "Tower 1 1", "components": [{"type": "Tower", "fields": {"soldierType": "Soldier4"}}]},
        {"name": "Tower 3 1", "components": [{"type": "Tower", "fields": {"soldierType": "Soldier2"}}]},
        {"name": "Tower 5 1", "components": [{"type": "Tower"}]}]}]}]})");
    const json map = json::parse(R"({"name": "Map", "children": [
        {"name": "Tower 1 1", "components": [{"type": "Tower", "fields": {"view": "Level 5/Map/Tower 1 1/View"}}]},
        {"name": "Road 3 1", "components": [{"type": "Cell"}]},
        {"name": "Tower 6 1", "components": [{"type": "Tower"}]}]})");
    std::string error;
    std::vector<std::string> warnings;
    const json out = MapBuilder::PutIntoLevel(&level, "Level 5", map, error, &warnings);
    ASSERT_FALSE(out.is_null()) << error;
    const json& rebuilt = *Child(out["objects"][0], "Map");
    // The fields are merged: the view path comes from the new map and the soldier from the old
    // level.
    EXPECT_EQ((*Child(rebuilt, "Tower 1 1"))["components"][0]["fields"],
              json({{"view", "Level 5/Map/Tower 1 1/View"}, {"soldierType", "Soldier4"}}));
    EXPECT_FALSE((*Child(rebuilt, "Tower 6 1"))["components"][0].contains("fields"));
    // This road took over the pixel of a dropped plot, yet nothing of the old tower may leak into
    // it.
    EXPECT_EQ((*Child(rebuilt, "Road 3 1"))["components"][0], json({{"type", "Cell"}}));
    // Tower 5 1 is gone as well, but it had no soldier to lose, so only Tower 3 1 is reported.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Level 5/Map/Tower 3 1' is no longer on the map: its soldier \"Soldier2\""),
              std::string::npos)
        << warnings[0];
}

} // namespace
