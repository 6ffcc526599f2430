// The level builder program: settings and a road map in, a level template out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include <nlohmann/json.hpp>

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

// What one run of the builder printed and its exit code. The -1 stands until Build copies the real
// code in, so an Output that was never filled cannot pass for success, which is 0.
struct Output {
    std::string text;
    int code = -1;
};

// Each test works on its own copy of the shipped content. Write and WriteMap put settings and
// images into the copy, Build runs the program on it through --content, and Level reads back the
// JSON the program wrote.
class LevelBuilderTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep folders apart when several test processes run at
        // once. A folder left by an earlier run with the same id is cleared first.
        dir = fs::temp_directory_path() / ("vantro-builder-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::copy(VANTRO_CONTENT_DIR, dir, fs::copy_options::recursive);
        // Tests start without levels, so a level file found later was put there by the test or by
        // the program. The test of the shipped levels copies them back in itself.
        fs::remove_all(dir / "resources/Levels");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Here the resource name includes its extension, while Level adds ".json" and WriteMap adds
    // ".png". The folders are made first because a file stream does not create them, and the
    // temporary stream closes at the end of its statement, so the file is complete before the
    // program runs.
    void Write(const std::string& resource, const std::string& text) {
        const fs::path file = dir / "resources" / resource;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The arguments go into the command line as written, so the tests put their own single quotes
    // around names with spaces.
    Output Build(const std::string& arguments) {
        const std::string command =
            std::string(VANTRO_LEVEL_BUILDER) + " --content '" + dir.string() + "' " + arguments;
        const ProgramOutput run = RunCommand(command);
        Output out;
        out.text = run.text;
        out.code = run.code;
        return out;
    }
    json Level(const std::string& name) {
        std::ifstream in(dir / "resources" / (name + ".json"));
        // With exceptions off, a missing or malformed file gives a discarded value instead of a
        // throw. is_object() is false for it, so check that before indexing into the result.
        return json::parse(in, nullptr, false);
    }
    // Gives the first child with that name, or null. The pointer leads into `o`, so `o` must
    // outlive it and its children must not be added to or removed meanwhile.
    static const json* Child(const json& o, const std::string& name) {
        for (const auto& c : o["children"])
            if (c["name"] == name) return &c;
        return nullptr;
    }
    // A road map image, top row first: '#' road, 'W' wall, 'T' tower plot, '~' almost road (#FAFAFA),
    // anything else lawn green.
    void WriteMap(const std::string& resource, const std::vector<std::string>& rows) {
        // The width comes from the first row, so there must be at least one row and all must be
        // equally long; the PNG writer reads w * h * 4 bytes from the buffer.
        const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        std::vector<unsigned char> rgba;
        for (const auto& row : rows)
            for (char c : row) {
                const std::array<unsigned char, 4> p =
                    c == '#'   ? std::array<unsigned char, 4>{255, 255, 255, 255}
                    : c == 'W' ? std::array<unsigned char, 4>{0, 0, 0, 255}
                    : c == 'T' ? std::array<unsigned char, 4>{255, 0, 0, 255}
                    : c == '~' ? std::array<unsigned char, 4>{250, 250, 250, 255}
                               : std::array<unsigned char, 4>{60, 160, 60, 255};
                rgba.insert(rgba.end(), p.begin(), p.end());
            }
        const fs::path file = dir / "resources" / (resource + ".png");
        fs::create_directories(file.parent_path());
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4));
    }

    fs::path dir;
};

