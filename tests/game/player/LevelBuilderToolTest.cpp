// The level builder program: settings and a road map in, a level template out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Output {
    std::string text;
    int code = -1;
};

class LevelBuilderTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantro-builder-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::copy(VANTRO_CONTENT_DIR, dir, fs::copy_options::recursive);
        fs::remove_all(dir / "resources/Levels");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& resource, const std::string& text) {
        const fs::path file = dir / "resources" / resource;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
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
        return json::parse(in, nullptr, false);
    }
    static const json* Child(const json& o, const std::string& name) {
        for (const auto& c : o["children"])
            if (c["name"] == name) return &c;
        return nullptr;
    }

    fs::path dir;
};

// The shipped example map: a crossroads of three by three road cells inside walls.
TEST_F(LevelBuilderTool, BuildsTheExampleMapIntoANewLevelAndRebuildsItKeepingTheRest) {
    Output out = Build("'Map/Examples/Crossroads' 'Levels/Level 1'");
    ASSERT_EQ(out.code, 0) << out.text;
    EXPECT_NE(out.text.find("Levels/Level 1: 5 road cells, 20 walls, 0 towers"), std::string::npos)
        << out.text;
    json level = Level("Levels/Level 1");
    ASSERT_TRUE(level.is_object());
    json& root = level["objects"][0];
    EXPECT_EQ(root["name"], "Level 1");
    ASSERT_NE(Child(root, "Map"), nullptr);
    const json map = *Child(root, "Map");
    const json* centre = Child(map, "Road 2 2");
    ASSERT_NE(centre, nullptr);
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
    Write("Map/Bad Field.json", R"({"asset": "TextureLevel", "fields": {"texture": "Map/Examples/Crossroads",
        "cell": "Map/Road", "wall": "Map/Wall", "cellSize": "two"}})");
    Write("Map/No Image.json", R"({"asset": "TextureLevel", "fields": {"texture": "Map/Nothing",
        "cell": "Map/Road", "wall": "Map/Wall"}})");
    struct Case {
        const char* arguments;
        int code;
        const char* says;
    };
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

} // namespace
