// The towers through the program itself: a tower bought with scripted taps clears a fixture level, and
// the next start's menu sells a health upgrade; the log, the layout dump and save.data tell what happened.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/core/SaveData.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

// Runs the built game as a separate process on a private copy of the content, in which Level 1 is
// replaced by a small fixture and the save is prepared. Play feeds it timed taps and returns its
// log; Fields and Saved then read the files the run left behind, so they only make sense after a
// Play. The directory lasts for the whole test, so a second Play continues from the save of the
// first, and its dump takes the place of the earlier one.
class TowersProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(VANTRO_BINARY)) GTEST_SKIP() << "the game is not built: " << VANTRO_BINARY;
        // The process id keeps test processes running side by side out of each other's files. Ids
        // get reused, so anything left under the same name is removed first.
        dir = fs::temp_directory_path() / ("vantro-towers-program-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::copy(VANTRO_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
        // A road from the player's base up to a zombie base, walls at both ends, a plot beside it.
        std::ofstream(dir / "content/resources/Levels/Level 1.json") << R"({"objects": [{"name": "Level 1",
  "components": [
    {"type": "Level", "fields": {"playerStart": "Level 1/Start", "navMesh": "Level 1", "firstWaveDelay": 2,
                                 "timeBetweenWaves": 3}},
    {"type": "NavigationSurface", "fields": {"walkableLayers": 256, "obstacleLayers": 512}}],
  "children": [
    {"name": "Start", "transform": {"position": [0, 0, 3]}},
    {"name": "Road", "layer": "Ground", "transform": {"position": [0, -0.05, 11]},
     "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.1, 26]}}]},
    {"name": "Zombie Base", "transform": {"position": [0, 0, 21]},
     "components": [{"type": "ZombieBase", "fields": {"spawnPoint": "Level 1/Zombie Base",
       "waves": [{"enemies": [{"type": "Zombie1", "count": 3, "spawnTime": 6}]}]}}]},
    {"template": "Towers/Tower Plot", "name": "Tower Plot", "transform": {"position": [2.5, 0, 7]}}
  ]}]})";
        StandardAssets::SaveData saved;
        // Exactly the price of the tower's first level: the purchase leaves 0, and all coins saved
        // later come from kills.
        saved.coins = 100;
        const auto bytes = saved.ToBytes();
        // The temporary stream closes at the end of this statement, so the whole save is on disk
        // before the game starts.
        std::ofstream(dir / "data/save.data", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // This also runs after a skipped SetUp; dir is then still empty, and removing an empty path
    // does nothing.
    void TearDown() override { fs::remove_all(dir); }

    std::string Play(const std::string& input, double seconds) {
        // The dump path is quoted because it goes into a command line.
        const ProgramOutput out = PlayHeadless(dir, input, seconds, "--dump '" + (dir / "dump.json").string() + "'");
        EXPECT_EQ(out.code, 0) << out.text;
        return out.text;
    }
    StandardAssets::SaveData Saved() {
        std::ifstream in(dir / "data/save.data", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        auto read = StandardAssets::SaveData::FromBytes(bytes);
        EXPECT_TRUE(read.data) << read.error;
        // An unreadable save has already failed the expectation above; the default value lets the
        // test go on without dereferencing an empty result.
        return read.data ? *read.data : StandardAssets::SaveData{};
    }
    // The reflected fields of the first component of `type` on the object at `path` in the dump.
    nlohmann::json Fields(const std::string& path, const std::string& type) {
        const auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
        for (const auto& scene : dump["scenes"])
            for (const auto& o : scene["objects"])
                if (o["path"] == path)
                    for (const auto& c : o["components"])
                        if (c["type"] == type) return c["fields"];
        // Becomes a JSON null when no object or component matches, so callers check is_null before
        // they look up a field.
        return nullptr;
    }

    fs::path dir;
};

TEST_F(TowersProgram, ATowerBoughtWithScriptedTapsWinsTheLevelAndTheMenuSellsAHealthUpgrade) {
    // Open the plot's market, buy, close. The first wave waits 2 s and its three zombies come 6 s
    // apart, so 40 s leaves time for the last one to walk up and be shot.
    std::string out = Play("1.5 tap Level 1/Tower Plot/Market/Button\n"
                           "2.0 tap Canvas/Tower Market/Dialog/Window/Buy Button\n"
                           "2.5 tap Canvas/Tower Market/Dialog/Window/Close Button\n",
                           40);
    EXPECT_EQ(out.find("[warning]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_NE(out.find("summary: levels=1 wins=1 losses=0"), std::string::npos) << out;
    const nlohmann::json tower = Fields("Level 1/Tower Plot", "Tower");
    ASSERT_FALSE(tower.is_null());
    EXPECT_EQ(tower["bought"], true);
    const nlohmann::json soldier = Fields("Level 1/Tower Plot/Soldier Point/Soldier1", "Soldier");
    ASSERT_FALSE(soldier.is_null());
    EXPECT_EQ(soldier["level"], 1);
    // 100 coins spent on the tower; the kills paid five times their reward, the last one after the save.
    const StandardAssets::SaveData won = Saved();
    EXPECT_EQ(won.level, 1);
    // Two of the three kills are in the save: 100 - 100 + 2 * 50 = 100.
    EXPECT_EQ(won.coins, 2 * 5 * 10);

    // Level 1 is already won in the save, so this start waits in the menu, where the upgrade can
    // be tapped.
    out = Play("1.5 tap Canvas/Menu/pan_safeArea/Upgrades/Health Button/Frame\n", 3);
    EXPECT_EQ(out.find("Not enough money"), std::string::npos) << out;
    const StandardAssets::SaveData upgraded = Saved();
    EXPECT_EQ(upgraded.level, 1);
    EXPECT_EQ(upgraded.healthLevel, 1);
    // The upgrade costs 50 of the 100 saved coins, and reading the file again shows that the
    // purchase was written to disk.
    EXPECT_EQ(upgraded.coins, won.coins - 50);
    EXPECT_TRUE(upgraded.tutorial2Learned);
}

} // namespace