// Where two level templates differ, named as the designer sees them: "Level 4/Map/Tower 3 5
// Tower.soldierType". Children are matched by name and components by type, so one object more or less names
// that object.
void Differences(const json& shipped, const json& rebuilt, const std::string& where,
                 std::vector<std::string>& out) {
    // The limit keeps a failure readable. It is tested only on entry, so the "only in" lines,
    // which are added directly, can take the list past 8.
    if (shipped == rebuilt || out.size() >= 8) return;
    // True if each element is an object with this key. An empty array passes too, so an empty list
    // against a filled one is reported element by element.
    const auto keyed = [](const json& list, const char* key) {
        if (!list.is_array()) return false;
        for (const auto& e : list)
            if (!e.is_object() || !e.contains(key)) return false;
        return true;
    };
    // Both lists must be keyed the same way. Otherwise, as with a position's plain numbers, there
    // is no key and the values are compared further down.
    const char* key = keyed(shipped, "name") && keyed(rebuilt, "name")   ? "name"
                      : keyed(shipped, "type") && keyed(rebuilt, "type") ? "type"
                                                                         : nullptr;
    if (key) {
        const bool isChild = std::string(key) == "name";
        // A child adds "/" and its name, a component a space and its type. For the path in the
        // comment above: "Level 4", "Level 4/Map", "Level 4/Map/Tower 3 5", then " Tower", and the
        // field adds ".soldierType".
        const auto step = [&](const json& e) {
            const std::string id = e[key].is_string() ? e[key].get<std::string>() : e[key].dump();
            return isChild ? (where.empty() ? id : where + "/" + id) : where + " " + id;
        };
        // Matches by key, not by position, so a mere change of order adds no line. Of several
        // equal keys the first is taken.
        const auto find = [&](const json& list, const json& id) -> const json* {
            for (const auto& e : list)
                if (e[key] == id) return &e;
            return nullptr;
        };
        for (const auto& e : shipped) {
            const json* other = find(rebuilt, e[key]);
            if (!other)
                out.push_back(step(e) + ": only in the shipped level");
            else
                Differences(e, *other, step(e), out);
        }
        // The loop above finds what is missing or changed; this one finds what the rebuilt list
        // has in addition.
        for (const auto& e : rebuilt)
            if (!find(shipped, e[key])) out.push_back(step(e) + ": only in the rebuilt level");
        return;
    }
    if (shipped.is_object() && rebuilt.is_object()) {
        for (const auto& [k, v] : shipped.items()) {
            // These only lead the way down to the objects, components and fields that differ.
            const bool structural = k == "children" || k == "components" || k == "objects" || k == "fields";
            const std::string at = structural ? where : where + "." + k;
            if (!rebuilt.contains(k))
                out.push_back(at + ": only in the shipped level");
            else
                Differences(v, rebuilt[k], at, out);
        }
        for (const auto& [k, v] : rebuilt.items())
            if (!shipped.contains(k)) out.push_back(where + "." + k + ": only in the rebuilt level");
        return;
    }
    // Reached by plain values, lists without a key and values of different kinds. A moved object
    // gives one line such as "Level 4/Map/Road 2 2.transform.position: shipped [4,0,4], rebuilt
    // ...", each value cut at 80 characters.
    out.push_back(where + ": shipped " + shipped.dump().substr(0, 80) + ", rebuilt " +
                  rebuilt.dump().substr(0, 80));
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += "  " + l + "\n";
    return text;
}

// The one thing of a level's map the designer sets after a build: the soldier on each plot.
void ForgetPlotSoldiers(json& map) {
    for (auto& child : map["children"])
        if (child.contains("components"))
            for (auto& c : child["components"])
                if (c["type"] == "Tower" && c.contains("fields")) {
                    c["fields"].erase("soldierType");
                    // A plot whose only field was the soldier would otherwise keep an empty
                    // "fields" object, which would differ from a plot that has no "fields" at all.
                    if (c["fields"].empty()) c.erase("fields");
                }
}

// The shipped example map: a crossroads of three by three road cells inside walls.
TEST_F(LevelBuilderTool, BuildsTheExampleMapIntoANewLevelAndRebuildsItKeepingTheRest) {
    // Three by three cells inside walls make 5 x 5 = 25 cells: the centre and four arms are 5 road
    // cells, the other 20 are walls.
    Output out = Build("'Map/Examples/Crossroads' 'Levels/Level 1'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("Levels/Level 1: 5 road cells, 20 walls, 0 towers"), std::string::npos)
        << out.text;
    json level = Level("Levels/Level 1");
    ASSERT_TRUE(level.is_object());
    json& root = level["objects"][0];
    EXPECT_EQ(root["name"], "Level 1");
    ASSERT_NE(Child(root, "Map"), nullptr);
    // A copy, not a reference: adding the base below may move the root's children in memory, and
    // the last check needs the map as it was first built.
    const json map = *Child(root, "Map");
    const json* centre = Child(map, "Road 2 2");
    ASSERT_NE(centre, nullptr);
    // Column 2 and row 2 at 2 units a cell give x 4 and z 4. The JSON library compares numbers by
    // value, so 4.0 in the file equals 4 here.
    EXPECT_EQ((*centre)["transform"]["position"], json::array({4, 0, 4}));

    // The designer adds a base; a rebuild replaces only the map.
    root["children"].push_back({{"name", "Base A"}});
    Write("Levels/Level 1.json", level.dump(2));
    out = Build("'Map/Examples/Crossroads' 'Levels/Level 1'");
    ASSERT_EQ(out.code, 0) << out.text;
    const json again = Level("Levels/Level 1");
    EXPECT_NE(Child(again["objects"][0], "Base A"), nullptr);
    ASSERT_NE(Child(again["objects"][0], "Map"), nullptr);
    EXPECT_TRUE(*Child(again["objects"][0], "Map") == map);
}

TEST_F(LevelBuilderTool, MistakesAreNamedAndNothingIsWritten) {
    Write("Map/Bad Kind.json", R"({"asset": "Material", "fields": {}})");
    // The texture and templates are the example's own, which leaves the text in place of a number
    // as the mistake to be named.
    Write("Map/Bad Field.json", R"({"asset": "TextureLevel", "fields": {"texture": "Map/Examples/Crossroads",
        "cell": "Map/Road", "wall": "Map/Wall", "cellSize": "two"}})");
    Write("Map/No Image.json", R"({"asset": "TextureLevel", "fields": {"texture": "Map/Nothing",
        "cell": "Map/Road", "wall": "Map/Wall"}})");
    struct Case {
        const char* arguments;
        int code;
        const char* says;
    };
    // Code 1 goes with a mistake in the named resources, code 2 with a wrong command line, here a
    // missing level name.
    const Case cases[] = {
        {"'Map/Bad Kind' 'Levels/Level 2'", 1, "must be a TextureLevel or a GridManager, not 'Material'"},
        {"'Map/Bad Field' 'Levels/Level 2'", 1, "Map/Bad Field.cellSize: expected a number"},
        {"'Map/No Image' 'Levels/Level 2'", 1, "Map/Nothing.png: cannot read the file"},
        {"'Map/Missing' 'Levels/Level 2'", 1, "Map/Missing"},
        {"'Map/Examples/Crossroads' '../Level 2'", 1, "refused"},
        {"'Map/Examples/Crossroads'", 2, "usage: vantro-level-builder"},
    };
    for (const auto& c : cases) {
        const Output out = Build(c.arguments);
        EXPECT_EQ(out.code, c.code) << c.arguments << "\n" << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << c.arguments << "\n" << out.text;
    }
    EXPECT_FALSE(fs::exists(dir / "resources/Levels/Level 2.json"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "Level 2.json"));
}

TEST_F(LevelBuilderTool, ADryRunReportsWithoutWriting) {
    const Output out = Build("--dry-run 'Map/Examples/Crossroads' 'Levels/Level 3'");
    EXPECT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("dry run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "resources/Levels/Level 3.json"));
}

// Every shipped level is in step with its road map: rebuilt in place it comes out as shipped, hand
// additions and the plots' soldiers included; built afresh its map is the shipped map but for the
// plots' soldiers, the only thing in the map a designer sets by hand.
TEST_F(LevelBuilderTool, EveryShippedLevelRebuildsFromItsRoadMapAsShipped) {
    const fs::path shippedLevels = fs::path(VANTRO_CONTENT_DIR) / "resources/Levels";
    // With the shipped levels in place, the first build of each level below is a rebuild of an
    // existing file.
    fs::copy(shippedLevels, dir / "resources/Levels");
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "Level " + std::to_string(n);
        SCOPED_TRACE(name);
        // Read from the shipped folder, since the build overwrites the copy.
        std::ifstream in(shippedLevels / (name + ".json"));
        const json shipped = json::parse(in, nullptr, false);
        ASSERT_TRUE(shipped.is_object());

        Output out = Build("'Map/" + name + "' 'Levels/" + name + "'");
        ASSERT_EQ(out.code, 0) << out.text;
        EXPECT_EQ(out.text.find("warning"), std::string::npos) << out.text;
        std::vector<std::string> differences;
        // The empty start makes paths begin with the level's own name. A rebuilt file that cannot
        // be parsed also counts as a difference.
        Differences(shipped, Level("Levels/" + name), "", differences);
        EXPECT_TRUE(differences.empty()) << "rebuilt in place:\n" << Listed(differences);

        // Without the old file the program has nothing to keep, so hand additions beside the map
        // are gone and only the "Map" child is compared.
        fs::remove(dir / "resources/Levels" / (name + ".json"));
        out = Build("'Map/" + name + "' 'Levels/" + name + "'");
        ASSERT_EQ(out.code, 0) << out.text;
        const json fresh = Level("Levels/" + name);
        const json* freshMap = Child(fresh["objects"][0], "Map");
        const json* shippedMap = Child(shipped["objects"][0], "Map");
        ASSERT_NE(freshMap, nullptr);
        ASSERT_NE(shippedMap, nullptr);
        // Copies, because the soldiers are erased from both sides and `shipped` is const.
        json a = *shippedMap, b = *freshMap;
        ForgetPlotSoldiers(a);
        ForgetPlotSoldiers(b);
        differences.clear();
        Differences(a, b, name + "/Map", differences);
        EXPECT_TRUE(differences.empty()) << "built afresh:\n" << Listed(differences);
    }
}

// Road maps that cannot be a level, or not a good one: what is wrong stops the build and writes
// nothing; what only looks wrong is a warning and the level is written.
TEST_F(LevelBuilderTool, BrokenRoadMapsGiveTheirMessages) {
    std::ofstream(dir / "resources/Map/Text.png") << "not a picture";
    // One pixel over the limit of 512, in a single row. It has its own name, so the maps written
    // for the cases do not replace it.
    WriteMap("Map/Wide", {std::string(513, '#')});
    struct Case {
        const char* what;
        std::vector<std::string> rows; // none: the image is written above
        const char* texture;
        // Appended right after the offset, so it must begin with a comma. In the tower case the
        // key "tower" then stands twice, and the expected message shows that the later null
        // counts.
        const char* moreFields;
        int code;
        const char* says;
        // With 2-unit cells pixel (1, 1) lands at 1 * 2 - 2 = 0 on both axes. The case with offset
        // 20 puts it at 22 instead, away from the base.
        const char* offset = "[-2, 0, -2]";
    };
    // Pixel (1, 1) lies on the world origin, where the player's base stands.
    const std::vector<std::string> good = {"WWWWW", "W###W", "WWWWW"};
    // A case with code 0 and a complaint is a warning: the message is printed and the level still
    // written. In the last one the wall at column 3 parts the road cell at column 4 from the two
    // that start at the base.
    const Case cases[] = {
        {"a good map", good, "Map/Case", "", 0, "Levels/Level 4: 3 road cells, 12 walls, 0 towers"},
        {"no image", {}, "Map/Nothing", "", 1, "Map/Nothing.png: cannot read the file"},
        {"not an image", {}, "Map/Text", "", 1, "not an image"},
        {"too large", {}, "Map/Wide", "", 1, "the map is 513 x 1 pixels; a side must be 1 to 512"},
        {"a tower without its template",
         {"WWWWW", "W##TW", "WWWWW"},
         "Map/Case",
         R"(, "tower": null)",
         1,
         "no tower template is set"},
        {"an unknown setting", good, "Map/Case", R"(, "celSize": 2)", 1, "Map/Case: unknown field 'celSize'"},
        {"no road", {"WWW", "W.W", "WWW"}, "Map/Case", "", 0, "no pixel has the road colour"},
        {"smoothed colours",
         {"WWWWW", "W#~#W", "WWWWW"},
         "Map/Case",
         "",
         0,
         "1 pixel is close to the road colour #FFFFFF but not it, the first at pixel (2, 1) (#FAFAFA)"},
        {"road off the image",
         {"WWWWW", "W####", "WWWWW"},
         "Map/Case",
         "",
         0,
         "the road at pixel (4, 1) reaches the edge of the map"},
        {"away from the base", good, "Map/Case", "", 0, "no road reaches the player's base", "[20, 0, 20]"},
        {"a road cut off",
         {"WWWWWW", "W##W#W", "WWWWWW"},
         "Map/Case",
         "",
         0,
         "the road at pixel (4, 1) (1 cell) does not lead to the player's base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have written this level; removing it makes the check for the file
        // speak of this case alone.
        fs::remove(dir / "resources/Levels/Level 4.json");
        if (!c.rows.empty()) WriteMap("Map/Case", c.rows);
        Write("Map/Case.json", std::string(R"({"asset": "TextureLevel", "fields": {"texture": ")") +
                                   c.texture +
                                   R"(", "cell": "Map/Road", "wall": "Map/Wall", "tower": "Towers/Tower Plot",
            "cellSize": 2, "offset": )" +
                                   c.offset + c.moreFields + "}}");
        const Output out = Build("'Map/Case' 'Levels/Level 4'");
        EXPECT_EQ(out.code, c.code) << out.text;
        EXPECT_NE(out.text.find(c.says), std::string::npos) << out.text;
        EXPECT_EQ(fs::exists(dir / "resources/Levels/Level 4.json"), c.code == 0);
        // `c` refers into the array, so the address picks out the first case, the good map, which
        // must build without a warning.
        if (&c == &cases[0]) EXPECT_EQ(out.text.find("warning"), std::string::npos) << out.text;
    }
}

} // namespace
